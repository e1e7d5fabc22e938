// A display-state notification as the platform sends it to the saver's window: the power setting
// `setting` (the one the run registered, ASessionWatch::displaySetting) with the state 0 off,
// 1 on or 2 dimmed. For the tests, the benchmarks and the nights (which also write it into the
// saver's own memory, as the platform does for another process).
#pragma once

#include <windows.h>

#include <cstring>

// The notification's bytes: what the message's long parameter points to.
struct ADisplayStateSetting {
    alignas(POWERBROADCAST_SETTING) BYTE bytes[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};

    ADisplayStateSetting(const GUID& setting, DWORD state) {
        auto* notification = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes);
        notification->PowerSetting = setting;
        notification->DataLength = sizeof state;
        std::memcpy(notification->Data, &state, sizeof state);
    }
};

// Any power setting whose value is one DWORD comes alike: the power source (0 mains, 1 battery,
// 2 a short-term source such as a UPS) and battery saver (0 off, 1 on).
inline LRESULT SendPowerSetting(HWND window, const GUID& setting, DWORD value) {
    ADisplayStateSetting notification(setting, value);
    return SendMessageA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                        reinterpret_cast<LPARAM>(notification.bytes));
}

inline LRESULT SendDisplayState(HWND window, const GUID& setting, DWORD state) {
    return SendPowerSetting(window, setting, state);
}
