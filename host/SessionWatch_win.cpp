#include "host/SessionWatch_win.h"

#include <cstring>

#include <wtsapi32.h>

#include "host/PlatformFacts_win.h"

namespace {

// All three settings carry 0 for a display that is off; the newer two also 2 for dimmed.
constexpr DWORD DISPLAY_STATE_OFF = 0;

// The session notifications (Windows XP and later); loaded by name, so that the program still
// starts where the library does not exist.
constexpr const char* SESSION_LIBRARY = "WTSAPI32.DLL";
typedef BOOL(WINAPI* RegisterSessionFunc)(HWND window, DWORD flags);
typedef BOOL(WINAPI* UnregisterSessionFunc)(HWND window);

} // namespace

bool DisplayStatusKnown(const OSVERSIONINFOA& version) {
    return version.dwMajorVersion > 6 ||
           (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
}

void ASessionWatch::Start(HWND window, bool displayStatusKnown, const ALibraryLoader& load) {
    auto watchDisplay = [this, window](const GUID& setting) {
        displayStateNotification =
            RegisterPowerSettingNotification(window, &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
        displaySetting = displayStateNotification != nullptr ? &setting : nullptr;
    };
    if (!displayStatusKnown) {
        watchDisplay(GUID_MONITOR_POWER_ON);
    } else {
        // The display of this session: in a remote session that is the client's, not the
        // console's monitor.
        watchDisplay(GUID_SESSION_DISPLAY_STATUS);
        if (displaySetting == nullptr) {
            watchDisplay(GUID_CONSOLE_DISPLAY_STATE);
        }
    }
    sessionLibrary = load(SESSION_LIBRARY);
    if (sessionLibrary != nullptr) {
        const auto watch =
            ExportOf<RegisterSessionFunc>(sessionLibrary, "WTSRegisterSessionNotification");
        if (watch == nullptr || watch(window, NOTIFY_FOR_THIS_SESSION) == FALSE) {
            FreeLibrary(sessionLibrary);
            sessionLibrary = nullptr;
        }
    }
}

void ASessionWatch::Stop(HWND window) {
    if (displayStateNotification != nullptr) {
        UnregisterPowerSettingNotification(displayStateNotification);
        displayStateNotification = nullptr;
        displaySetting = nullptr;
    }
    if (sessionLibrary != nullptr) {
        if (const auto unwatch = ExportOf<UnregisterSessionFunc>(
                sessionLibrary, "WTSUnRegisterSessionNotification")) {
            unwatch(window);
        }
        FreeLibrary(sessionLibrary);
        sessionLibrary = nullptr;
    }
}

void ASessionWatch::NoteDisplayState(const POWERBROADCAST_SETTING* setting) {
    if (setting == nullptr || displaySetting == nullptr ||
        setting->PowerSetting != *displaySetting || setting->DataLength < sizeof(DWORD)) {
        return;
    }
    DWORD state = 0;
    std::memcpy(&state, setting->Data, sizeof state);
    // 0 off, 1 on, 2 dimmed: a dimmed display still shows the scene.
    displayOff = state == DISPLAY_STATE_OFF;
}

void ASessionWatch::NoteSessionChange(WPARAM event) {
    switch (event) {
    case WTS_SESSION_LOCK:
        sessionLocked = true;
        break;
    case WTS_SESSION_UNLOCK:
        sessionLocked = false;
        break;
    // A session leaves one console or client and may come back on another: it is seen again
    // once it is connected anywhere.
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_DISCONNECT:
        sessionDisconnected = true;
        break;
    case WTS_CONSOLE_CONNECT:
    case WTS_REMOTE_CONNECT:
        sessionDisconnected = false;
        break;
    default:
        break;
    }
}
