// A full-screen run of the real scene on the monitors the platform reports, run by hand under Wine
// (not a test): on the single display, or on several monitors through tools/monitors-run.sh:
//   tools/monitors-run.sh 1920x1080+0+0,1280x1024+1920+0 <build>/scene/bench/full_screen_bench.exe
// Prints the start-up to the first frame (Run: display-mode step, window, every scene's set-up,
// then the first Draw), the cost of Draw per frame, the pixels a frame redraws and copies to the
// window against a whole frame, what goes on to the X server under Wine (the boxes of the groups
// of changed areas, against one box over all of them), and the memory of the back buffers, with
// 50 balls on every monitor. It writes "Number" = 50 to the settings key and deletes the key when
// done. Arguments NUMBER and SPAN (0 or 1) write those instead: `full_screen_bench.exe 50 1` is one
// scene of 50 balls across the monitors, `full_screen_bench.exe 25 0` a scene of 25 on each.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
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

int main(int argc, char** argv) {
    const DWORD number = argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 50;
    const DWORD span = argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) : 0;
    WriteSettingsDwords({{"Number", number}, {"Speed", 7}, {"RndNum", 0}, {"Span", span}});

    std::vector<double> startUps, draws;
    // Per frame after the first, summed over the scenes.
    double redrawn = 0, grouped = 0, bounding = 0, whole = 0, frames = 0, areaCount = 0,
           groupCount = 0;
    auto countFrame = [&](const ASceneCanvas& canvas, int width, int height) {
        const std::vector<AScreenRect>& areas = canvas.LastFrame().Areas();
        AScreenRect box;
        for (const AScreenRect& a : areas) {
            redrawn += static_cast<double>(Area(a));
            box = box.IsEmpty() ? a : BoundingBox(box, a);
        }
        const std::vector<AAreaGroup> groups = GroupAreas(areas);
        for (const AAreaGroup& g : groups) {
            grouped += static_cast<double>(Area(g.box));
        }
        areaCount += static_cast<double>(areas.size());
        groupCount += static_cast<double>(groups.size());
        bounding += static_cast<double>(Area(box));
        whole += static_cast<double>(width) * height;
    };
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
        // Past the opening shot, when one ball moves: a run as it goes on for hours, every ball
        // moving.
        for (int step = 0; step < 3000; ++step) {
            saver.Update();
        }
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
            countFrame(*saver.canvas, saver.width, saver.height);
            for (const AMonitorScene& scene : saver.otherScenes) {
                countFrame(*scene.canvas, scene.area.width, scene.area.height);
            }
            ++frames;
        }
        if (run == 0) {
            long long bytes = BitmapBytes(saver.backBuffer);
            size_t balls = saver.environment->balls.size();
            for (const AMonitorScene& scene : saver.otherScenes) {
                bytes += BitmapBytes(scene.backBuffer);
                balls += scene.environment ? scene.environment->balls.size() : 0; // spanning: none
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
    std::printf("pixels per frame: %.0f redrawn and copied to the window in %.1f areas (a whole "
                "frame: %.0f); handed to the X server in %.1f groups, %.0f (in one bounding box: "
                "%.0f)\n",
                redrawn / frames, areaCount / frames, whole / frames, groupCount / frames,
                grouped / frames, bounding / frames);
    DeleteSettingsKey();
    return 0;
}
