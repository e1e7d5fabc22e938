#include "scene/BallsScrSaver_win.h"

#include <algorithm>

#include "scene/SceneDrawing_win.h"
#include "scene/SceneBuilding.h"
#include "scene/SpriteSource.h"
#include "settings/SettingsStore_win.h"

namespace {

void DeleteSprites(const ABallEnvironment& world) {
    for (const ABall& ball : world.balls) {
        if (ball.sprite != nullptr) {
            DeleteObject(static_cast<HBITMAP>(ball.sprite));
        }
    }
}

} // namespace

ABallsScrSaver::ABallsScrSaver(HINSTANCE instance, HWND parent, RunMode runMode)
    : AScrSaver(instance, parent, runMode), environment(std::make_unique<ABallEnvironment>()) {}

ABallsScrSaver::~ABallsScrSaver() {
    canvas.reset();
    DeleteSprites(*environment);
    environment.reset();
    for (AMonitorScene& scene : otherScenes) {
        DestroyScene(scene);
    }
    for (HBITMAP picture : {bluePicture, orangePicture, greenPicture, redPicture}) {
        if (picture != nullptr) {
            DeleteObject(picture);
        }
    }
}

int ABallsScrSaver::Initialize() {
    ballCount = DEFAULT_NUMBER;
    speed = DEFAULT_SPEED;
    // "Number" and "Speed" with their checks, then "RndNum", which re-seeds the generator and
    // draws the count; a failed read keeps the defaults from there on.
    const BallSettings settings = LoadBallSettings(registryKey);
    ballCount = settings.number;
    speed = settings.speed;
    // One scene across the monitors in a full-screen run only: the preview and the test window
    // show the scene of their own window.
    span = settings.span && mode == rmFullScreen && !monitorLayout.IsEmpty();

    CreateBitmaps();
    if (span) {
        BuildSpanningScene(0);
        nextSeedOffset = 1;
        return 0;
    }
    SetSceneBox(*environment, width, height);
    BuildScene();
    BuildOtherScenes();
    return 0;
}

void ABallsScrSaver::CreateBitmaps() {
    backBuffer = MakeBackBuffer(hDC, width, height, backBufferPixels);
    madeBackBuffer = backBuffer;
    bluePicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(BLUE_PICTURE_ID));
    orangePicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(ORANGE_PICTURE_ID));
    greenPicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(GREEN_PICTURE_ID));
    redPicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(RED_PICTURE_ID));
}

HBITMAP ABallsScrSaver::PictureOfClass(int sizeClass) const {
    switch (PictureIdOfClass(sizeClass)) {
    case ORANGE_PICTURE_ID:
        return orangePicture;
    case GREEN_PICTURE_ID:
        return greenPicture;
    case BLUE_PICTURE_ID:
        return bluePicture;
    default:
        return redPicture;
    }
}

void ABallsScrSaver::BuildScene() {
    BuildSceneOf(*environment, width, height, 0);
}

void ABallsScrSaver::BuildOtherScenes() {
    const std::vector<ASceneArea> areas = SceneAreas();
    primaryArea = areas.front();
    scenesLayout = monitorLayout;
    nextSeedOffset = 1; // the primary's scene has 0
    for (size_t i = 1; i < areas.size(); ++i) {
        otherScenes.push_back(MakeScene(areas[i]));
    }
}

void ABallsScrSaver::BuildSpanningScene(unsigned seedOffset) {
    const std::vector<ASceneArea> areas = SceneAreas();
    primaryArea = areas.front();
    scenesLayout = monitorLayout;
    // The monitors in the window's coordinates: the window is their bounding box, so the world's
    // coordinates are the window's.
    std::vector<AScreenRect> rects;
    for (const ASceneArea& area : areas) {
        rects.push_back({area.x, area.y, area.x + area.width, area.y + area.height});
    }
    const ARegion region(rects);
    spanOriginX = static_cast<int>(region.OriginX());
    spanOriginY = static_cast<int>(region.OriginY());
    {
        ASpriteMaker maker(hDC); // its two memory contexts live for the set-up only
        BuildRegionScene(
            *environment, region, rects.front(), ballCount, sceneSeed(seedOffset),
            [this, &maker](int sizeClass, double diameter) -> ASpriteHandle {
                return maker.MakeSprite(PictureOfClass(sizeClass), diameter);
            },
            [](ASpriteHandle sprite) { DeleteObject(static_cast<HBITMAP>(sprite)); });
    }
    for (size_t i = 1; i < areas.size(); ++i) {
        AMonitorScene part;
        part.area = areas[i];
        part.backBuffer =
            MakeBackBuffer(hDC, part.area.width, part.area.height, part.backBufferPixels);
        otherScenes.push_back(std::move(part));
    }
}

void ABallsScrSaver::RebuildSpanningScene() {
    canvas.reset();
    for (AMonitorScene& other : otherScenes) {
        DestroyScene(other);
    }
    otherScenes.clear();
    DeleteSprites(*environment);
    environment = std::make_unique<ABallEnvironment>();
    // The primary's buffer at the primary's new size (UseMonitorLayout set width and height).
    if (backBuffer != nullptr) {
        DeleteObject(backBuffer);
    }
    backBuffer = MakeBackBuffer(hDC, width, height, backBufferPixels);
    madeBackBuffer = backBuffer;
    BuildSpanningScene(nextSeedOffset++);
}

int ABallsScrSaver::WorldX(const ASceneArea& area) const {
    return span ? area.x - spanOriginX : 0;
}

int ABallsScrSaver::WorldY(const ASceneArea& area) const {
    return span ? area.y - spanOriginY : 0;
}

AMonitorScene ABallsScrSaver::MakeScene(const ASceneArea& area) {
    AMonitorScene scene;
    scene.area = area;
    scene.backBuffer = MakeBackBuffer(hDC, area.width, area.height, scene.backBufferPixels);
    scene.environment = std::make_unique<ABallEnvironment>();
    SetSceneBox(*scene.environment, area.width, area.height);
    BuildSceneOf(*scene.environment, area.width, area.height, nextSeedOffset++);
    return scene;
}

void ABallsScrSaver::DestroyScene(AMonitorScene& scene) {
    scene.canvas.reset(); // before the back buffer it draws in
    if (scene.environment) {
        DeleteSprites(*scene.environment);
        scene.environment.reset();
    }
    if (scene.backBuffer != nullptr) {
        DeleteObject(scene.backBuffer);
        scene.backBuffer = nullptr;
        scene.backBufferPixels = nullptr;
    }
}

void ABallsScrSaver::FitScenesToLayout() {
    if (drawing) {
        refitPending = true; // the frame under way still draws the scenes it began with
        return;
    }
    refitPending = false;
    const AMonitorLayout layout = monitorLayout;
    // Nothing before the scenes are built (Initialize builds them on the layout as it is then;
    // only a full-screen run has a layout).
    if (layout.IsEmpty() || scenesLayout.IsEmpty() || layout == scenesLayout) {
        return;
    }
    if (span) {
        RebuildSpanningScene();
        return;
    }
    // Every scene as it stands, the primary's first, with its place on the screen.
    std::vector<AMonitorScene> old;
    AMonitorScene primary;
    primary.area = primaryArea;
    primary.environment = std::move(environment);
    primary.backBuffer = backBuffer;
    primary.backBufferPixels = backBuffer == madeBackBuffer ? backBufferPixels : nullptr;
    backBuffer = nullptr;
    canvas.reset();
    old.push_back(std::move(primary));
    for (AMonitorScene& other : otherScenes) {
        other.canvas.reset();
        old.push_back(std::move(other));
    }
    otherScenes.clear();

    std::vector<AMonitorScene> fitted;
    for (const ASceneArea& area : layout.scenes) {
        const AScreenRect place = SceneOnScreen(layout, area);
        auto kept = std::find_if(old.begin(), old.end(), [&](const AMonitorScene& scene) {
            return scene.environment && SceneOnScreen(scenesLayout, scene.area) == place;
        });
        if (kept != old.end()) {
            AMonitorScene scene = std::move(*kept);
            kept->backBuffer = nullptr; // moved on: not this entry's to delete
            scene.area = area;          // the same pixels, maybe at another place in the window
            fitted.push_back(std::move(scene));
        } else {
            fitted.push_back(MakeScene(area));
        }
    }
    for (AMonitorScene& gone : old) {
        DestroyScene(gone);
    }

    AMonitorScene& first = fitted.front();
    environment = std::move(first.environment);
    backBuffer = first.backBuffer;
    madeBackBuffer = first.backBuffer;
    backBufferPixels = first.backBufferPixels;
    primaryArea = first.area;
    for (size_t i = 1; i < fitted.size(); ++i) {
        otherScenes.push_back(std::move(fitted[i]));
    }
    scenesLayout = layout;
}

void ABallsScrSaver::BuildSceneOf(ABallEnvironment& world, int sceneWidth, int sceneHeight,
                                  unsigned seedOffset) {
    ASpriteMaker maker(hDC); // its two memory contexts live for the set-up only
    BuildBallScene(
        world, sceneWidth, sceneHeight, ballCount, sceneSeed(seedOffset),
        [this, &maker](int sizeClass, double diameter) -> ASpriteHandle {
            return maker.MakeSprite(PictureOfClass(sizeClass), diameter);
        },
        [](ASpriteHandle sprite) { DeleteObject(static_cast<HBITMAP>(sprite)); });
}

int ABallsScrSaver::Update() {
    const double dt = StepLength(speed);
    environment->Step(dt);
    for (AMonitorScene& scene : otherScenes) {
        if (scene.environment) {
            scene.environment->Step(dt);
        }
    }
    return 0;
}

int ABallsScrSaver::Draw() {
    drawing = true;
    // A canvas of its own for the back buffer as it is now: another buffer or size (a scene laid
    // out anew) starts with a whole frame.
    if (!canvas || !canvas->Draws(backBuffer, width, height, primaryArea.x, primaryArea.y,
                                  WorldX(primaryArea), WorldY(primaryArea))) {
        std::uint32_t* pixels = backBuffer == madeBackBuffer ? backBufferPixels : nullptr;
        canvas =
            std::make_unique<ASceneCanvas>(hDC, backBuffer, pixels, width, height, primaryArea.x,
                                           primaryArea.y, WorldX(primaryArea), WorldY(primaryArea));
    }
    canvas->Draw(hDC, environment->balls);
    for (AMonitorScene& scene : otherScenes) {
        if (!scene.canvas) {
            scene.canvas = std::make_unique<ASceneCanvas>(
                hDC, scene.backBuffer, scene.backBufferPixels, scene.area.width, scene.area.height,
                scene.area.x, scene.area.y, WorldX(scene.area), WorldY(scene.area));
        }
        // The last group of the scene before goes on alone, not in one box with this one's
        // first across the gap between the monitors.
        HandDrawingOn();
        // Every monitor from the same step of the one world: a ball across an edge is drawn
        // whole on both sides.
        scene.canvas->Draw(hDC, scene.environment ? scene.environment->balls : environment->balls);
    }
    drawing = false;
    if (refitPending) {
        FitScenesToLayout();
    }
    return 0;
}

void ABallsScrSaver::RedrawAll() {
    if (canvas) {
        canvas->RedrawAll();
    }
    for (const AMonitorScene& scene : otherScenes) {
        if (scene.canvas) {
            scene.canvas->RedrawAll();
        }
    }
}

int ABallsScrSaver::Cleanup() {
    return 0;
}

LRESULT ABallsScrSaver::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool wasPaused = Paused();
    const int layoutsBefore = layoutChanges;
    const LRESULT result = AScrSaver::WindowProc(hwnd, message, wParam, lParam);
    if (layoutChanges != layoutsBefore) {
        FitScenesToLayout();
    }
    // The window shows whatever the frames drew only as long as nothing else drew on it: after
    // a paint request (a window passed over it) or a time nobody saw it (display off, session
    // locked or away), the next frame is whole.
    if ((message == WM_PAINT && hwnd == hWnd) || (wasPaused && !Paused())) {
        RedrawAll();
    }
    return result;
}
