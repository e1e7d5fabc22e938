// APowerWatch: the power source and battery saver, as the platform tells the saver's window through
// power-setting notifications registered for the length of a run. Where the system sends neither
// (a registration refused, a system without battery saver, Wine) the state stays at the mains with
// battery saver off, and the run goes as it always did.
#pragma once

#include <windows.h>

#include <functional>

#include "host/PowerState.h"

// Battery saver's setting (Windows 10 and later): 0 off, 1 on. Not in every SDK's headers.
inline constexpr GUID BATTERY_SAVER_SETTING = {
    0xE00958C0, 0xC213, 0x4ACE, {0xAC, 0x77, 0xFE, 0xCC, 0xED, 0x2E, 0xEE, 0xA5}};

// Registers `window` for notifications of `setting` (RegisterPowerSettingNotification); null when
// the system refuses.
using APowerSettingRegistrar = std::function<HPOWERNOTIFY(HWND window, const GUID& setting)>;
HPOWERNOTIFY RegisterPowerSetting(HWND window, const GUID& setting);

class APowerWatch {
public:
    // Registers `window` for the power source and for battery saver; the system sends each one's
    // value at once and on every change.
    void Start(HWND window);
    // Unregisters both.
    void Stop();

    // A power-setting notification: only a setting registered for counts.
    void NoteSetting(const POWERBROADCAST_SETTING* setting);

    APowerState state;
    // The registrations (null while none is registered).
    HPOWERNOTIFY sourceNotification = nullptr;
    HPOWERNOTIFY saverNotification = nullptr;
    // How Start registers; a test may refuse.
    APowerSettingRegistrar registerSetting = RegisterPowerSetting;
};
