/*
 * Builds mode records and gives a saver an ADisplayFacts whose functions read and change the
 * fake's own fields, so a test chooses which modes exist and which is current, and sees each mode
 * change.
 */
#include "host/tests/FakeDisplay_win.h"

#include "host/ScrSaver_win.h"

DEVMODEA ModeRecord(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD frequency) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bitsPerPixel;
    mode.dmDisplayFrequency = frequency;
    mode.dmFields = DISPLAY_MODE_FIELDS;
    return mode;
}

AFakeDisplay::AFakeDisplay(std::vector<DEVMODEA> modes_)
    : modes(std::move(modes_)), monitorList(PlatformDisplayFacts().monitors()) {}

ADisplayFacts AFakeDisplay::Facts() {
    ADisplayFacts facts;
    facts.monitors = [this] { return monitorList; };
    facts.readMode = [this](DWORD index, DEVMODEA& mode) {
        // ENUM_CURRENT_SETTINGS reads the mode at current; any other index reads the list
        // directly, and an index past its end gives false.
        const size_t at = index == ENUM_CURRENT_SETTINGS ? current : index;
        if (at >= modes.size()) {
            return false;
        }
        mode = modes[at];
        return true;
    };
    facts.primaryDevice = [this] { return primary; };
    // Each request is recorded before matching, so refused changes also appear in changes and
    // devices; a match on all four values becomes current.
    facts.changeMode = [this](const std::string& device, DEVMODEA& mode) -> LONG {
        changes.push_back(mode);
        devices.push_back(device);
        for (size_t i = 0; i < modes.size(); ++i) {
            const DEVMODEA& m = modes[i];
            if (m.dmPelsWidth == mode.dmPelsWidth && m.dmPelsHeight == mode.dmPelsHeight &&
                m.dmBitsPerPel == mode.dmBitsPerPel &&
                m.dmDisplayFrequency == mode.dmDisplayFrequency) {
                current = i;
                return DISP_CHANGE_SUCCESSFUL;
            }
        }
        return DISP_CHANGE_BADMODE;
    };
    return facts;
}
