#include "settings/DisplayModeList_win.h"

#include "settings/DisplayMode_win.h"

std::optional<ATestedMode> ReadDriverMode(std::uint32_t n) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, n, &mode)) {
        return std::nullopt;
    }
    ATestedMode tested;
    tested.mode = DriverModeOf(mode);
    // CDS_TEST only asks whether the mode could be set; the display stays as it is.
    tested.testChangeSucceeded = ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
    return tested;
}

std::optional<ADisplayMode> ReadCurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        return std::nullopt;
    }
    return ToDisplayMode(DriverModeOf(mode));
}
