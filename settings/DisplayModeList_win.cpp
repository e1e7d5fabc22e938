#include "settings/DisplayModeList_win.h"

#include <windows.h>

std::optional<ADriverMode> ReadDriverMode(std::uint32_t n) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, n, &mode)) {
        return std::nullopt;
    }
    // CDS_TEST only asks whether the mode could be set; the display stays as it is.
    const bool accepted = ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
    return ADriverMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel,
                       mode.dmDisplayFrequency, accepted};
}

std::optional<ADisplayMode> ReadCurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        return std::nullopt;
    }
    return ADisplayMode{static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                        static_cast<int>(mode.dmBitsPerPel),
                        static_cast<int>(mode.dmDisplayFrequency)};
}
