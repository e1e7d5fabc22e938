// A display-state notification as the platform sends it to the saver's window: the power setting
// `setting` (the one the run registered, ASessionWatch::displaySetting) with the state 0 off,
// 1 on or 2 dimmed. For the tests and the benchmarks.
#pragma once

#include <windows.h>

#include <cstring>

inline LRESULT SendDisplayState(HWND window, const GUID& setting, DWORD state) {
    alignas(POWERBROADCAST_SETTING) BYTE data[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    auto* notification = reinterpret_cast<POWERBROADCAST_SETTING*>(data);
    notification->PowerSetting = setting;
    notification->DataLength = sizeof state;
    std::memcpy(notification->Data, &state, sizeof state);
    return SendMessageA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                        reinterpret_cast<LPARAM>(notification));
}
