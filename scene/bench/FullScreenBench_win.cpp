// A full-screen run of the real scene on the monitors the platform reports, run by hand under Wine
// (not a test): on the single display, or on several monitors through tools/monitors-run.sh:
//   tools/monitors-run.sh 1920x1080+0+0,1280x1024+1920+0 <build>/scene/bench/full_screen_bench.exe
// Prints the start-up to the first frame (Run: display-mode step, window, every scene's set-up,
// then the first Draw), the cost of Draw per frame, and the memory of the back buffers, with 50
// balls on every monitor. It writes "Number" = 50 to the settings key and deletes the key when
// done.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/bench/BenchClock_win.h"
#include "scene/BallsScrSaver_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

long long BitmapBytes(HBITMAP bitmap) {
    BITMAP b{};
    GetObjectA(bitmap, sizeof b, &b);
    return static_cast<long long>(b.bmWidthBytes) * b.bmHeight;
}

} // namespace

int main() {
    WriteSettingsDwords({{"Number", 50}});

    std::vector<double> startUps, draws;
    for (int run = 0; run < 5; ++run) {
        ABallsScrSaver saver(GetModuleHandleA(nullptr), nullptr, rmFullScreen);
        theSaver = &saver;
        const double t0 = NowMs();
        if (saver.Run() != 0) {
            std::printf("no window\n");
            return 1;
        }
        saver.Draw();
        GdiFlush();
        startUps.push_back(NowMs() - t0);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        for (int frame = 0; frame < 100; ++frame) {
            // Paced as the frame loop paces it: drawing back to back would measure how fast the
            // X server under Wine takes the frames, not Draw.
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
            }
            Sleep(13);
            saver.Update();
            const double d0 = NowMs();
            saver.Draw();
            GdiFlush();
            draws.push_back(NowMs() - d0);
        }
        if (run == 0) {
            long long bytes = BitmapBytes(saver.backBuffer);
            size_t balls = saver.environment->balls.size();
            for (const AMonitorScene& scene : saver.otherScenes) {
                bytes += BitmapBytes(scene.backBuffer);
                balls += scene.environment->balls.size();
            }
            RECT window{};
            GetWindowRect(saver.hWnd, &window);
            std::printf(
                "%zu scene(s), %zu balls, window %ldx%ld at %ld,%ld; back buffers %.1f MiB\n",
                saver.otherScenes.size() + 1, balls, window.right - window.left,
                window.bottom - window.top, window.left, window.top, bytes / (1024.0 * 1024.0));
        }
        HWND window = saver.hWnd;
        saver.Close();
        theSaver = nullptr;
        DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    std::printf("start-up to the first frame: median %.1f ms (min %.1f, max %.1f)\n",
                Median(startUps), *std::min_element(startUps.begin(), startUps.end()),
                *std::max_element(startUps.begin(), startUps.end()));
    std::printf("Draw per frame: median %.3f ms over %zu frames\n", Median(draws), draws.size());
    DeleteSettingsKey();
    return 0;
}
