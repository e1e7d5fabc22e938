// What a run learns from the platform and asks of it, as callables: the monitors, the display's
// modes and mode changes, and the tick count of the frame loop. A saver asks the platform through
// these; a test gives a display and a clock of its own (two modes where the X server offers one,
// monitors that change during a run, a tick that moves in Windows' 15 and 16 ms steps).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "host/MonitorLayout.h"

struct ADisplayFacts {
    // Every monitor in the platform's order (EnumDisplayMonitors, GetMonitorInfoA).
    std::function<std::vector<AMonitor>()> monitors;
    // The primary display's mode number `index`, or its current mode for ENUM_CURRENT_SETTINGS
    // (EnumDisplaySettingsA); false when there is no such mode.
    std::function<bool(DWORD index, DEVMODEA& mode)> readMode;
    // The name of the display device that is primary now ("\\.\DISPLAY1"); empty when the
    // platform does not say (GetMonitorInfoA).
    std::function<std::string()> primaryDevice;
    // Sets the mode of the display device `device`, for good: ChangeDisplaySettingsExA with no
    // flags, or ChangeDisplaySettingsA (the primary's) when `device` is empty.
    std::function<LONG(const std::string& device, DEVMODEA& mode)> changeMode;
};

// The platform's own.
ADisplayFacts PlatformDisplayFacts();

// The frame loop's clock: the tick count, and the sleep until input comes or a call is due.
struct ALoopClock {
    // Milliseconds since the system started, wrapping after 49.7 days (GetTickCount).
    std::function<DWORD()> tickCount;
    // Sleeps until the thread has input or `milliseconds` have passed; INFINITE waits for input
    // alone (MsgWaitForMultipleObjectsEx).
    std::function<void(DWORD milliseconds)> wait;
};

ALoopClock PlatformLoopClock();

// The system's version as GetVersionExA reports it to this program.
OSVERSIONINFOA PlatformSystemVersion();

// A library's export as a typed function pointer (through void*, which both compilers accept);
// null when the library lacks it. For what older systems of the family do not have.
template <typename Func> Func ExportOf(HMODULE library, const char* name) {
    return reinterpret_cast<Func>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
