// A full-screen run of the real scene on the monitors the platform reports: the window covers
// every monitor, each monitor shows a scene of its own at the size that is really on it, and no
// frame reaches past its monitor. The program runs on the tests' single display and under every
// layout of the multi-monitor harness (tools/monitors-run.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene/BallsScrSaver_win.h"
#include "host/tests/DisplayStateNotice_win.h"
#include "host/tests/FakeDisplay_win.h"
#include "host/tests/ScreenMonitors_win.h"
#include "scene/tests/DibTarget_win.h"
#include "scene/tests/SceneSaverTest_win.h"

namespace {

void SetSetting(const char* name, DWORD value) {
    ASSERT_TRUE(WriteSettingsDwords({{name, value}}));
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

DEVMODEA CurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

// One scene of the run as the test sees it: its world, its size and where it lies on the screen.
struct Scene {
    const ABallEnvironment* world;
    int width;
    int height;
    RECT onScreen;
};

// The window's client area as 0x00RRGGBB pixels, read back from the saver's own device context.
struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    explicit ClientPixels(const ABallsScrSaver& s) {
        RECT client{};
        GetClientRect(s.hWnd, &client);
        width = client.right;
        height = client.bottom;
        ADibTarget copy(s.hDC, width, height);
        BitBlt(copy.dc, 0, 0, width, height, s.hDC, 0, 0, SRCCOPY);
        pixels = copy.Pixels();
    }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class FullScreenScenes : public SceneSaverTest {
protected:
    void SetUp() override {
        SceneSaverTest::SetUp();
        modeBefore = CurrentMode();
    }
    void TearDown() override {
        SceneSaverTest::TearDown();
        const DEVMODEA after = CurrentMode();
        EXPECT_EQ(after.dmPelsWidth, modeBefore.dmPelsWidth);
        EXPECT_EQ(after.dmPelsHeight, modeBefore.dmPelsHeight);
    }

    ABallsScrSaver& Start() { return SceneSaverTest::Start(rmFullScreen); }

    // Every scene of the run, the primary's first.
    std::vector<Scene> Scenes() const {
        RECT window{};
        GetWindowRect(saver->hWnd, &window);
        auto onScreen = [&window](const ASceneArea& a) {
            return RECT{window.left + a.x, window.top + a.y, window.left + a.x + a.width,
                        window.top + a.y + a.height};
        };
        std::vector<Scene> scenes{
            {saver->environment.get(), saver->width, saver->height, onScreen(saver->primaryArea)}};
        for (const AMonitorScene& other : saver->otherScenes) {
            scenes.push_back({other.environment.get(), other.area.width, other.area.height,
                              onScreen(other.area)});
        }
        return scenes;
    }

    DEVMODEA modeBefore{};
};

void ExpectEveryBallInside(const Scene& scene) {
    for (const ABall& b : scene.world->balls) {
        const double half = b.diameter / 2;
        EXPECT_GT(b.position.x - half, 0.0) << Text(scene.onScreen);
        EXPECT_LT(b.position.x + half, scene.width) << Text(scene.onScreen);
        EXPECT_GT(b.position.y - half, 0.0) << Text(scene.onScreen);
        EXPECT_LT(b.position.y + half, scene.height) << Text(scene.onScreen);
    }
}

TEST_F(FullScreenScenes, WindowCoversEveryMonitorAndEachHasASceneOfItsSize) {
    SetSetting("Number", 50);
    ABallsScrSaver& s = Start();
    RECT window{};
    GetWindowRect(s.hWnd, &window);
    EXPECT_EQ(Text(window), Text(VirtualScreen()));

    const std::vector<ScreenMonitor> monitors = ScreenMonitors();
    const std::vector<Scene> scenes = Scenes();
    ASSERT_EQ(scenes.size(), monitors.size());
    for (const ScreenMonitor& m : monitors) {
        SCOPED_TRACE("monitor " + Text(m.rect));
        auto scene = std::find_if(scenes.begin(), scenes.end(), [&m](const Scene& sc) {
            return EqualRect(&sc.onScreen, &m.rect);
        });
        ASSERT_NE(scene, scenes.end()) << "no scene on this monitor";
        EXPECT_EQ(scene == scenes.begin(), m.primary) << "the primary's scene comes first";
        EXPECT_EQ(scene->world->boxMin.x, 0.0);
        EXPECT_EQ(scene->world->boxMin.y, 0.0);
        EXPECT_EQ(scene->world->boxMax.x, static_cast<double>(m.rect.right - m.rect.left));
        EXPECT_EQ(scene->world->boxMax.y, static_cast<double>(m.rect.bottom - m.rect.top));
        if (scene->width >= scene->height) {
            EXPECT_EQ(scene->world->balls.size(), 50u);
        } else {
            // Sized by the height, a few of the largest balls may find no room across a portrait
            // monitor and are left out.
            EXPECT_GE(scene->world->balls.size(), 40u);
            EXPECT_LE(scene->world->balls.size(), 50u);
        }
        ExpectEveryBallInside(*scene);
    }
    // Each scene has a back buffer of its own size.
    for (const AMonitorScene& other : s.otherScenes) {
        BITMAP buffer{};
        ASSERT_TRUE(GetObjectA(other.backBuffer, sizeof buffer, &buffer));
        EXPECT_EQ(buffer.bmWidth, other.area.width);
        EXPECT_EQ(buffer.bmHeight, other.area.height);
    }
    // Monitors of one size still show different scenes.
    for (size_t i = 0; i < scenes.size(); ++i) {
        for (size_t j = i + 1; j < scenes.size(); ++j) {
            if (scenes[i].width == scenes[j].width && scenes[i].height == scenes[j].height) {
                const ABall& a = scenes[i].world->balls.front();
                const ABall& b = scenes[j].world->balls.front();
                EXPECT_TRUE(a.radius != b.radius || a.velocity.x != b.velocity.x)
                    << Text(scenes[i].onScreen) << " and " << Text(scenes[j].onScreen);
            }
        }
    }
}

TEST_F(FullScreenScenes, FramesFillEveryMonitorAndNothingElse) {
    ABallsScrSaver& s = Start();
    RECT window{};
    GetWindowRect(s.hWnd, &window);
    const std::vector<Scene> scenes = Scenes();
    // A mark over the whole client area: what a frame covers loses it, the rest keeps it.
    constexpr std::uint32_t MARK = 0x00FF00FFu; // magenta, a colour no ball has
    HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
    const RECT all{0, 0, window.right - window.left, window.bottom - window.top};
    FillRect(s.hDC, &all, brush);
    DeleteObject(brush);
    s.Draw();
    const ClientPixels first(s);
    for (int step = 0; step < 40; ++step) {
        s.Update();
    }
    s.Draw();
    const ClientPixels later(s);

    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            const POINT p{window.left + x, window.top + y};
            bool onMonitor = false;
            for (const Scene& scene : scenes) {
                onMonitor = onMonitor || PtInRect(&scene.onScreen, p);
            }
            if (onMonitor) {
                ASSERT_NE(first.At(x, y), MARK) << "a frame left " << p.x << "," << p.y;
            } else {
                ASSERT_EQ(first.At(x, y), MARK)
                    << "drawn outside the monitors at " << p.x << "," << p.y;
            }
        }
    }
    for (const Scene& scene : scenes) {
        SCOPED_TRACE("monitor " + Text(scene.onScreen));
        long lit = 0, changed = 0;
        for (int y = scene.onScreen.top; y < scene.onScreen.bottom; ++y) {
            for (int x = scene.onScreen.left; x < scene.onScreen.right; ++x) {
                const std::uint32_t before = first.At(x - window.left, y - window.top);
                lit += before != 0 ? 1 : 0;
                changed += before != later.At(x - window.left, y - window.top) ? 1 : 0;
            }
        }
        const double area = static_cast<double>(scene.width) * scene.height;
        EXPECT_GT(lit / area, 0.003) << "no balls";
        EXPECT_LT(lit / area, 0.6) << "not on black";
        EXPECT_GT(changed, 100) << "nothing moves";
    }
}

// A record that does not match the screen (another display, or damaged): the run draws at the
// size that is really on the primary monitor after the display-mode step, and the window covers
// every monitor whatever the record says.
TEST_F(FullScreenScenes, StoredModeOtherThanTheScreenDrawsAtTheRealSize) {
    struct Record {
        const char* what;
        DWORD width, height, frequency, bitsPerPixel;
    };
    const Record records[] = {
        {"stale, larger than the screen", 2560, 1440, 60, 32},
        {"smaller than the screen", 1280, 1024, 60, 16},
        {"damaged: all four values 1", 1, 1, 1, 1},
        {"negative width", 0xFFFFFFFFu, 1080, 60, 32},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.what);
        SetSetting("Width", r.width);
        SetSetting("Height", r.height);
        SetSetting("Freq", r.frequency);
        SetSetting("CDepth", r.bitsPerPixel);
        ABallsScrSaver& s = Start();
        const DEVMODEA during = CurrentMode();
        RECT window{};
        GetWindowRect(s.hWnd, &window);
        EXPECT_EQ(Text(window), Text(VirtualScreen()));
        EXPECT_EQ(s.width, static_cast<int>(during.dmPelsWidth));
        EXPECT_EQ(s.height, static_cast<int>(during.dmPelsHeight));
        EXPECT_EQ(s.environment->boxMax.x, static_cast<double>(during.dmPelsWidth));
        EXPECT_EQ(s.environment->boxMax.y, static_cast<double>(during.dmPelsHeight));
        BITMAP buffer{};
        ASSERT_TRUE(GetObjectA(s.backBuffer, sizeof buffer, &buffer));
        EXPECT_EQ(buffer.bmWidth, s.width);
        EXPECT_EQ(buffer.bmHeight, s.height);
        ExpectEveryBallInside(Scenes().front());
        Stop();
    }
}

// With no record, or a record equal to the primary's mode, the primary's scene is the scene of a
// single display: built at the record's size, seeded with the time alone (offset 0). The seed is
// fixed, so the comparison does not depend on the second the scene is built in.
TEST_F(FullScreenScenes, PrimarySceneIsTheSingleDisplaySceneWhenTheModeIsTheRecord) {
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "record equal to the mode" : "no record");
        if (stored) {
            SetSetting("Width", modeBefore.dmPelsWidth);
            SetSetting("Height", modeBefore.dmPelsHeight);
            SetSetting("Freq", modeBefore.dmDisplayFrequency);
            SetSetting("CDepth", modeBefore.dmBitsPerPel);
        }
        std::vector<unsigned> offsets;
        ABallsScrSaver& s = SceneSaverTest::Start(rmFullScreen, [&offsets](ABallsScrSaver& saver) {
            saver.sceneSeed = [&offsets](unsigned offset) {
                offsets.push_back(offset);
                return 1700000000u + offset;
            };
        });
        ASSERT_FALSE(offsets.empty());
        EXPECT_EQ(offsets.front(), 0u) << "the primary's scene is seeded with the time alone";
        ABallEnvironment alone;
        SetSceneBox(alone, static_cast<int>(modeBefore.dmPelsWidth),
                    static_cast<int>(modeBefore.dmPelsHeight));
        s.BuildSceneOf(alone, static_cast<int>(modeBefore.dmPelsWidth),
                       static_cast<int>(modeBefore.dmPelsHeight), 0);
        EXPECT_EQ(s.width, static_cast<int>(modeBefore.dmPelsWidth));
        EXPECT_EQ(s.height, static_cast<int>(modeBefore.dmPelsHeight));
        EXPECT_EQ(s.primaryArea.width, s.width);
        EXPECT_EQ(s.primaryArea.height, s.height);
        const auto& balls = s.environment->balls;
        EXPECT_EQ(balls.size(), alone.balls.size());
        for (size_t i = 0; i < balls.size() && i < alone.balls.size(); ++i) {
            EXPECT_EQ(balls[i].position.x, alone.balls[i].position.x) << i;
            EXPECT_EQ(balls[i].position.y, alone.balls[i].position.y) << i;
            EXPECT_EQ(balls[i].radius, alone.balls[i].radius) << i;
            EXPECT_EQ(balls[i].velocity.x, alone.balls[i].velocity.x) << i;
            EXPECT_EQ(balls[i].velocity.y, alone.balls[i].velocity.y) << i;
        }
        for (const ABall& b : alone.balls) {
            DeleteObject(static_cast<HBITMAP>(b.sprite));
        }
        Stop();
        DeleteSettingsKey();
    }
}

// On one monitor the window is exactly the screen at the corner, as it always was.
TEST_F(FullScreenScenes, OneMonitorIsCoveredByOneSceneAtTheCorner) {
    if (ScreenMonitors().size() != 1) {
        GTEST_SKIP() << "several monitors";
    }
    ABallsScrSaver& s = Start();
    RECT window{};
    GetWindowRect(s.hWnd, &window);
    EXPECT_EQ(Text(window), Text(RECT{0, 0, static_cast<LONG>(modeBefore.dmPelsWidth),
                                      static_cast<LONG>(modeBefore.dmPelsHeight)}));
    EXPECT_TRUE(s.otherScenes.empty());
    EXPECT_EQ(s.primaryArea.x, 0);
    EXPECT_EQ(s.primaryArea.y, 0);
}

// ---- Always on top ----

// An always-on-top window of another program (a video in a corner, a clock) at the middle of
// `on`, shown before the run starts.
HWND ShowAlwaysOnTopWindow(const RECT& on) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "AlwaysOnTopWindow";
    RegisterClassA(&windowClass);
    const int x = (on.left + on.right) / 2 - 100;
    const int y = (on.top + on.bottom) / 2 - 75;
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "AlwaysOnTopWindow", "on top",
                                  WS_POPUP | WS_VISIBLE, x, y, 200, 150, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    return window;
}

TEST_F(FullScreenScenes, TheRunIsAboveAlwaysOnTopWindows) {
    std::vector<HWND> onTop;
    for (const ScreenMonitor& m : ScreenMonitors()) {
        onTop.push_back(ShowAlwaysOnTopWindow(m.rect));
        ASSERT_NE(onTop.back(), nullptr);
    }
    ABallsScrSaver& s = Start();
    EXPECT_EQ(GetWindowLongA(s.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    for (HWND window : onTop) {
        RECT r{};
        GetWindowRect(window, &r);
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        EXPECT_EQ(WindowFromPoint(centre), s.hWnd)
            << "an always-on-top window over the run at " << centre.x << "," << centre.y;
        DestroyWindow(window);
    }
}

// ---- Displays that change during the run ----

AMonitor Monitor(int left, int top, int right, int bottom, bool primary = false) {
    return {{left, top, right, bottom}, primary};
}

std::string Text(const AScreenRect& r) {
    return Text(RECT{r.left, r.top, r.right, r.bottom});
}

// One whole frame of every scene, drawn into a bitmap of the window's client size that was
// filled with `mark` before: what the frame covers, and what it leaves.
std::vector<std::uint32_t> WholeFrame(ABallsScrSaver& s, int width, int height, COLORREF mark) {
    s.Draw(); // every canvas made against the window's own context first
    ADibTarget target(s.hDC, width, height);
    target.Fill(mark);
    const HDC window = s.hDC;
    s.hDC = target.dc;
    s.RedrawAll();
    s.Draw();
    s.hDC = window;
    return target.Pixels();
}

// A monitor that sleeps and leaves the bus, a dock, a new resolution: the run takes the monitors
// anew. A monitor that kept its rectangle keeps its scene (the same world, balls and all); a new
// or changed one gets a new scene of its size; a removed one's scene goes. The monitors are the
// test's own, so every change can be made on any screen. Each change comes once as a display
// change, once as a display change while the display is off, and once with the display coming
// back on alone.
TEST_F(FullScreenScenes, ScenesFollowMonitorsThatChangeDuringTheRun) {
    const std::vector<AMonitor> start{Monitor(0, 0, 1920, 1080, true),
                                      Monitor(1920, 0, 3200, 1024)};
    const struct {
        const char* what;
        std::vector<AMonitor> after;
        std::vector<AScreenRect> kept; // monitors whose scene is the one of the start
    } cases[] = {
        {"secondary removed", {Monitor(0, 0, 1920, 1080, true)}, {{0, 0, 1920, 1080}}},
        {"primary removed: the other is primary at 0,0", {Monitor(0, 0, 1280, 1024, true)}, {}},
        {"monitor added above",
         {Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 3200, 1024), Monitor(0, -768, 1024, 0)},
         {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}},
        {"primary resized",
         {Monitor(0, 0, 1280, 720, true), Monitor(1920, 0, 3200, 1024)},
         {{1920, 0, 3200, 1024}}},
        {"secondary moved to the left: the primary's scene moves in the window",
         {Monitor(0, 0, 1920, 1080, true), Monitor(-1280, 0, 0, 1024)},
         {{0, 0, 1920, 1080}}},
        {"the same monitors", start, {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}},
    };
    enum How { MESSAGE, MESSAGE_WHILE_OFF, DISPLAY_BACK_ON };
    const char* const hows[] = {"display change", "display change while the display is off",
                                "the display back on"};
    for (How how : {MESSAGE, MESSAGE_WHILE_OFF, DISPLAY_BACK_ON}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", on " + hows[how]);
            AFakeDisplay fake({ModeRecord(1920, 1080, 32, 60)});
            fake.monitorList = start;
            ABallsScrSaver& s = SceneSaverTest::Start(
                rmFullScreen, [&fake](ABallsScrSaver& saver) { saver.display = fake.Facts(); });
            for (int i = 0; i < 5; ++i) {
                s.Update();
                s.Draw();
            }
            std::vector<std::pair<AScreenRect, const ABallEnvironment*>> before;
            for (const Scene& scene : Scenes()) {
                const RECT& r = scene.onScreen;
                before.push_back({{r.left, r.top, r.right, r.bottom}, scene.world});
            }
            const int changesBefore = s.layoutChanges;

            fake.monitorList = c.after;
            if (how != MESSAGE) {
                SendDisplayState(s.hWnd, *s.sessionWatch.displaySetting, 0);
            }
            if (how != DISPLAY_BACK_ON) {
                SendMessageA(s.hWnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
            }
            if (how != MESSAGE) {
                SendDisplayState(s.hWnd, *s.sessionWatch.displaySetting, 1);
            }
            EXPECT_FALSE(s.Paused());

            const AMonitorLayout planned = PlanMonitorLayout(c.after);
            RECT window{};
            GetWindowRect(s.hWnd, &window);
            EXPECT_EQ(Text(window), Text(planned.window)) << "the new virtual screen";
            EXPECT_EQ(GetWindowLongA(s.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
            EXPECT_EQ(s.layoutChanges, changesBefore + (c.after == start ? 0 : 1));

            const std::vector<Scene> scenes = Scenes();
            ASSERT_EQ(scenes.size(), c.after.size());
            for (const AMonitor& m : c.after) {
                SCOPED_TRACE("monitor " + Text(m.rect));
                auto scene = std::find_if(scenes.begin(), scenes.end(), [&m](const Scene& sc) {
                    return sc.onScreen.left == m.rect.left && sc.onScreen.top == m.rect.top &&
                           sc.onScreen.right == m.rect.right && sc.onScreen.bottom == m.rect.bottom;
                });
                ASSERT_NE(scene, scenes.end()) << "no scene on this monitor";
                EXPECT_EQ(scene == scenes.begin(), m.primary) << "the primary's scene first";
                EXPECT_EQ(scene->world->boxMax.x, static_cast<double>(m.rect.Width()));
                EXPECT_EQ(scene->world->boxMax.y, static_cast<double>(m.rect.Height()));
                EXPECT_FALSE(scene->world->balls.empty());
                ExpectEveryBallInside(*scene);
                const bool kept = std::find(c.kept.begin(), c.kept.end(), m.rect) != c.kept.end();
                auto old = std::find_if(before.begin(), before.end(),
                                        [&](const auto& b) { return b.second == scene->world; });
                if (kept) {
                    ASSERT_NE(old, before.end()) << "a monitor that stayed got a new scene";
                    EXPECT_EQ(Text(old->first), Text(m.rect));
                } else {
                    EXPECT_EQ(old, before.end()) << "a new or changed monitor kept an old scene";
                }
            }
            // A whole frame covers every monitor's pixels and nothing outside them.
            constexpr std::uint32_t MARK = 0x00FF00FFu;
            const int width = window.right - window.left;
            const int height = window.bottom - window.top;
            const std::vector<std::uint32_t> frame =
                WholeFrame(s, width, height, RGB(0xFF, 0x00, 0xFF));
            long outside = 0, missed = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const POINT p{window.left + x, window.top + y};
                    bool onMonitor = false;
                    for (const Scene& scene : scenes) {
                        onMonitor = onMonitor || PtInRect(&scene.onScreen, p);
                    }
                    const bool marked = frame[static_cast<size_t>(y) * width + x] == MARK;
                    outside += !onMonitor && !marked ? 1 : 0;
                    missed += onMonitor && marked ? 1 : 0;
                }
            }
            EXPECT_EQ(missed, 0) << "monitor pixels no frame reached";
            EXPECT_EQ(outside, 0) << "pixels drawn outside every monitor";
            // The run goes on.
            for (int i = 0; i < 5; ++i) {
                s.Update();
                s.Draw();
            }
            for (const Scene& scene : Scenes()) {
                ExpectEveryBallInside(scene);
            }
            Stop();
        }
    }
}

} // namespace
