// The scene's drawing with real GDI under Wine: the compiled pictures, the sprites stretched from
// them, and frames read back from the back buffer and from a window on the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scene/BallsScrSaver_win.h"
#include "scene/SceneDrawing_win.h"
#include "scene/SceneLayout.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

using APixels = std::vector<std::uint32_t>; // 0x00RRGGBB, top row first

std::uint32_t Rgb(int r, int g, int b) {
    return (r << 16) | (g << 8) | b;
}
int Red(std::uint32_t p) {
    return (p >> 16) & 0xFF;
}
int Green(std::uint32_t p) {
    return (p >> 8) & 0xFF;
}
int Blue(std::uint32_t p) {
    return p & 0xFF;
}

// Reads a bitmap (not selected into any context) as 32-bit pixels.
APixels ReadBitmap(HDC reference, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    APixels pixels(static_cast<size_t>(width) * height);
    GetDIBits(reference, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    for (auto& p : pixels) {
        p &= 0xFFFFFF;
    }
    return pixels;
}

// A plain visible window of the test's own at the screen's top-left corner, with its own DC.
class ATestWindow {
public:
    ATestWindow() {
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SceneDrawingTestWindow";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "scene test", WS_POPUP | WS_VISIBLE,
                               0, 0, WIDTH, HEIGHT, nullptr, nullptr, wc.hInstance, nullptr);
        hdc = GetDC(hwnd);
        Pump();
    }
    ~ATestWindow() {
        ReleaseDC(hwnd, hdc);
        DestroyWindow(hwnd);
    }
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    }
    // Whether the screen shows `pixels` in the client area, once Wine has handed the window's
    // drawing to the X server (which it does as it processes messages), within three seconds.
    bool ScreenShows(const APixels& pixels) const {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 3000; Sleep(10)) {
            Pump();
            if (ReadScreen() == pixels) {
                return true;
            }
        }
        return false;
    }
    // The window's client area as it is on the screen.
    APixels ReadScreen() const {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP copy = CreateCompatibleBitmap(screen, WIDTH, HEIGHT);
        HGDIOBJ old = SelectObject(memory, copy);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        BitBlt(memory, 0, 0, WIDTH, HEIGHT, screen, origin.x, origin.y, SRCCOPY);
        SelectObject(memory, old);
        APixels pixels = ReadBitmap(screen, copy, WIDTH, HEIGHT);
        DeleteObject(copy);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return pixels;
    }
    HWND hwnd;
    HDC hdc;
};

class SceneDrawing : public ::testing::Test {
protected:
    // One window for the whole suite: making a window is the slow part under Wine.
    static void SetUpTestSuite() { sharedWindow = new ATestWindow(); }
    static void TearDownTestSuite() {
        delete sharedWindow;
        sharedWindow = nullptr;
    }

    void SetUp() override {
        HINSTANCE self = GetModuleHandleA(nullptr);
        for (int id : {ORANGE_PICTURE_ID, BLUE_PICTURE_ID, GREEN_PICTURE_ID, RED_PICTURE_ID}) {
            pictures.push_back(LoadBitmapA(self, MAKEINTRESOURCEA(id)));
        }
        backBuffer = CreateCompatibleBitmap(window.hdc, WIDTH, HEIGHT);
    }
    void TearDown() override {
        for (HBITMAP b : sprites) {
            DeleteObject(b);
        }
        for (HBITMAP b : pictures) {
            DeleteObject(b);
        }
        DeleteObject(backBuffer);
    }

    // A ball of the given radius at (x, y) with a sprite of the picture (0 orange .. 3 red).
    ABall MakeBall(double x, double y, double radius, int picture) {
        ABall ball;
        ball.radius = radius;
        ball.diameter = BallDiameter(radius);
        ball.position = AVector(x, y, 0.0);
        ASpriteMaker maker(window.hdc);
        HBITMAP sprite = maker.MakeSprite(pictures[picture], ball.diameter);
        sprites.push_back(sprite);
        ball.sprite = sprite;
        return ball;
    }

    APixels Frame(const std::vector<ABall>& balls) {
        DrawFrame(window.hdc, backBuffer, WIDTH, HEIGHT, balls);
        return ReadBitmap(window.hdc, backBuffer, WIDTH, HEIGHT);
    }

    static bool InSquare(int x, int y, const ABall& b) {
        const int left = static_cast<int>(b.position.x - b.diameter * 0.5);
        const int top = static_cast<int>(b.position.y - b.diameter * 0.5);
        const int side = static_cast<int>(b.diameter);
        return x >= left && x < left + side && y >= top && y < top + side;
    }

    static ATestWindow* sharedWindow;
    ATestWindow& window = *sharedWindow;
    std::vector<HBITMAP> pictures;
    std::vector<HBITMAP> sprites;
    HBITMAP backBuffer = nullptr;
};

ATestWindow* SceneDrawing::sharedWindow = nullptr;

TEST_F(SceneDrawing, PicturesLoadWithTheirReferenceColours) {
    const std::uint32_t centres[4] = {Rgb(205, 116, 29), Rgb(22, 108, 205), Rgb(87, 149, 69),
                                      Rgb(206, 42, 29)};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pictures[i], nullptr) << "picture " << i;
        BITMAP info{};
        GetObjectA(pictures[i], sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, 342);
        EXPECT_EQ(info.bmHeight, 342);
        const APixels p = ReadBitmap(window.hdc, pictures[i], 342, 342);
        EXPECT_EQ(p[171 * 342 + 171], centres[i]) << "picture " << i;
        EXPECT_EQ(p[0], 0u);
        EXPECT_EQ(p[341 * 342 + 341], 0u);
    }
}

TEST_F(SceneDrawing, SpriteIsTheHalftonedPictureWithBlackCorners) {
    const ABall ball = MakeBall(100, 100, 40.0, 0); // orange, 82 x 82
    BITMAP info{};
    GetObjectA(static_cast<HBITMAP>(ball.sprite), sizeof(info), &info);
    ASSERT_EQ(info.bmWidth, 82);
    ASSERT_EQ(info.bmHeight, 82);
    const APixels p = ReadBitmap(window.hdc, static_cast<HBITMAP>(ball.sprite), 82, 82);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{81, 0}, std::pair{0, 81}, std::pair{81, 81},
                        std::pair{81, 40}, std::pair{40, 81}}) {
        EXPECT_EQ(p[y * 82 + x], 0u) << x << ", " << y;
    }
    // The picture's centre (171, 171) maps to (169 / 346) of the sprite's side.
    const std::uint32_t c = p[40 * 82 + 40];
    EXPECT_NEAR(Red(c), 205, 12);
    EXPECT_NEAR(Green(c), 116, 12);
    EXPECT_NEAR(Blue(c), 29, 12);
}

// A bitmap that cannot be made: far too large for the platform (beyond its largest side, and
// beyond any memory). MakeSprite gives null and stays usable for the next sprite.
TEST_F(SceneDrawing, MakeSpriteGivesNullWhenTheBitmapCannotBeMade) {
    ASpriteMaker maker(window.hdc);
    for (double diameter : {1e9, 5e7}) {
        EXPECT_EQ(maker.MakeSprite(pictures[0], diameter), nullptr) << diameter;
    }
    HBITMAP sprite = maker.MakeSprite(pictures[0], 82.0);
    ASSERT_NE(sprite, nullptr);
    sprites.push_back(sprite);
    BITMAP info{};
    GetObjectA(sprite, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 82);
    const APixels p = ReadBitmap(window.hdc, sprite, 82, 82);
    EXPECT_NEAR(Red(p[40 * 82 + 40]), 205, 12); // the orange picture, as ever
}

// A ball whose sprite could not be made (null) is skipped: the frame is the frame without it,
// wherever it stands in the list. Drawn regardless, it would show whatever sprite was drawn
// before it.
TEST_F(SceneDrawing, BallWithoutASpriteIsLeftOutOfTheFrame) {
    const ABall a = MakeBall(80, 80, 30.0, 0);
    const ABall c = MakeBall(240, 160, 35.0, 3);
    ABall none = MakeBall(200, 60, 30.0, 1);
    none.sprite = nullptr; // as MakeSprite leaves it when the bitmap cannot be made
    const APixels without = Frame({a, c});
    EXPECT_TRUE(Frame({none, a, c}) == without) << "first";
    EXPECT_TRUE(Frame({a, none, c}) == without) << "between";
    EXPECT_TRUE(Frame({a, c, none}) == without) << "last";
    EXPECT_TRUE(Frame({none}) == Frame({})) << "alone";
}

TEST_F(SceneDrawing, FrameIsBlackWhereNoBallIsAndTheWindowShowsTheBuffer) {
    const ABall ball = MakeBall(150.4, 90.7, 30.0, 1);
    const APixels frame = Frame({ball});
    int lit = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            if (!InSquare(x, y, ball)) {
                ASSERT_EQ(frame[y * WIDTH + x], 0u) << x << ", " << y;
            } else if (frame[y * WIDTH + x] != 0) {
                ++lit;
            }
        }
    }
    EXPECT_GT(lit, 2000); // about π · 30²
    EXPECT_TRUE(window.ScreenShows(frame)) << "the window shows the finished frame";
}

TEST_F(SceneDrawing, SpriteCornersLeaveANeighbourUntouched) {
    // Diagonal neighbours: the squares overlap, the discs do not.
    const ABall a = MakeBall(80, 80, 30.0, 0);
    const ABall b = MakeBall(80 + 1.6 * 30, 80 + 1.6 * 30, 30.0, 3);
    const APixels fa = Frame({a});
    const APixels fb = Frame({b});
    const APixels both = Frame({a, b});
    int shared = 0;
    for (size_t i = 0; i < both.size(); ++i) {
        const int x = static_cast<int>(i % WIDTH), y = static_cast<int>(i / WIDTH);
        if (InSquare(x, y, a) && InSquare(x, y, b)) {
            ++shared;
        }
        ASSERT_FALSE(fa[i] != 0 && fb[i] != 0) << "the discs touch at " << x << ", " << y;
        ASSERT_EQ(both[i], fa[i] | fb[i]) << x << ", " << y;
    }
    EXPECT_GT(shared, 50);
}

TEST_F(SceneDrawing, OverlappingDiscsShowTheExclusiveOrOfBothColours) {
    const ABall a = MakeBall(120, 110, 40.0, 1);
    const ABall b = MakeBall(150, 120, 35.0, 3);
    const APixels fa = Frame({a});
    const APixels fb = Frame({b});
    const APixels both = Frame({a, b});
    int overlap = 0;
    for (size_t i = 0; i < both.size(); ++i) {
        ASSERT_EQ(both[i], fa[i] ^ fb[i]) << "pixel " << i % WIDTH << ", " << i / WIDTH;
        if (fa[i] != 0 && fb[i] != 0) {
            ++overlap;
        }
    }
    EXPECT_GT(overlap, 1000);
}

TEST_F(SceneDrawing, SameWorldGivesTheSameFrameInAnyOrder) {
    std::vector<ABall> balls;
    unsigned state = 5;
    const ARandomSource random = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    ASceneLayout layout(WIDTH, HEIGHT, 21, random);
    ABall ball;
    for (int i = 0; i < 21; ++i) {
        const int sizeClass = layout.SizeBall(i, ball).number;
        ASSERT_TRUE(layout.PlaceBall(ball));
        // Nudge balls together so that some squares and discs overlap.
        balls.push_back(MakeBall(ball.position.x * 0.9 + 12, ball.position.y * 0.9 + 10,
                                 ball.radius, sizeClass - 1));
    }
    const APixels first = Frame(balls);
    const APixels again = Frame(balls);
    std::reverse(balls.begin(), balls.end());
    const APixels reversed = Frame(balls);
    std::rotate(balls.begin(), balls.begin() + 7, balls.end());
    const APixels rotated = Frame(balls);
    EXPECT_TRUE(first == again);
    EXPECT_TRUE(first == reversed);
    EXPECT_TRUE(first == rotated);
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](auto p) { return p != 0; }), 5000);
}

TEST_F(SceneDrawing, LeftEdgeAtMinusNineTenthsIsDrawnFromColumnZero) {
    ABall ball = MakeBall(0, 100, 30.0, 2); // green, diameter 62
    const double half = ball.diameter * 0.5;
    ball.position.x = half + 0.0;
    const APixels atZero = Frame({ball});
    ball.position.x = half - 0.9;
    const APixels atMinusNineTenths = Frame({ball});
    ball.position.x = half - 1.0;
    const APixels atMinusOne = Frame({ball});
    EXPECT_TRUE(atMinusNineTenths == atZero);
    EXPECT_FALSE(atMinusOne == atZero);
    // One column further left: the frame is the column-0 frame shifted by one pixel.
    for (int y = 60; y < 140; ++y) {
        for (int x = 0; x + 1 < 62; ++x) {
            ASSERT_EQ(atMinusOne[y * WIDTH + x], atZero[y * WIDTH + x + 1]) << x << ", " << y;
        }
    }
}

TEST_F(SceneDrawing, MovingBallsLeaveNoTrails) {
    ABall a = MakeBall(60, 60, 25.0, 0);
    ABall b = MakeBall(200, 150, 35.0, 3);
    Frame({a, b});
    a.position = AVector(250, 70, 0);
    b.position = AVector(90, 160, 0);
    const APixels moved = Frame({a, b});
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            if (!InSquare(x, y, a) && !InSquare(x, y, b)) {
                ASSERT_EQ(moved[y * WIDTH + x], 0u) << x << ", " << y;
            }
        }
    }
    EXPECT_TRUE(window.ScreenShows(moved));
}

// The groups of changed areas are handed on to the screen only under Wine, which these tests run
// on: its ntdll must be recognised and the call that hands them on found, or every frame would
// reach the X server as one box.
TEST(HandingOn, WineIsRecognisedByItsNtdllAndTheCallIsFound) {
    EXPECT_TRUE(RunningUnderWine());
    EXPECT_TRUE(HandsDrawingOn());
}

} // namespace
