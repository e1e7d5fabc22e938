// Where the processor time of a real run goes: the real scene in the real frame loop for some
// seconds, with the time spent in Update and in Draw measured around each call. Run by hand under
// Wine (not a test), best through tools/cpu-bench.sh, which also reads the Wine server's share:
//   scene_loop_bench.exe [seconds] [test|full] [balls] [mains|battery]
// "test" (the default) is the 640 x 480 test window, "full" a full-screen run; balls (default 21)
// is written to the settings key, which is deleted when done. "battery" sends the window the power
// source's notification of a machine on battery first, as the platform does when the mains go.
// Every run shows the same scene (one seed), so that runs compare.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bench/BenchClock_win.h"
#include "host/tests/DisplayStateNotice_win.h"
#include "scene/BallsScrSaver_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

// The real scene, with a stopwatch around Update and Draw.
class TimedSaver : public ABallsScrSaver {
public:
    using ABallsScrSaver::ABallsScrSaver;
    int Update() override {
        const double t0 = NowMs();
        ABallsScrSaver::Update();
        updateSeconds += (NowMs() - t0) / 1000.0;
        ++updates;
        return 0;
    }
    int Draw() override {
        const double t0 = NowMs();
        ABallsScrSaver::Draw();
        GdiFlush();
        drawSeconds += (NowMs() - t0) / 1000.0;
        ++draws;
        return 0;
    }
    double updateSeconds = 0.0, drawSeconds = 0.0;
    long updates = 0, draws = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const bool fullScreen = argc > 2 && std::strcmp(argv[2], "full") == 0;
    const DWORD balls = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 21;
    const bool onBattery = argc > 4 && std::strcmp(argv[4], "battery") == 0;
    WriteSettingsDwords({{"Number", balls}});
    TimedSaver saver(GetModuleHandleA(nullptr), nullptr, fullScreen ? rmFullScreen : rmTestWindow);
    saver.sceneSeed = [](unsigned offset) { return 20240601u + offset; };
    theSaver = &saver;
    if (saver.Run() != 0) {
        std::printf("no window\n");
        return 1;
    }
    if (onBattery) {
        SendPowerSetting(saver.hWnd, GUID_ACDC_POWER_SOURCE, 1);
    }
    CloseTheSaverAfter(seconds);
    const double cpu0 = ProcessSeconds(), wall0 = NowMs();
    saver.MessageLoop();
    const double cpu = ProcessSeconds() - cpu0, wall = (NowMs() - wall0) / 1000.0;
    std::printf("%s, %s, %lu balls, %.1f s: %ld updates, %ld draws; processor %.1f %% of a core, "
                "of it Draw %.1f %% and Update %.1f %% (Draw %.2f ms, Update %.3f ms per call)\n",
                fullScreen ? "full screen" : "test window", onBattery ? "on battery" : "on mains",
                balls, wall, saver.updates, saver.draws, 100.0 * cpu / wall,
                100.0 * saver.drawSeconds / wall, 100.0 * saver.updateSeconds / wall,
                1000.0 * saver.drawSeconds / saver.draws,
                1000.0 * saver.updateSeconds / saver.updates);
    theSaver = nullptr;
    DeleteSettingsKey();
    return 0;
}
