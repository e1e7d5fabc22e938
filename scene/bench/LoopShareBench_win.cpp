// Where the processor time of a real run goes: the real scene in the real frame loop for some
// seconds, with the time spent in Update and in Draw measured around each call. Run by hand under
// Wine (not a test):
//   scene_loop_bench.exe [seconds] [test|full] [balls]
// "test" (the default) is the 640 x 480 test window, "full" a full-screen run; balls (default 21)
// is written to the settings key, which is deleted when done.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/BallsScrSaver_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

double Now() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double ProcessSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](FILETIME t) {
        ULARGE_INTEGER v;
        v.LowPart = t.dwLowDateTime;
        v.HighPart = t.dwHighDateTime;
        return static_cast<double>(v.QuadPart) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// The real scene, with a stopwatch around Update and Draw.
class TimedSaver : public ABallsScrSaver {
public:
    using ABallsScrSaver::ABallsScrSaver;
    int Update() override {
        const double t0 = Now();
        ABallsScrSaver::Update();
        updateSeconds += Now() - t0;
        ++updates;
        return 0;
    }
    int Draw() override {
        const double t0 = Now();
        ABallsScrSaver::Draw();
        GdiFlush();
        drawSeconds += Now() - t0;
        ++draws;
        return 0;
    }
    double updateSeconds = 0.0, drawSeconds = 0.0;
    long updates = 0, draws = 0;
};

void CALLBACK EndRun(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    theSaver->Close();
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const bool fullScreen = argc > 2 && std::strcmp(argv[2], "full") == 0;
    const DWORD balls = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 21;
    WriteSettingsDwords({{"Number", balls}});
    TimedSaver saver(GetModuleHandleA(nullptr), nullptr, fullScreen ? rmFullScreen : rmTestWindow);
    theSaver = &saver;
    if (saver.Run() != 0) {
        std::printf("no window\n");
        return 1;
    }
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000u, EndRun);
    const double cpu0 = ProcessSeconds(), wall0 = Now();
    saver.MessageLoop();
    const double cpu = ProcessSeconds() - cpu0, wall = Now() - wall0;
    std::printf("%s, %lu balls, %.1f s: %ld updates, %ld draws; processor %.1f %% of a core, of it "
                "Draw %.1f %% and Update %.1f %% (Draw %.2f ms, Update %.3f ms per call)\n",
                fullScreen ? "full screen" : "test window", balls, wall, saver.updates, saver.draws,
                100.0 * cpu / wall, 100.0 * saver.drawSeconds / wall,
                100.0 * saver.updateSeconds / wall, 1000.0 * saver.drawSeconds / saver.draws,
                1000.0 * saver.updateSeconds / saver.updates);
    theSaver = nullptr;
    DeleteSettingsKey();
    return 0;
}
