// Drawing only what changed, with real GDI under Wine: frame after frame, what an ASceneCanvas
// leaves on its target must be, pixel for pixel, what a full redraw (DrawFrame) leaves on another.
// The targets are DIB sections, so each frame is compared in memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/tests/DisplayStateNotice_win.h"
#include "resources/ResourceIds.h"
#include "scene/BallsScrSaver_win.h"
#include "scene/SceneBuilding.h"
#include "scene/SceneDrawing_win.h"
#include "scene/SceneLayout.h"
#include "scene/tests/DibTarget_win.h"
#include "scene/tests/SceneSaverTest_win.h"

namespace {

// Both ways of drawing a width x height scene: the canvas on one target, DrawFrame on another,
// each with a back buffer of its own.
class ATwoWayFrames {
public:
    ATwoWayFrames(HDC reference, int width, int height)
        : width(width), height(height), incremental(reference, width, height),
          full(reference, width, height),
          canvasBuffer(MakeBackBuffer(reference, width, height, canvasPixels)),
          fullBuffer(CreateCompatibleBitmap(reference, width, height)),
          canvas(reference, canvasBuffer, canvasPixels, width, height) {
        // A colour no frame has, so that a pixel the canvas never drew shows.
        incremental.Fill(RGB(255, 0, 255));
        full.Fill(RGB(255, 0, 255));
    }
    ~ATwoWayFrames() {
        DeleteObject(canvasBuffer);
        DeleteObject(fullBuffer);
    }
    std::string Frame(const std::vector<ABall>& balls) {
        canvas.Draw(incremental.dc, balls);
        DrawFrame(full.dc, fullBuffer, width, height, balls);
        return incremental.FirstDifference(full);
    }

    int width;
    int height;
    ADibTarget incremental;
    ADibTarget full;
    std::uint32_t* canvasPixels = nullptr;
    HBITMAP canvasBuffer;
    HBITMAP fullBuffer;
    ASceneCanvas canvas;
};

class IncrementalDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        reference = GetDC(nullptr);
        HINSTANCE self = GetModuleHandleA(nullptr);
        for (int id : {ORANGE_PICTURE_ID, GREEN_PICTURE_ID, BLUE_PICTURE_ID, RED_PICTURE_ID}) {
            pictures.push_back(LoadBitmapA(self, MAKEINTRESOURCEA(id)));
        }
    }
    void TearDown() override {
        for (HBITMAP b : sprites) {
            DeleteObject(b);
        }
        for (HBITMAP b : pictures) {
            DeleteObject(b);
        }
        ReleaseDC(nullptr, reference);
    }
    // A sprite of size class 1 (orange) to 4 (red) and the given diameter, owned by the test.
    ASpriteHandle Sprite(int sizeClass, double diameter) {
        ASpriteMaker maker(reference);
        HBITMAP sprite = maker.MakeSprite(pictures[sizeClass - 1], diameter);
        sprites.push_back(sprite);
        return sprite;
    }
    ABall Ball(double x, double y, double diameter, ASpriteHandle sprite) {
        ABall ball;
        ball.position = AVector(x, y, 0.0);
        ball.diameter = diameter;
        ball.radius = diameter / 2 - 1;
        ball.sprite = sprite;
        return ball;
    }

    HDC reference = nullptr;
    std::vector<HBITMAP> pictures;
    std::vector<HBITMAP> sprites;
};

TEST_F(IncrementalDrawing, EveryFrameOfTheFixturesEqualsAFullRedraw) {
    const ASpriteHandle big = Sprite(4, 61.3), mid = Sprite(3, 41.7), small = Sprite(1, 20.2);
    using Frames = std::vector<std::vector<ABall>>;
    const struct {
        const char* what;
        std::function<Frames()> frames;
    } cases[] = {
        {"a ball passes through a still, overlapping ball",
         [&] {
             Frames f;
             for (int i = 0; i < 30; ++i) {
                 f.push_back({Ball(80, 60, 61.3, big), Ball(20 + 4.5 * i, 62, 41.7, mid)});
             }
             return f;
         }},
        {"two balls swap places, and their order in the list",
         [&] {
             return Frames{{Ball(40, 40, 41.7, mid), Ball(120, 60, 61.3, big)},
                           {Ball(120, 60, 61.3, big), Ball(40, 40, 41.7, mid)},
                           {Ball(120, 60, 41.7, mid), Ball(40, 40, 61.3, big)},
                           {Ball(40, 40, 61.3, big), Ball(120, 60, 41.7, mid)}};
         }},
        {"a ball half outside the buffer, at every edge",
         [&] {
             return Frames{{Ball(5, 60, 61.3, big), Ball(155, 4, 41.7, mid)},
                           {Ball(-10, 60, 61.3, big), Ball(158, -8, 41.7, mid)},
                           {Ball(80, 115, 61.3, big), Ball(170, 110, 41.7, mid)},
                           {Ball(80, 130, 61.3, big), Ball(180, 125, 41.7, mid)},
                           {Ball(80, 60, 61.3, big), Ball(-50, -50, 41.7, mid)}};
         }},
        {"a ball without a sprite",
         [&] {
             Frames f;
             for (int i = 0; i < 10; ++i) {
                 f.push_back({Ball(60 + i, 50, 61.3, big), Ball(65 + 3 * i, 55, 41.7, nullptr),
                              Ball(70 - i, 60, 20.2, small)});
             }
             return f;
         }},
        {"moves of less than a pixel",
         [&] {
             Frames f;
             for (int i = 0; i < 20; ++i) {
                 f.push_back({Ball(60.3 + 0.17 * i, 50.9 - 0.05 * i, 20.2, small),
                              Ball(66, 55, 41.7, mid)});
             }
             return f;
         }},
        {"a ball that stops while another goes on over it",
         [&] {
             Frames f;
             for (int i = 0; i < 20; ++i) {
                 const double stopped = i < 8 ? 40 + 3 * i : 40 + 3 * 8;
                 f.push_back({Ball(stopped, 60, 61.3, big), Ball(30 + 5 * i, 65, 41.7, mid),
                              Ball(150, 40 + i, 20.2, small)});
             }
             return f;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ATwoWayFrames drawing(reference, 200, 140);
        const Frames frames = c.frames();
        for (size_t f = 0; f < frames.size(); ++f) {
            ASSERT_EQ(drawing.Frame(frames[f]), "") << "frame " << f;
        }
    }
}

TEST_F(IncrementalDrawing, FiftyBallSceneAtFullHdEveryFrameEqualsAFullRedraw) {
    constexpr int WIDTH = 1920, HEIGHT = 1080, FRAMES = 2000;
    ABallEnvironment world;
    SetSceneBox(world, WIDTH, HEIGHT);
    BuildBallScene(
        world, WIDTH, HEIGHT, 50, 2024,
        [this](int sizeClass, double diameter) { return Sprite(sizeClass, diameter); },
        [](ASpriteHandle) {});
    ASSERT_EQ(world.balls.size(), 50u);
    ATwoWayFrames drawing(reference, WIDTH, HEIGHT);
    long long redrawn = 0;
    for (int f = 0; f < FRAMES; ++f) {
        ASSERT_EQ(drawing.Frame(world.balls), "") << "frame " << f;
        for (const AScreenRect& area : drawing.canvas.LastFrame().Areas()) {
            redrawn += Area(area);
        }
        world.Step(StepLength(7));
    }
    EXPECT_LT(redrawn, static_cast<long long>(WIDTH) * HEIGHT * FRAMES / 5)
        << "most of each frame was left alone";
}

// A world shown in parts, each a canvas of its own with a buffer of the part's size (the monitors
// of one scene across several): frame after frame, the parts together show exactly what a full
// redraw of the whole world shows there, balls across the edges and squares at fractions of a
// pixel included, and nothing where no part is.
TEST_F(IncrementalDrawing, PartsOfOneWorldTogetherEqualAFullRedrawOfIt) {
    constexpr int WIDTH = 200, HEIGHT = 140;
    const ASpriteHandle big = Sprite(4, 61.3), mid = Sprite(3, 41.7), small = Sprite(1, 20.2);
    const struct {
        const char* what;
        std::vector<AScreenRect> parts; // in the world's coordinates
    } layouts[] = {
        {"side by side, the right one shorter", {{0, 0, 110, 140}, {110, 0, 200, 97}}},
        {"an L: the top-right corner is no part", {{0, 0, 120, 80}, {0, 80, 200, 140}}},
        {"three, none at the world's origin",
         {{0, 30, 70, 140}, {70, 0, 150, 110}, {150, 45, 200, 125}}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        ADibTarget shown(reference, WIDTH, HEIGHT);
        shown.Fill(RGB(255, 0, 255));
        std::vector<std::uint32_t*> memory(layout.parts.size(), nullptr);
        std::vector<HBITMAP> buffers;
        std::vector<std::unique_ptr<ASceneCanvas>> canvases;
        for (size_t i = 0; i < layout.parts.size(); ++i) {
            const AScreenRect& p = layout.parts[i];
            buffers.push_back(MakeBackBuffer(reference, p.Width(), p.Height(), memory[i]));
            canvases.push_back(std::make_unique<ASceneCanvas>(reference, buffers[i], memory[i],
                                                              p.Width(), p.Height(), p.left, p.top,
                                                              p.left, p.top));
        }
        ATwoWayFrames whole(reference, WIDTH, HEIGHT);
        for (int i = 0; i < 60; ++i) {
            // Across every edge of the layouts, at positions of every fraction, one ball leaving
            // the world's box at the end.
            const std::vector<ABall> balls = {
                Ball(30.37 + 2.91 * i, 60.61 + 0.53 * i, 41.7, mid),
                Ball(112.2 - 0.77 * i, 20.13 + 1.93 * i, 61.3, big),
                Ball(140.55 + 1.17 * i, 100.9 - 1.61 * i, 20.2, small)};
            for (size_t c = 0; c < canvases.size(); ++c) {
                canvases[c]->Draw(shown.dc, balls);
            }
            ASSERT_EQ(whole.Frame(balls), "") << "frame " << i;
            for (int y = 0; y < HEIGHT; ++y) {
                for (int x = 0; x < WIDTH; ++x) {
                    bool inPart = false;
                    for (const AScreenRect& p : layout.parts) {
                        inPart = inPart || p.Contains(x, y);
                    }
                    const std::uint32_t expected = inPart ? whole.full.At(x, y) : 0xFF00FFu;
                    ASSERT_EQ(shown.At(x, y), expected)
                        << "frame " << i << ", pixel " << x << "," << y
                        << (inPart ? "" : ", where no part is");
                }
            }
        }
        canvases.clear();
        for (HBITMAP b : buffers) {
            DeleteObject(b);
        }
    }
}

// After the first frame, a frame touches the window only where something changed.
using ChangedAreaOnly = SceneSaverTest;

TEST_F(ChangedAreaOnly, AFrameTouchesOnlyTheChangedAreaOfTheWindow) {
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 21}}));
    ABallsScrSaver& s = Start(rmTestWindow);
    s.Draw(); // the first frame, whole
    RECT client{};
    GetClientRect(s.hWnd, &client);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255)); // no ball has it
    FillRect(s.hDC, &client, magenta);
    DeleteObject(magenta);
    for (int i = 0; i < 3; ++i) {
        s.Update();
    }
    s.Draw();
    GdiFlush();
    ADibTarget after(s.hDC, client.right, client.bottom);
    BitBlt(after.dc, 0, 0, client.right, client.bottom, s.hDC, 0, 0, SRCCOPY);
    const std::vector<AScreenRect>& areas = s.canvas->LastFrame().Areas();
    ASSERT_FALSE(areas.empty()) << "the balls moved";
    long long touched = 0, inAreas = 0;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            bool inArea = false;
            for (const AScreenRect& a : areas) {
                inArea = inArea || a.Contains(x, y);
            }
            const bool isTouched = after.At(x, y) != 0xFF00FFu;
            ASSERT_EQ(isTouched, inArea) << x << "," << y;
            touched += isTouched ? 1 : 0;
            inAreas += inArea ? 1 : 0;
        }
    }
    EXPECT_EQ(touched, inAreas);
    EXPECT_LT(touched, static_cast<long long>(client.right) * client.bottom / 2);
}

// A paint request (a window passed over the saver) and the display coming back make the next
// frame whole; a frame after that again draws only what changed.
TEST_F(ChangedAreaOnly, PaintAndDisplayOnMakeTheNextFrameWhole) {
    ABallsScrSaver& s = Start(rmTestWindow);
    s.Draw();
    EXPECT_TRUE(s.canvas->LastFrame().Whole()) << "the first frame";
    s.Update();
    s.Draw();
    EXPECT_FALSE(s.canvas->LastFrame().Whole());

    // What a window passing over leaves on a saver's window where the platform keeps no copy of
    // it, then the paint request that follows.
    RECT client{};
    GetClientRect(s.hWnd, &client);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(s.hDC, &client, magenta);
    DeleteObject(magenta);
    InvalidateRect(s.hWnd, nullptr, FALSE);
    UpdateWindow(s.hWnd); // WM_PAINT
    s.Update();
    s.Draw();
    EXPECT_TRUE(s.canvas->LastFrame().Whole()) << "after WM_PAINT";
    GdiFlush();
    ADibTarget shown(s.hDC, client.right, client.bottom);
    BitBlt(shown.dc, 0, 0, client.right, client.bottom, s.hDC, 0, 0, SRCCOPY);
    long left = 0;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            left += shown.At(x, y) == 0xFF00FFu ? 1 : 0;
        }
    }
    EXPECT_EQ(left, 0) << "pixels of the passing window left after the next frame";

    s.sessionWatch.displayOff = true;
    SendDisplayState(s.hWnd, *s.sessionWatch.displaySetting, 1);
    EXPECT_FALSE(s.sessionWatch.displayOff);
    s.Update();
    s.Draw();
    EXPECT_TRUE(s.canvas->LastFrame().Whole()) << "after the display came back";
    s.Update();
    s.Draw();
    EXPECT_FALSE(s.canvas->LastFrame().Whole());
}

} // namespace
