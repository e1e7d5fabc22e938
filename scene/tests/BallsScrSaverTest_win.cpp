// ABallsScrSaver on the real host under Wine: set-up from the settings key, ownership of every
// bitmap, the step length per speed, and frames drawn into the saver's own window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/tests/DisplayStateNotice_win.h"
#include "scene/BallsScrSaver_win.h"
#include "scene/SceneLayout.h"
#include "scene/tests/SceneSaverTest_win.h"

namespace {

bool IsGdiObject(HGDIOBJ h) {
    return h != nullptr && GetObjectType(h) != 0;
}

using BallsScrSaverTest = SceneSaverTest;

TEST_F(BallsScrSaverTest, ConstructionMakesAnEmptyWorldAndNoPictures) {
    ABallsScrSaver s(GetModuleHandleA(nullptr), nullptr, rmTestWindow);
    ASSERT_NE(s.environment, nullptr);
    EXPECT_TRUE(s.environment->balls.empty());
    EXPECT_EQ(s.bluePicture, nullptr);
    EXPECT_EQ(s.orangePicture, nullptr);
    EXPECT_EQ(s.greenPicture, nullptr);
    EXPECT_EQ(s.redPicture, nullptr);
    EXPECT_EQ(s.backBuffer, nullptr);
}

TEST_F(BallsScrSaverTest, DefaultSetUpPlacesTwentyOneBallsWithOnlyTheFirstMoving) {
    ABallsScrSaver& s = Start();
    EXPECT_EQ(s.ballCount, 21);
    EXPECT_EQ(s.speed, 7);
    ASSERT_EQ(s.environment->balls.size(), 21u);
    EXPECT_EQ(s.environment->boxMin.x, 0.0);
    EXPECT_EQ(s.environment->boxMin.y, 0.0);
    EXPECT_EQ(s.environment->boxMax.x, static_cast<double>(s.width));
    EXPECT_EQ(s.environment->boxMax.y, static_cast<double>(s.height));
    EXPECT_EQ(s.environment->boxMax.z, 0.0);
    for (HBITMAP p : {s.bluePicture, s.orangePicture, s.greenPicture, s.redPicture}) {
        EXPECT_TRUE(IsGdiObject(p));
    }
    BITMAP buffer{};
    ASSERT_TRUE(GetObjectA(s.backBuffer, sizeof(buffer), &buffer));
    EXPECT_EQ(buffer.bmWidth, s.width);
    EXPECT_EQ(buffer.bmHeight, s.height);

    const auto& balls = s.environment->balls;
    const ABall& first = balls.front();
    EXPECT_NEAR(first.position.x, s.width * 0.5 + 1.0, 0.01);
    EXPECT_NEAR(first.position.y, s.height * 0.5, 0.01);
    EXPECT_NEAR(std::hypot(first.velocity.x, first.velocity.y), s.height * 7.0 / 384.0, 1e-9);
    EXPECT_LT(first.nextWallTime, NO_COLLISION) << "wall times are computed";
    for (size_t i = 0; i < balls.size(); ++i) {
        const ABall& b = balls[i];
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_EQ(b.velocity.x, 0.0);
            EXPECT_EQ(b.velocity.y, 0.0);
        }
        EXPECT_EQ(b.diameter, 2 * b.radius + 2);
        EXPECT_DOUBLE_EQ(b.mass, b.radius * b.radius * b.radius * 4.1887902047863905);
        EXPECT_GT(b.position.x - b.diameter / 2, 0.0);
        EXPECT_LT(b.position.x + b.diameter / 2, s.width);
        EXPECT_GT(b.position.y - b.diameter / 2, 0.0);
        EXPECT_LT(b.position.y + b.diameter / 2, s.height);
        BITMAP sprite{};
        ASSERT_TRUE(GetObjectA(static_cast<HBITMAP>(b.sprite), sizeof(sprite), &sprite));
        EXPECT_EQ(sprite.bmWidth, static_cast<int>(b.diameter));
        EXPECT_EQ(sprite.bmHeight, static_cast<int>(b.diameter));
    }
    // Smallest first: the orange balls innermost, the red ones outermost.
    EXPECT_LT(balls.front().radius, balls.back().radius);
}

// No sprite bitmap can be made for a drawing area of a billion pixels a side: every MakeSprite
// gives null. The set-up still makes, places and shoots every ball and computes its wall times;
// Update moves the world and Draw paints frames without the balls.
TEST_F(BallsScrSaverTest, SetUpAndFramesGoOnWhenNoSpriteCanBeMade) {
    ABallsScrSaver& s = Start(); // a real window and device context, 21 balls with sprites
    const int width = s.width;
    const int height = s.height;
    ABallsScrSaver huge(GetModuleHandleA(nullptr), nullptr, rmTestWindow);
    huge.hDC = s.hDC;
    huge.width = 1000000000;
    huge.height = 1000000000;
    huge.environment->boxMax = AVector(huge.width, huge.height, 0.0);
    huge.BuildScene();

    const auto& balls = huge.environment->balls;
    ASSERT_EQ(balls.size(), 21u);
    for (size_t i = 0; i < balls.size(); ++i) {
        const ABall& b = balls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.sprite, nullptr);
        EXPECT_GT(b.position.x - b.diameter / 2, 0.0);
        EXPECT_LT(b.position.x + b.diameter / 2, huge.width);
        EXPECT_GT(b.position.y - b.diameter / 2, 0.0);
        EXPECT_LT(b.position.y + b.diameter / 2, huge.height);
    }
    EXPECT_NEAR(std::hypot(balls.front().velocity.x, balls.front().velocity.y),
                huge.height * 7.0 / 384.0, 1e-3);
    EXPECT_LT(balls.front().nextWallTime, NO_COLLISION) << "wall times are computed";

    // Frames of the window's size: the saver's own back buffer, black where no sprite is.
    huge.width = width;
    huge.height = height;
    huge.backBuffer = CreateCompatibleBitmap(huge.hDC, width, height);
    const AVector before = balls.front().position;
    SetPixel(huge.hDC, width / 2, height / 2, RGB(255, 255, 255));
    huge.Update();
    huge.Draw();
    EXPECT_NE(balls.front().position.x, before.x);
    EXPECT_EQ(GetPixel(huge.hDC, width / 2, height / 2), RGB(0, 0, 0));
    huge.hDC = nullptr; // the window's context stays with the running saver
}

TEST_F(BallsScrSaverTest, SettingsChooseTheCountAndSpeed) {
    struct ACase {
        DWORD number, speed;
        int wantCount, wantSpeed;
    };
    for (const ACase& c : {ACase{50, 20, 50, 20}, ACase{1, 1, 1, 1}, ACase{0, 21, 21, 7}}) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(WriteSettingsDwords({{"Number", c.number}, {"Speed", c.speed}}));
        ABallsScrSaver& s = Start();
        EXPECT_EQ(s.ballCount, c.wantCount);
        EXPECT_EQ(s.speed, c.wantSpeed);
        EXPECT_EQ(static_cast<int>(s.environment->balls.size()), c.wantCount);
        Stop();
    }
}

TEST_F(BallsScrSaverTest, UpdateMovesTheFirstBallAndDrawShowsItInTheWindow) {
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 1}}));
    ABallsScrSaver& s = Start();
    const AVector before = s.environment->balls.front().position;
    s.Update();
    const ABall& after = s.environment->balls.front();
    EXPECT_NEAR(std::hypot(after.position.x - before.x, after.position.y - before.y),
                0.72 * s.height * 7.0 / 384.0, 1e-6);
    s.Draw();
    // The window's client area shows the ball at its new place on black.
    const int cx = static_cast<int>(after.position.x);
    const int cy = static_cast<int>(after.position.y);
    const COLORREF centre = GetPixel(s.hDC, cx, cy);
    EXPECT_GT(GetRValue(centre), 100);
    EXPECT_EQ(GetPixel(s.hDC, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(s.hDC, static_cast<int>(before.x) - 30, static_cast<int>(before.y) - 30),
              RGB(0, 0, 0));
}

TEST_F(BallsScrSaverTest, DestructionDeletesEverySpritePictureAndTheBackBuffer) {
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 30}}));
    ABallsScrSaver& s = Start();
    for (int i = 0; i < 20; ++i) {
        s.Update();
        s.Draw();
    }
    std::vector<HGDIOBJ> owned = {s.backBuffer, s.bluePicture, s.orangePicture, s.greenPicture,
                                  s.redPicture};
    for (const ABall& b : s.environment->balls) {
        owned.push_back(b.sprite);
    }
    for (HGDIOBJ h : owned) {
        ASSERT_TRUE(IsGdiObject(h));
    }
    Stop();
    for (HGDIOBJ h : owned) {
        EXPECT_FALSE(IsGdiObject(h)) << "bitmap left behind";
    }
}

// The real scene with every ball's place noted at each Draw, and the Updates made before it.
class ASampledScene : public ABallsScrSaver {
public:
    using ABallsScrSaver::ABallsScrSaver;
    int Update() override {
        ++updates;
        return ABallsScrSaver::Update();
    }
    int Draw() override {
        ASample sample{updates, {}};
        for (const ABall& ball : environment->balls) {
            sample.places.push_back(ball.position);
        }
        samples.push_back(sample);
        return ABallsScrSaver::Draw();
    }

    struct ASample {
        long updates;
        std::vector<AVector> places;
    };
    long updates = 0;
    std::vector<ASample> samples;
};

// Two seconds of the real scene's loop on a simulated millisecond clock, from the same seed, on
// the mains or on battery.
std::vector<ASampledScene::ASample> SampleARun(DWORD powerSource) {
    ASampledScene s(GetModuleHandleA(nullptr), nullptr, rmTestWindow);
    theSaver = &s;
    s.sceneSeed = [](unsigned offset) { return 4242u + offset; };
    double now = 1000000.0;
    s.clock.tickCount = [&now] { return static_cast<DWORD>(now); };
    s.clock.wait = [&now](DWORD milliseconds) {
        if (milliseconds == INFINITE || now >= 1002000.0) {
            PostQuitMessage(0);
            return;
        }
        now += milliseconds;
    };
    EXPECT_EQ(s.Run(), 0);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    SendPowerSetting(s.hWnd, GUID_ACDC_POWER_SOURCE, powerSource);
    s.MessageLoop();
    s.Close();
    theSaver = nullptr;
    DestroyWindow(s.hWnd);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    return s.samples;
}

// On battery the balls take the very path they take on the mains, seen less often: at each of its
// frames every ball is where it is on the mains after as many steps.
TEST_F(BallsScrSaverTest, OnBatteryTheBallsTakeTheirMainsPathSeenLessOften) {
    const std::vector<ASampledScene::ASample> mains = SampleARun(0);
    const std::vector<ASampledScene::ASample> battery = SampleARun(1);
    ASSERT_GE(mains.size(), 150u);
    ASSERT_GE(battery.size(), 60u);
    EXPECT_LT(battery.size() * 2, mains.size()) << "not fewer frames";
    long moved = 0;
    for (size_t i = 1; i < battery.size(); ++i) {
        const ASampledScene::ASample& seen = battery[i];
        SCOPED_TRACE("battery frame " + std::to_string(i));
        const long steps = seen.updates - battery[i - 1].updates;
        EXPECT_TRUE(steps == 2 || steps == 3) << steps << " steps between two frames";
        ASSERT_LE(seen.updates, mains.back().updates);
        const auto same = std::find_if(mains.begin(), mains.end(), [&seen](const auto& sample) {
            return sample.updates == seen.updates;
        });
        ASSERT_NE(same, mains.end());
        ASSERT_EQ(same->places.size(), seen.places.size());
        for (size_t b = 0; b < seen.places.size(); ++b) {
            EXPECT_EQ(seen.places[b].x, same->places[b].x) << "ball " << b;
            EXPECT_EQ(seen.places[b].y, same->places[b].y) << "ball " << b;
            moved += seen.places[b].x != battery[i - 1].places[b].x ? 1 : 0;
        }
    }
    EXPECT_GT(moved, 0) << "no ball moved: the comparison shows nothing";
}

} // namespace
