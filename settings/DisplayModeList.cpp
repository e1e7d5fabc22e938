/*
 * Decides which driver modes the settings dialog lists, formats each as entry text, and picks the
 * entry to preselect. ListDisplayModes reads modes 0, 1, 2, ... until the reader returns empty,
 * keeping those IsModeListed accepts. PreselectDisplayMode formats the wanted mode with the same
 * DisplayModeText, so a match depends on both sides using that one format.
 */
#include "settings/DisplayModeList.h"

#include <cstdio>

bool IsModeListed(const ATestedMode& tested) {
    const ADriverMode& mode = tested.mode;
    // Checked on the driver's unsigned numbers before conversion: 1024, 768, 32 bits, 60 Hz
    // passes, while 8 bits fails the 16-bit minimum.
    return tested.testChangeSucceeded && mode.width >= MIN_LISTED_WIDTH &&
           mode.height >= MIN_LISTED_HEIGHT && mode.bitsPerPixel >= MIN_LISTED_BITS &&
           mode.frequency >= MIN_LISTED_FREQUENCY;
}

std::vector<ADisplayMode> ListDisplayModes(const DriverModeReader& readMode) {
    std::vector<ADisplayMode> modes;
    for (std::uint32_t n = 0;; ++n) {
        std::optional<ATestedMode> tested = readMode(n);
        if (!tested) {
            break;
        }
        if (IsModeListed(*tested)) {
            modes.push_back(ToDisplayMode(tested->mode));
        }
    }
    return modes;
}

std::string DisplayModeText(const ADisplayMode& mode) {
    char text[64];
    // 800, 600, 32, 60 gives "800 x 600, 32 bits 60htz"; entries are matched against this exact
    // text.
    std::snprintf(text, sizeof text, "%d x %d, %d bits %dhtz", mode.width, mode.height,
                  mode.bitsPerPixel, mode.frequency);
    return text;
}

int PreselectDisplayMode(const std::vector<std::string>& entries,
                         const std::optional<ADisplayMode>& storedMode,
                         const CurrentModeReader& readCurrentMode) {
    // The current mode is read only when no stored mode is given.
    std::optional<ADisplayMode> wanted = storedMode ? storedMode : readCurrentMode();
    if (!wanted) {
        return -1;
    }
    const std::string text = DisplayModeText(*wanted);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
