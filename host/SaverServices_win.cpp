// AScrSaver's dealings with the display and the platform's screen-saver services: the wanted
// screen size, the display-mode switch and restore, the screen-saver-running state, and the
// password library of the Windows 95/98/Me family.
#include "host/ScrSaver_win.h"

#include <optional>

#include "host/DisplayModeChoice.h"
#include "settings/DisplayMode_win.h"
#include "settings/Registry_win.h"
#include "settings/SettingsStore_win.h"

namespace {

constexpr int TEST_WINDOW_WIDTH = 640;
constexpr int TEST_WINDOW_HEIGHT = 480;

// The platform's desktop settings and its password libraries.
constexpr const char* DESKTOP_KEY = "Control Panel\\Desktop";
constexpr const char* USE_PASSWORD_VALUE = "ScreenSaveUsePassword";
constexpr const char* PASSWORD_LIBRARY = "PASSWORD.CPL";
constexpr const char* VERIFY_PASSWORD_EXPORT = "VerifyScreenSavePwd";
constexpr const char* CHANGE_PASSWORD_LIBRARY = "MPR.DLL";
constexpr const char* CHANGE_PASSWORD_EXPORT = "PwdChangePasswordA";
constexpr const char* PASSWORD_PROVIDER = "SCRSAVE";

// "PwdChangePasswordA" in "MPR.DLL": provider key name, owner window, two reserved words.
typedef DWORD(WINAPI* ChangePasswordFunc)(LPCSTR provider, HWND owner, DWORD reserved1,
                                          DWORD reserved2);

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<AMonitor>*>(found)->push_back(
            {{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

} // namespace

ADisplayFacts PlatformDisplayFacts() {
    ADisplayFacts facts;
    facts.monitors = [] {
        std::vector<AMonitor> monitors;
        EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
        return monitors;
    };
    facts.readMode = [](DWORD index, DEVMODEA& mode) {
        mode = DEVMODEA{};
        mode.dmSize = sizeof mode;
        return EnumDisplaySettingsA(nullptr, index, &mode) != FALSE;
    };
    facts.primaryDevice = [] {
        MONITORINFOEXA info{};
        info.cbSize = sizeof info;
        const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        if (primary == nullptr || !GetMonitorInfoA(primary, &info)) {
            return std::string();
        }
        return std::string(info.szDevice);
    };
    facts.changeMode = [](const std::string& device, DEVMODEA& mode) {
        if (device.empty()) {
            return ChangeDisplaySettingsA(&mode, 0);
        }
        return ChangeDisplaySettingsExA(device.c_str(), &mode, nullptr, 0, nullptr);
    };
    return facts;
}

std::optional<DEVMODEA> AScrSaver::CurrentDisplayMode() const {
    DEVMODEA current{};
    if (!display.readMode(ENUM_CURRENT_SETTINGS, current)) {
        return std::nullopt;
    }
    return current;
}

AMonitorLayout AScrSaver::PlannedMonitorLayout() const {
    AMonitorLayout layout = PlanMonitorLayout(display.monitors());
    if (layout.IsEmpty()) {
        // No monitor listed: the primary screen as the system metrics give it.
        const AScreenRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN)};
        layout = PlanMonitorLayout({{screen, true}});
    }
    return layout;
}

void AScrSaver::TakeMonitorLayout() {
    UseMonitorLayout(PlannedMonitorLayout());
}

void AScrSaver::UseMonitorLayout(const AMonitorLayout& layout) {
    monitorLayout = layout;
    if (!monitorLayout.IsEmpty()) {
        // The size that is really on the screen, not the stored one.
        width = monitorLayout.scenes.front().width;
        height = monitorLayout.scenes.front().height;
    }
}

std::vector<ASceneArea> AScrSaver::SceneAreas() const {
    if (mode == rmFullScreen && !monitorLayout.IsEmpty()) {
        return monitorLayout.scenes;
    }
    return {{width, height, 0, 0}};
}

void AScrSaver::ChooseScreenSize() {
    switch (mode) {
    case rmPreview: {
        RECT client{};
        GetClientRect(hParent, &client);
        width = client.right;
        height = client.bottom;
        break;
    }
    case rmTestWindow:
        width = TEST_WINDOW_WIDTH;
        height = TEST_WINDOW_HEIGHT;
        break;
    case rmFullScreen: {
        const DisplaySettings stored = LoadDisplaySettings(registryKey);
        ADisplayMode wanted = stored.mode;
        if (!DisplaySettingsUsable(stored)) {
            if (std::optional<DEVMODEA> current = CurrentDisplayMode()) {
                wanted = ToDisplayMode(DriverModeOf(*current));
            }
        }
        width = wanted.width;
        height = wanted.height;
        frequency = wanted.frequency;
        bitsPerPixel = wanted.bitsPerPixel;
        break;
    }
    default:
        break;
    }
}

void AScrSaver::SetScreenSaverRunning(bool on) {
    UINT previous = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, on ? TRUE : FALSE, &previous, 0);
}

void AScrSaver::SwitchDisplayMode() {
    std::optional<DEVMODEA> current = CurrentDisplayMode();
    savedModeValid = current.has_value();
    if (!current) {
        return; // nothing to come back to: make no switch
    }
    savedMode = *current;
    // The device that is primary now: a monitor that comes or goes during the run may make
    // another one primary, and the restore must not land there.
    savedDevice = display.primaryDevice();

    DEVMODEA candidate{};
    SwitchToFirstAcceptableMode(
        ToDriverMode(ADisplayMode{width, height, bitsPerPixel, frequency}),
        [this, &candidate](std::uint32_t index) -> std::optional<ADriverMode> {
            if (!display.readMode(index, candidate)) {
                return std::nullopt;
            }
            return DriverModeOf(candidate);
        },
        [this, &candidate](std::uint32_t, const ADriverMode&) {
            candidate.dmFields = DISPLAY_MODE_FIELDS;
            const bool changed =
                display.changeMode(savedDevice, candidate) == DISP_CHANGE_SUCCESSFUL;
            modeSwitched = modeSwitched || changed;
            return changed;
        });
}

void AScrSaver::RestoreDisplayMode() {
    // Only what this run changed, and never with a record that was not read: putting a mode back
    // that nobody switched would undo a change someone else made during the run.
    if (!savedModeValid || !modeSwitched) {
        return;
    }
    savedMode.dmFields = DISPLAY_MODE_FIELDS;
    display.changeMode(savedDevice, savedMode);
    modeSwitched = false;
}

void AScrSaver::PreparePassword() {
    ARegistry desktop;
    if (!desktop.OpenKeyReadOnly(DESKTOP_KEY)) {
        return;
    }
    const std::optional<int> usePassword = desktop.ReadInteger(USE_PASSWORD_VALUE);
    if (!usePassword || *usePassword == 0) {
        return;
    }
    passwordLibrary = loadLibrary(PASSWORD_LIBRARY);
    if (passwordLibrary == nullptr) {
        return;
    }
    verifyPassword = ExportOf<VerifyPasswordFunc>(passwordLibrary, VERIFY_PASSWORD_EXPORT);
} // the desktop key closes here in every case

void AScrSaver::FreePasswordLibrary() {
    if (passwordLibrary != nullptr) {
        FreeLibrary(passwordLibrary);
        passwordLibrary = nullptr;
    }
    verifyPassword = nullptr; // it pointed into the library
}

void AScrSaver::ChangePassword() {
    HMODULE library = loadLibrary(CHANGE_PASSWORD_LIBRARY);
    if (library == nullptr) {
        return;
    }
    if (ChangePasswordFunc change = ExportOf<ChangePasswordFunc>(library, CHANGE_PASSWORD_EXPORT)) {
        change(PASSWORD_PROVIDER, hParent, 0, 0);
    }
    FreeLibrary(library);
}
