// A display-state notification's setting as the platform hands it over with
// WM_POWERBROADCAST / PBT_POWERSETTINGCHANGE: the setting's identity and one state (0 off, 1 on,
// 2 dimmed). The nights send it to the saver in their own process or write it into the saver's.
#pragma once

#include <windows.h>

#include <cstring>

struct ADisplayStateSetting {
    alignas(POWERBROADCAST_SETTING) BYTE bytes[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};

    explicit ADisplayStateSetting(DWORD state) {
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes);
        setting->PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
        setting->DataLength = sizeof state;
        std::memcpy(setting->Data, &state, sizeof state);
    }
};
