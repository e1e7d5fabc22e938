// Soak run of the full-screen saver: starts the .scr with /s, samples for the given number of
// seconds whether new frames keep coming and whether the process's GDI objects and memory grow
// (counted as e2e/ProcessHoldings_win.h says), then ends the run with a key press. Prints one
// line per sample and a summary. `make night` drives the saver through displays and sessions
// that change, and judges the growth.
//   SaverSoak.exe [seconds=600] [interval=10] [balls=50]
// It stores the number of balls in the settings record first (a fixed count, speed 7).
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "e2e/ProcessHoldings_win.h"
#include "e2e/ScreenProbe_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

struct Sample {
    DWORD ms;
    SIZE_T workingSet;
    double privateBytes;
    double gdiObjects;
    double userObjects;
    long changedPixels;
};

double Seconds(const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return static_cast<double>(v.QuadPart) / 1e7;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const int interval = argc > 2 ? std::atoi(argv[2]) : 10;
    const DWORD balls = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 50;
    WriteSettingsDwords({{"Number", balls}, {"Speed", DEFAULT_SPEED}, {"RndNum", 0}});
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    SaverProcess saver;
    if (!StartSaver("/s", saver)) {
        std::printf("could not start the saver\n");
        return 1;
    }
    HWND window = WaitForWindow(saver, "BallsSaverWndClass", nullptr, 10000);
    if (window == nullptr) {
        std::printf("no saver window\n");
        return 1;
    }
    RECT probe{};
    GetWindowRect(window, &probe);
    std::vector<Sample> samples;
    Capture previous = CaptureScreen(probe);
    const DWORD start = GetTickCount();
    const AHoldingsReader reader;
    std::printf("%s\n", reader.HowCounted().c_str());
    std::printf("%8s %12s %12s %6s %6s %10s\n", "seconds", "workingSet", "private", "gdi", "user",
                "changedPx");
    while (saver.IsRunning()) {
        PumpFor(static_cast<DWORD>(interval) * 1000);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(saver.info.hProcess, &memory, sizeof memory);
        AProcessHoldings holdings;
        reader.Read(saver.info.hProcess, saver.info.dwProcessId, holdings);
        Capture now = CaptureScreen(probe);
        Sample s{GetTickCount() - start, memory.WorkingSetSize, holdings.privateResident,
                 holdings.gdiObjects,    holdings.userObjects,  DifferentPixels(previous, now)};
        previous = now;
        samples.push_back(s);
        std::printf("%8.0f %12llu %12.0f %6.0f %6.0f %10ld\n", s.ms / 1000.0,
                    static_cast<unsigned long long>(s.workingSet), s.privateBytes, s.gdiObjects,
                    s.userObjects, s.changedPixels);
        std::fflush(stdout);
        if (s.ms >= static_cast<DWORD>(seconds) * 1000) {
            break;
        }
    }
    const bool alive = saver.IsRunning();
    FILETIME created, exited, kernel, user;
    GetProcessTimes(saver.info.hProcess, &created, &exited, &kernel, &user);
    const double cpu = Seconds(kernel) + Seconds(user);
    SetForegroundWindow(window);
    SendKey(VK_SPACE);
    DWORD exitCode = 1234;
    const bool ended = saver.WaitForExit(5000, &exitCode);

    int frozen = 0;
    for (const Sample& s : samples) {
        frozen += s.changedPixels <= 0 ? 1 : 0;
    }
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    std::printf("alive for the whole run: %s; samples without new frames: %d of %zu\n",
                alive ? "yes" : "NO", frozen, samples.size());
    std::printf("working set: first sample %llu, last %llu (%+lld bytes)\n",
                static_cast<unsigned long long>(first.workingSet),
                static_cast<unsigned long long>(last.workingSet),
                static_cast<long long>(last.workingSet) - static_cast<long long>(first.workingSet));
    std::printf("GDI objects: first %.0f, last %.0f\n", first.gdiObjects, last.gdiObjects);
    std::printf("process CPU time %.1f s over %.1f s (the frame loop polls at idle priority)\n",
                cpu, last.ms / 1000.0);
    std::printf("ended on a key: %s, exit code %lu\n", ended ? "yes" : "NO", exitCode);
    return alive && ended && exitCode == 0 && frozen == 0 ? 0 : 1;
}
