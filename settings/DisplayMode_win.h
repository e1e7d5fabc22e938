// The platform's display-mode record (DEVMODEA) as the driver's mode of DisplayMode.h.
#pragma once

#include <windows.h>

#include "settings/DisplayMode.h"

inline ADriverMode DriverModeOf(const DEVMODEA& mode) {
    ADriverMode reported;
    reported.width = mode.dmPelsWidth;
    reported.height = mode.dmPelsHeight;
    reported.bitsPerPixel = mode.dmBitsPerPel;
    reported.frequency = mode.dmDisplayFrequency;
    return reported;
}
