/*
 * Turns the monitors into scene areas of the window: each monitor is clipped to the window, the
 * layout planner groups them, and each planned scene's place on screen is shifted by the window's
 * corner.
 */
#include "x11/MonitorParts.h"

std::vector<ASceneArea> MonitorPartsOfWindow(const AScreenRect& window,
                                             const std::vector<AMonitor>& monitors) {
    // Each monitor as far as it lies inside the window; the planner drops the empty ones.
    std::vector<AMonitor> inside;
    for (const AMonitor& monitor : monitors) {
        inside.push_back({Intersection(monitor.rect, window), monitor.primary});
    }
    const AMonitorLayout layout = PlanMonitorLayout(inside);
    // Fewer than two scenes gives one area over the whole window at its origin.
    if (layout.scenes.size() < 2) {
        return {ASceneArea{window.Width(), window.Height(), 0, 0}};
    }
    std::vector<ASceneArea> parts;
    for (const ASceneArea& scene : layout.scenes) {
        const AScreenRect onScreen = SceneOnScreen(layout, scene);
        parts.push_back(
            {scene.width, scene.height, onScreen.left - window.left, onScreen.top - window.top});
    }
    return parts;
}
