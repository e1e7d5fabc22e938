// How much processor time the frame loop itself takes, with a saver whose Update and Draw do
// nothing, in the test window. Run by hand under Wine (not a test), best through
// tools/cpu-bench.sh, which also reads the Wine server's share from outside:
//   host_rest_bench.exe [seconds] [off]
// "off" sends the window the display-off notification first, as the platform does when the
// display goes to sleep. Prints the process's own processor time per second of run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/ScrSaver_win.h"
#include "host/bench/BenchClock_win.h"
#include "host/tests/DisplayStateNotice_win.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const bool displayOff = argc > 2 && std::strcmp(argv[2], "off") == 0;
    AScrSaver saver(GetModuleHandleA(nullptr), nullptr, rmTestWindow);
    theSaver = &saver;
    if (saver.Run() != 0) {
        std::printf("no window\n");
        return 1;
    }
    if (displayOff) {
        SendDisplayState(saver.hWnd, *saver.sessionWatch.displaySetting, 0);
    }
    CloseTheSaverAfter(seconds);
    const double before = ProcessSeconds();
    const DWORD start = GetTickCount();
    saver.MessageLoop();
    const double cpu = ProcessSeconds() - before;
    const double wall = (GetTickCount() - start) / 1000.0;
    std::printf("frame loop, no-op Update and Draw%s: %.2f s of processor time in %.1f s (%.2f %% "
                "of a core)\n",
                displayOff ? ", display off" : "", cpu, wall, 100.0 * cpu / wall);
    theSaver = nullptr;
    return 0;
}
