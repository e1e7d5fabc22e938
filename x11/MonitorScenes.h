// The scenes of one window: one APixelScene for each monitor's part of the window (a root window
// over two monitors shows two scenes, as the Windows saver does), or one over the whole window.
// Each scene has its own balls in a world box of its part's size, drawn into its part of one frame
// of the window's size; what no part covers stays black. Spanning (--span), the parts share one
// world instead, walled in by their union: each part draws its own piece of it, clipped at its
// monitor's edges, so a ball passes from one monitor to the next where they meet. Portable: the
// parts come in as plain rectangles, and each front end shows the areas that Draw names.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/MonitorLayout.h"
#include "linux/PixelScene.h"

// The seed of the scene at `offset` in the list (0 for the first), as ProcessSceneSeed gives it.
using ASceneSeeds = std::function<unsigned(unsigned offset)>;

class AMonitorScenes {
public:
    // ballCount 1 to 50 in every scene (in all of them when spanning), speed 1 to 20; the pictures
    // must outlive the scenes.
    AMonitorScenes(int ballCount, int speed, APictureLookup pictures, bool span = false);

    // Lays out one scene per part of a width x height window (parts outside it are clipped away,
    // parts left empty are dropped; no part at all gives one scene over the whole window), the
    // scene of part i seeded with seeds(i); spanning, one world over two or more parts, seeded
    // with seeds(0), its ball sizes from the first part (the primary monitor's). The frame is drawn
    // in `memory` when it is given (rows `stride` pixels apart, all black), else in memory of its
    // own. The next Draw shows the whole frame.
    void Layout(int width, int height, const std::vector<ASceneArea>& parts,
                const ASceneSeeds& seeds, std::uint32_t* memory = nullptr, int stride = 0);

    void Update();
    // Redraws what changed in every scene and returns the window's areas to show: those, or the
    // whole window after Layout or ShowWhole.
    const std::vector<AScreenRect>& Draw();
    void ShowWhole() { showWhole = true; }

    const APixelFrame& Frame() const { return frame; }
    int SceneCount() const { return static_cast<int>(scenes.size()); }
    APixelScene& Scene(int i) { return *scenes[static_cast<size_t>(i)].scene; }
    // The world the parts share; null unless spanning two or more parts.
    ASpanWorld* SpanWorld() { return spanWorld.get(); }
    const ASceneArea& AreaOf(int i) const { return scenes[static_cast<size_t>(i)].area; }

private:
    struct APart {
        ASceneArea area;
        std::unique_ptr<APixelScene> scene;
    };

    int ballCount;
    int speed;
    APictureLookup pictures;
    bool span;
    std::unique_ptr<ASpanWorld> spanWorld; // while spanning two or more parts
    APixelFrame frame;
    std::vector<APart> scenes;
    std::vector<AScreenRect> areas;
    bool showWhole = false;
};
