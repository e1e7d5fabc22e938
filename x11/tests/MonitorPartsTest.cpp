// Which parts of the window get a scene of their own: one per monitor when the window spans
// several, else one over the whole window.
#include <gtest/gtest.h>

#include <vector>

#include "x11/MonitorParts.h"

namespace {

// A monitor of width x height at (x, y) in root coordinates.
AMonitor Monitor(int width, int height, int x, int y, bool primary = false) {
    return {{x, y, x + width, y + height}, primary};
}

AScreenRect Window(int width, int height, int x, int y) {
    return {x, y, x + width, y + height};
}

TEST(MonitorPartsOfWindow, OneScenePerMonitorOnlyWhereTheWindowSpansSeveral) {
    // Two monitors of unequal heights side by side, the right one primary in one case.
    const std::vector<AMonitor> two = {Monitor(640, 1024, 0, 0), Monitor(640, 512, 640, 0)};
    struct ACase {
        const char* what;
        AScreenRect window;
        std::vector<AMonitor> monitors;
        std::vector<ASceneArea> parts; // width, height, x, y in the window
    };
    const ACase cases[] = {
        {"the root window over two monitors",
         Window(1280, 1024, 0, 0),
         two,
         {{640, 1024, 0, 0}, {640, 512, 640, 0}}},
        {"the primary's scene first",
         Window(1280, 1024, 0, 0),
         {Monitor(640, 1024, 0, 0), Monitor(640, 512, 640, 0, true)},
         {{640, 512, 640, 0}, {640, 1024, 0, 0}}},
        {"a window across the seam: each monitor's part",
         Window(400, 300, 440, 100),
         two,
         {{200, 300, 0, 0}, {200, 300, 200, 0}}},
        {"the daemon's window on one monitor keeps one scene",
         Window(640, 512, 640, 0),
         two,
         {{640, 512, 0, 0}}},
        {"a preview inside one monitor", Window(200, 150, 100, 100), two, {{200, 150, 0, 0}}},
        {"a window that touches the seam from one side",
         Window(100, 100, 540, 0),
         two,
         {{100, 100, 0, 0}}},
        {"no monitors known", Window(1280, 1024, 0, 0), {}, {{1280, 1024, 0, 0}}},
        {"one monitor",
         Window(1280, 1024, 0, 0),
         {Monitor(1280, 1024, 0, 0)},
         {{1280, 1024, 0, 0}}},
        {"mirrored monitors share one scene",
         Window(1280, 1024, 0, 0),
         {Monitor(1280, 1024, 0, 0), Monitor(1280, 1024, 0, 0)},
         {{1280, 1024, 0, 0}}},
        {"monitors that reach past the window are cut at its edge",
         Window(1000, 700, 0, 0),
         {Monitor(800, 800, 0, 0), Monitor(800, 800, 800, 0)},
         {{800, 700, 0, 0}, {200, 700, 800, 0}}},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ASceneArea> parts = MonitorPartsOfWindow(c.window, c.monitors);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(parts[i].width, c.parts[i].width);
            EXPECT_EQ(parts[i].height, c.parts[i].height);
            EXPECT_EQ(parts[i].x, c.parts[i].x);
            EXPECT_EQ(parts[i].y, c.parts[i].y);
        }
    }
}

} // namespace
