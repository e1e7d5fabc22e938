// A display of a test's own, handed to a saver as its `display`: modes where the X server offers
// one, and monitors and a primary device that the test changes during a run.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/PlatformFacts_win.h"

// A mode record as the driver lists it: width x height, colour depth, refresh rate.
DEVMODEA ModeRecord(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD frequency);

// The modes it lists, which one is current, the mode changes it was asked for and on which
// device, and the monitors it reports (the platform's until the test changes them). Outlives the
// saver that uses it.
class AFakeDisplay {
public:
    explicit AFakeDisplay(std::vector<DEVMODEA> modes);
    ADisplayFacts Facts();

    std::vector<DEVMODEA> modes;
    size_t current = 0;                // index into modes
    std::vector<DEVMODEA> changes;     // every mode handed to changeMode, in order
    std::vector<std::string> devices;  // the device of each change
    std::vector<AMonitor> monitorList; // what monitors() reports
    std::string primary = "\\\\.\\DISPLAY1";
};
