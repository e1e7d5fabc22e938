// Starts the planted leak (tools/night/tests/PlantedLeak_win.h) with the program, its objects at
// the pace of the night that started it: linked only into the saver's leaking copy
// (LeakingSaver.scr), which the saver's night runs in its self-test. The night names its simulated
// hour in ZEPHIROL_NIGHT_HOUR_SECONDS.
#include <windows.h>

#include <cstdlib>

#include "tools/night/tests/PlantedLeak_win.h"

namespace {

struct APlantAtStart {
    APlantAtStart() {
        char text[32] = {};
        const DWORD length =
            GetEnvironmentVariableA("ZEPHIROL_NIGHT_HOUR_SECONDS", text, sizeof text);
        const double hourSeconds = length > 0 && length < sizeof text ? std::atof(text) : 60.0;
        StartPlantedLeak(hourSeconds > 0.0 ? hourSeconds : 60.0);
    }
};

const APlantAtStart plantAtStart;

} // namespace
