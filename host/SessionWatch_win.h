// ASessionWatch: whether anybody can see the saver's window. The display may be off, and the
// session locked or away from its console or remote client; while any holds, the frame loop draws
// nothing. The platform tells through a power-setting notification and the session notifications,
// both registered for the saver's window for the length of a run.
#pragma once

#include <windows.h>

#include "host/SystemLibrary_win.h"

// The display's power setting that the system of `version` sends: the session's display status
// from Windows 8 (6.2) on, the monitor's power on Windows Vista and 7, which know no other. A
// registration for a setting the system does not know may succeed and never fire.
bool DisplayStatusKnown(const OSVERSIONINFOA& version);

class ASessionWatch {
public:
    // Registers `window` for the display setting its system sends (displayStatusKnown: see
    // DisplayStatusKnown) and, where the system has the library, for the session notifications.
    void Start(HWND window, bool displayStatusKnown, const ALibraryLoader& load);
    // Unregisters both; the library goes.
    void Stop(HWND window);

    // A power-setting notification: only the registered setting counts.
    void NoteDisplayState(const POWERBROADCAST_SETTING* setting);
    // WM_WTSSESSION_CHANGE's event.
    void NoteSessionChange(WPARAM event);

    bool Paused() const { return displayOff || sessionLocked || sessionDisconnected; }
    // Session notifications are registered for the window.
    bool SessionWatched() const { return sessionLibrary != nullptr; }

    // The display is off; dimmed counts as on. The session is locked, or disconnected from its
    // console or remote client.
    bool displayOff = false;
    bool sessionLocked = false;
    bool sessionDisconnected = false;
    // The registration, and the setting it is for (null while none is registered).
    HPOWERNOTIFY displayStateNotification = nullptr;
    const GUID* displaySetting = nullptr;

private:
    HMODULE sessionLibrary = nullptr; // the session notifications' library, while watched
};
