// ABallsScrSaver: the concrete saver. Owns the ball world, the four ball pictures and every
// ball's sprite; sets the scene up once the window exists, advances the world once per update
// tick and paints each frame. The host AScrSaver owns the window, its device context and the
// back buffer (which this class makes in Initialize).
//
// A full-screen run over several monitors shows a scene per monitor, or, with "Span" set, one
// scene across them all: one world walled in by the union of the monitors' rectangles, in the
// window's coordinates (the window covers the virtual screen), of which every monitor's back
// buffer shows its part. What no monitor shows is never drawn, and no ball goes there.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "host/ScrSaver_win.h"
#include "resources/ResourceIds.h" // the ball pictures' numbers
#include "scene/SceneBuilding.h"
#include "scene/SceneDrawing_win.h"
#include "settings/SettingsReaders.h"
#include "world/BallEnvironment.h"

// The scene of a further monitor in a full-screen run over several monitors: a world of its own,
// as large as the monitor, and its back buffer, drawn at the monitor's place in the window. In a
// run with one scene across the monitors it has no world: its buffer shows its part of the one.
struct AMonitorScene {
    ASceneArea area;
    std::unique_ptr<ABallEnvironment> environment; // null: the monitor's part of the one world
    HBITMAP backBuffer = nullptr;
    std::uint32_t* backBufferPixels = nullptr; // its memory
    std::unique_ptr<ASceneCanvas> canvas;      // goes before the back buffer
};

class ABallsScrSaver : public AScrSaver {
public:
    ABallsScrSaver(HINSTANCE instance, HWND parent, RunMode runMode);
    // Deletes every sprite, then the world, then the pictures; the base deletes the back buffer.
    ~ABallsScrSaver();

    int Initialize() override;
    int Update() override;
    int Draw() override;
    int Cleanup() override;
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Makes the back buffer and loads the four pictures.
    void CreateBitmaps();
    // Sizes, pictures and places every ball, gives the opening shot and the first wall times.
    void BuildScene();
    // The same for a world of the given size, seeded with sceneSeed(seedOffset) (0 for the
    // primary's scene), so that monitors of one size differ.
    void BuildSceneOf(ABallEnvironment& world, int sceneWidth, int sceneHeight,
                      unsigned seedOffset);
    // Full screen over several monitors: a scene for every monitor but the primary.
    void BuildOtherScenes();
    // Full screen with "Span": one scene over the region of every monitor, seeded with
    // sceneSeed(seedOffset), its sizes from the primary's height (BuildRegionScene), and a back
    // buffer for every monitor but the primary (whose buffer is backBuffer). The world and the
    // primary's back buffer must be new.
    void BuildSpanningScene(unsigned seedOffset);
    // After a display change during the run: a scene per monitor of the new layout. A monitor
    // that kept its place and size on the screen keeps its scene, balls and all; every other one
    // gets a new scene by the rules of the start; the scenes of monitors that went are dropped.
    // With one scene across the monitors, that scene is built anew over the new monitors (a
    // region of another shape leaves no sound place for the balls it had).
    void FitScenesToLayout();

    int ballCount = DEFAULT_NUMBER; // 1 to 50; Initialize sets it from the settings
    int speed = DEFAULT_SPEED;      // 1 to 20; Initialize sets it from the settings
    // One scene across all monitors: Initialize sets it from "Span" in a full-screen run.
    bool span = false;
    HBITMAP bluePicture = nullptr;
    HBITMAP orangePicture = nullptr;
    HBITMAP greenPicture = nullptr;
    HBITMAP redPicture = nullptr;
    std::unique_ptr<ABallEnvironment> environment;

    // The seed of a scene from its offset (0 for the primary's); the time plus the offset.
    std::function<unsigned(unsigned offset)> sceneSeed = SceneSeedFromTime;

    // Where the primary's scene (environment, backBuffer, width x height) lies in the window, how
    // it is drawn there, and the other monitors' scenes.
    ASceneArea primaryArea;
    std::unique_ptr<ASceneCanvas> canvas;
    // The memory of the back buffer that CreateBitmaps made (which backBuffer names until
    // someone puts another bitmap there).
    HBITMAP madeBackBuffer = nullptr;
    std::uint32_t* backBufferPixels = nullptr;
    std::vector<AMonitorScene> otherScenes;

    // The next frame of every scene is drawn whole.
    void RedrawAll();

private:
    HBITMAP PictureOfClass(int sizeClass) const;
    // A new scene of `area`'s size with its own back buffer and seed (canvas made by Draw).
    AMonitorScene MakeScene(const ASceneArea& area);
    static void DestroyScene(AMonitorScene& scene);
    // The scene built anew over the monitors of the layout as it is now, spanning them.
    void RebuildSpanningScene();
    // The point of the world at the top-left corner of a monitor's scene: with one scene across
    // the monitors, the monitor's place in the window less the region's origin; else (0, 0).
    int WorldX(const ASceneArea& area) const;
    int WorldY(const ASceneArea& area) const;

    // The layout the scenes were built for, its screen places telling which scene stays.
    AMonitorLayout scenesLayout;
    // With one scene across the monitors: the point of the window at the world's (0, 0).
    int spanOriginX = 0;
    int spanOriginY = 0;
    unsigned nextSeedOffset = 0; // so that no two scenes of one run share a seed
    bool drawing = false;        // inside Draw: a layout change waits until the frame is done
    bool refitPending = false;
};
