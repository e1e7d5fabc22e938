/*
 * Registers the saver's window for power-source and battery-saver notifications, reads each
 * notification's first DWORD and hands it to the matching APowerState setter; Stop releases both.
 */
#include "host/PowerWatch_win.h"

#include <cstring>

HPOWERNOTIFY RegisterPowerSetting(HWND window, const GUID& setting) {
    return RegisterPowerSettingNotification(window, &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void APowerWatch::Start(HWND window) {
    sourceNotification = registerSetting(window, GUID_ACDC_POWER_SOURCE);
    // Windows 7 and 8 know no battery saver: the registration may succeed and never fire.
    saverNotification = registerSetting(window, BATTERY_SAVER_SETTING);
}

void APowerWatch::Stop() {
    // Each handle is released once and then nulled, so a second Stop does nothing.
    for (HPOWERNOTIFY* notification : {&sourceNotification, &saverNotification}) {
        if (*notification != nullptr) {
            UnregisterPowerSettingNotification(*notification);
            *notification = nullptr;
        }
    }
}

void APowerWatch::NoteSetting(const POWERBROADCAST_SETTING* setting) {
    // A payload shorter than a DWORD is skipped rather than read past its end.
    if (setting == nullptr || setting->DataLength < sizeof(DWORD)) {
        return;
    }
    DWORD value = 0;
    std::memcpy(&value, setting->Data, sizeof value);
    // A null handle means that setting was refused or stopped, so its notes are dropped.
    if (sourceNotification != nullptr && setting->PowerSetting == GUID_ACDC_POWER_SOURCE) {
        state.NoteSource(value);
    } else if (saverNotification != nullptr && setting->PowerSetting == BATTERY_SAVER_SETTING) {
        state.NoteBatterySaver(value);
    }
}
