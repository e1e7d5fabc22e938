// Where a full-screen run's window goes and where each monitor's scene lies in it, from the
// monitors the platform reports. One popup window covers the virtual screen, the bounding box of
// every monitor (which may start at negative coordinates and may hold gaps that no monitor shows);
// each monitor gets a scene of its own, whose world box is the monitor's size, drawn at the
// monitor's offset in the window's client area. The primary monitor's scene comes first.
// Portable: monitors come in as plain rectangles; asking the platform for them is the host's part.
#pragma once

#include <vector>

#include "host/ScreenRect.h"

// One monitor as the platform reports it: its rectangle in screen coordinates.
struct AMonitor {
    AScreenRect rect;
    bool primary = false;
};

inline bool operator==(const AMonitor& a, const AMonitor& b) {
    return a.rect == b.rect && a.primary == b.primary;
}

// One scene: its world box is (0,0)-(width,height), drawn with its top-left corner at (x,y) of the
// window's client area. All in pixels.
struct ASceneArea {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

inline bool operator==(const ASceneArea& a, const ASceneArea& b) {
    return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y;
}

struct AMonitorLayout {
    AScreenRect window;             // the window's rectangle in screen coordinates
    std::vector<ASceneArea> scenes; // the primary monitor's first, then the others in given order

    // No usable monitor was given: the host falls back to its single-display path.
    bool IsEmpty() const { return scenes.empty(); }
};

inline bool operator==(const AMonitorLayout& a, const AMonitorLayout& b) {
    return a.window == b.window && a.scenes == b.scenes;
}
inline bool operator!=(const AMonitorLayout& a, const AMonitorLayout& b) {
    return !(a == b);
}

// Where a scene of `layout` lies on the screen.
inline AScreenRect SceneOnScreen(const AMonitorLayout& layout, const ASceneArea& scene) {
    return {layout.window.left + scene.x, layout.window.top + scene.y,
            layout.window.left + scene.x + scene.width, layout.window.top + scene.y + scene.height};
}

// The window and the scenes for `monitors`. Odd reports are settled thus:
// - a monitor with an empty or inverted rectangle is left out;
// - monitors with exactly the same rectangle (mirrored displays) share one scene, which is the
//   primary's when any of them is flagged primary;
// - the primary is the first flagged one (a second flagged one is an ordinary monitor); when none
//   is flagged, the one that contains the origin (0,0), else the first;
// - no usable monitor gives an empty layout (an empty window and no scene), and so does a virtual
//   screen wider or taller than the largest int (no window can have its size).
// Monitors that overlap without being equal keep a scene each.
AMonitorLayout PlanMonitorLayout(const std::vector<AMonitor>& monitors);
