// A display-state notification's setting as the platform hands it over with
// WM_POWERBROADCAST / PBT_POWERSETTINGCHANGE: the setting's identity and one state (0 off, 1 on,
// 2 dimmed). The nights send it to the saver in their own process or write it into the saver's.
#pragma once

#include <windows.h>

#include <cstring>

struct ADisplayStateSetting {
    alignas(POWERBROADCAST_SETTING) BYTE bytes[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};

    // The saver takes only the setting it registered: the session's display status from
    // Windows 8 on (which Wine reports itself as), the monitor's power on Windows 7.
    explicit ADisplayStateSetting(DWORD state, const GUID& name = GUID_SESSION_DISPLAY_STATUS) {
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes);
        setting->PowerSetting = name;
        setting->DataLength = sizeof state;
        std::memcpy(setting->Data, &state, sizeof state);
    }
};
