// Clocks of the Windows-side benchmarks: wall time from the performance counter, the process's
// processor time, the median of a set of samples, and a timer that ends a saver's run.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "host/ScrSaver_win.h"

// Milliseconds of wall time from an arbitrary start.
inline double NowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Processor time of this process so far, user and kernel, in seconds.
inline double ProcessSeconds() {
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

inline double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

inline void CALLBACK CloseTheSaverNow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    theSaver->Close();
}

// Closes theSaver once `seconds` have passed, from a timer of the thread that runs its loop.
inline void CloseTheSaverAfter(int seconds) {
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000u, CloseTheSaverNow);
}
