// Scene benchmarks, run by hand under Wine (not a test):
//   scene_bench.exe [frames]
// Start-up: Initialize at 1920 x 1080 with 50 balls (pictures loaded, 50 sprites stretched).
// Drawing: Draw with 50 balls against a bare frame (fill plus one full copy) at 1920 x 1080 and
// 3840 x 2160; run it on a screen of at least 3840 x 2160 so that the copy is not clipped. The
// frames follow each other without a pause, so under Wine both figures include waiting for the X
// server to take the previous frame; full_screen_bench paces its frames as the frame loop does.
// Soak: Update and Draw for many frames, with GDI objects and memory before and after. Last, Draw
// of the test window's scene: 640 x 480 with 21 balls.
// It writes "Number" = 50 to the settings key and deletes the key when done.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/bench/BenchClock_win.h"
#include "scene/BallsScrSaver_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

struct AWindow {
    HWND hwnd;
    HDC hdc;
    AWindow(int width, int height) {
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SceneBenchWindow";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, wc.lpszClassName, "scene bench", WS_POPUP | WS_VISIBLE, 0, 0,
                               width, height, nullptr, nullptr, wc.hInstance, nullptr);
        hdc = GetDC(hwnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    }
    ~AWindow() {
        ReleaseDC(hwnd, hdc);
        DestroyWindow(hwnd);
    }
};

// A saver set up on the window, as Run would leave it after Initialize.
std::unique_ptr<ABallsScrSaver> MakeSaver(const AWindow& window, int width, int height,
                                          double* initializeMs) {
    auto saver = std::make_unique<ABallsScrSaver>(GetModuleHandleA(nullptr), nullptr, rmFullScreen);
    saver->hWnd = window.hwnd;
    saver->hDC = window.hdc;
    saver->width = width;
    saver->height = height;
    const double t0 = NowMs();
    saver->Initialize();
    if (initializeMs != nullptr) {
        *initializeMs = NowMs() - t0;
    }
    return saver;
}

// The cheapest possible frame: fill the back buffer and copy it to the window.
void BareFrame(HDC target, HBITMAP buffer, int width, int height) {
    HDC dc = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(dc, buffer);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
}

void BenchStartUp() {
    AWindow window(1920, 1080);
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        double ms = 0.0;
        auto saver = MakeSaver(window, 1920, 1080, &ms);
        times.push_back(ms);
        if (run == 0) {
            std::printf("start-up: %zu balls\n", saver->environment->balls.size());
        }
    }
    std::printf("start-up 1920x1080, 50 balls: Initialize median %.2f ms, min %.2f ms, max %.2f ms"
                " (first %.2f ms)\n",
                Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), times.front());
}

void BenchDraw(int width, int height) {
    AWindow window(width, height);
    auto saver = MakeSaver(window, width, height, nullptr);
    constexpr int FRAMES = 200;
    std::vector<double> bare, scene;
    for (int round = 0; round < 5; ++round) {
        GdiFlush();
        double t0 = NowMs();
        for (int i = 0; i < FRAMES; ++i) {
            BareFrame(window.hdc, saver->backBuffer, width, height);
        }
        GdiFlush();
        bare.push_back((NowMs() - t0) / FRAMES);
        t0 = NowMs();
        for (int i = 0; i < FRAMES; ++i) {
            saver->Draw();
        }
        GdiFlush();
        scene.push_back((NowMs() - t0) / FRAMES);
    }
    const double b = Median(bare), s = Median(scene);
    std::printf("draw %dx%d, %zu balls: Draw %.3f ms, bare frame %.3f ms, ratio %.3f\n", width,
                height, saver->environment->balls.size(), s, b, s / b);
}

DWORD GdiObjects() {
    return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}

// Committed memory of the process (the page-file usage; Wine leaves the private count at 0).
SIZE_T CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// GDI handles in use, counted the hard way where GetGuiResources is not implemented: a new
// object takes the lowest free slot, so a growing handle value means objects are piling up.
UINT_PTR ProbeHandle() {
    HGDIOBJ probe = CreateSolidBrush(RGB(1, 2, 3));
    const UINT_PTR value = reinterpret_cast<UINT_PTR>(probe) & 0xFFFF;
    DeleteObject(probe);
    return value;
}

void BenchSoak(int frames) {
    AWindow window(1920, 1080);
    auto saver = MakeSaver(window, 1920, 1080, nullptr);
    for (int i = 0; i < 100; ++i) {
        saver->Update();
        saver->Draw();
    }
    const DWORD gdiBefore = GdiObjects();
    const SIZE_T memoryBefore = CommittedBytes();
    const UINT_PTR probeBefore = ProbeHandle();
    const double t0 = NowMs();
    for (int i = 0; i < frames; ++i) {
        saver->Update();
        saver->Draw();
    }
    const double elapsed = NowMs() - t0;
    std::printf("soak %d frames (Update + Draw, 1920x1080, 50 balls): %.3f ms per frame\n", frames,
                elapsed / frames);
    std::printf(
        "  GDI objects %lu -> %lu; GDI probe slot %llu -> %llu; committed bytes %llu -> %llu"
        "\n",
        gdiBefore, GdiObjects(), static_cast<unsigned long long>(probeBefore),
        static_cast<unsigned long long>(ProbeHandle()),
        static_cast<unsigned long long>(memoryBefore),
        static_cast<unsigned long long>(CommittedBytes()));
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
    WriteSettingsDwords({{"Number", 50}});
    BenchStartUp();
    BenchDraw(1920, 1080);
    BenchDraw(3840, 2160);
    BenchSoak(frames);
    // The test window's scene: 640 x 480 with the default 21 balls.
    WriteSettingsDwords({{"Number", 21}});
    BenchDraw(640, 480);
    DeleteSettingsKey();
    return 0;
}
