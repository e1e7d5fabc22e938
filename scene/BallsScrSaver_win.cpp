#include "scene/BallsScrSaver_win.h"

#include <cstdlib>
#include <ctime>

#include "scene/SceneDrawing_win.h"
#include "scene/SceneLayout.h"
#include "settings/SettingsStore_win.h"

namespace {

// The standard library's generator, seeded with the time in whole seconds.
void SeedWithTime() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

int StandardRandom() {
    return std::rand();
}

} // namespace

ABallsScrSaver::ABallsScrSaver(HINSTANCE instance, HWND parent, RunMode runMode)
    : AScrSaver(instance, parent, runMode), environment(std::make_unique<ABallEnvironment>()) {}

ABallsScrSaver::~ABallsScrSaver() {
    for (const ABall& ball : environment->balls) {
        if (ball.sprite != nullptr) {
            DeleteObject(static_cast<HBITMAP>(ball.sprite));
        }
    }
    environment.reset();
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

    CreateBitmaps();
    // Assignment writes x, y and z; the box's w stays 0.
    environment->boxMin = AVector(0.0, 0.0, 0.0);
    environment->boxMax = AVector(width, height, 0.0);
    BuildScene();
    return 0;
}

void ABallsScrSaver::CreateBitmaps() {
    backBuffer = CreateCompatibleBitmap(hDC, width, height);
    bluePicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(BLUE_PICTURE_ID));
    orangePicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(ORANGE_PICTURE_ID));
    greenPicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(GREEN_PICTURE_ID));
    redPicture = LoadBitmapA(hInstance, MAKEINTRESOURCEA(RED_PICTURE_ID));
}

HBITMAP ABallsScrSaver::PictureOfClass(int sizeClass) const {
    switch (sizeClass) {
    case 1:
        return orangePicture;
    case 2:
        return greenPicture;
    case 3:
        return bluePicture;
    default:
        return redPicture;
    }
}

void ABallsScrSaver::BuildScene() {
    SeedWithTime();
    ABall ball; // the working ball, reused for every ball
    ASceneLayout layout(width, height, ballCount, StandardRandom);
    {
        ASpriteMaker maker(hDC);
        for (int i = 0; i < ballCount; ++i) {
            const ASizeClass& sizeClass = layout.SizeBall(i, ball);
            HBITMAP sprite = maker.MakeSprite(PictureOfClass(sizeClass.number), ball.diameter);
            ball.sprite = sprite;
            if (layout.PlaceBall(ball)) {
                environment->AddBall(ball);
            } else if (sprite != nullptr) {
                // No room for this ball anywhere inside: it is left out.
                DeleteObject(sprite);
            }
        }
        SeedWithTime();
        GiveOpeningShot(environment->balls, height, StandardRandom);
        environment->ComputeAllWallTimes();
    } // the two memory contexts go here
}

double ABallsScrSaver::StepLength(int speed) {
    return speed * 0.05 * 1.2 + 0.3;
}

int ABallsScrSaver::Update() {
    environment->Step(StepLength(speed));
    return 0;
}

int ABallsScrSaver::Draw() {
    DrawFrame(hDC, backBuffer, width, height, environment->balls);
    return 0;
}

int ABallsScrSaver::Cleanup() {
    return 0;
}

LRESULT ABallsScrSaver::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return AScrSaver::WindowProc(hwnd, message, wParam, lParam);
}
