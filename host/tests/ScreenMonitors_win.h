// The monitors of the screen as the platform reports them, for the Windows tests of full-screen
// runs: their rectangles with the primary flagged, and the virtual screen that holds them all.
#pragma once

#include <windows.h>

#include <vector>

struct ScreenMonitor {
    RECT rect;
    bool primary;
};

inline BOOL CALLBACK CollectScreenMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(handle, &info);
    reinterpret_cast<std::vector<ScreenMonitor>*>(data)->push_back(
        {info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

// In the platform's order.
inline std::vector<ScreenMonitor> ScreenMonitors() {
    std::vector<ScreenMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectScreenMonitor,
                        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

inline RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
