// A full-screen run of the real scene on the monitors the platform reports: the window covers
// every monitor, each monitor shows a scene of its own at the size that is really on it, and no
// frame reaches past its monitor. The program runs on the tests' single display and under every
// layout of the multi-monitor harness (tools/monitors-run.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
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

constexpr std::uint32_t MARK = 0x00FF00FFu; // magenta, a colour no ball has

// Marks the whole client area, then draws a first frame and, `frames` times, steps the world
// `steps` times and draws again. What the first frame covers loses the mark and shows balls on
// black, the rest keeps it after every frame; every monitor shows motion.
void ExpectFramesFillEveryMonitorAndNothingElse(ABallsScrSaver& s,
                                                const std::vector<RECT>& monitors, int frames,
                                                int steps) {
    RECT window{};
    GetWindowRect(s.hWnd, &window);
    // A mark over the whole client area: what a frame covers loses it, the rest keeps it.
    HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
    const RECT all{0, 0, window.right - window.left, window.bottom - window.top};
    FillRect(s.hDC, &all, brush);
    DeleteObject(brush);
    s.Draw();
    const ClientPixels first(s);
    for (int frame = 0; frame < frames; ++frame) {
        for (int step = 0; step < steps; ++step) {
            s.Update();
        }
        s.Draw();
    }
    const ClientPixels later(s);

    for (const ClientPixels* shown : {&first, &later}) {
        for (int y = 0; y < shown->height; ++y) {
            for (int x = 0; x < shown->width; ++x) {
                const POINT p{window.left + x, window.top + y};
                bool onMonitor = false;
                for (const RECT& monitor : monitors) {
                    onMonitor = onMonitor || PtInRect(&monitor, p);
                }
                if (onMonitor) {
                    ASSERT_NE(shown->At(x, y), MARK) << "a frame left " << p.x << "," << p.y;
                } else {
                    ASSERT_EQ(shown->At(x, y), MARK)
                        << "drawn outside the monitors at " << p.x << "," << p.y;
                }
            }
        }
    }
    for (const RECT& monitor : monitors) {
        SCOPED_TRACE("monitor " + Text(monitor));
        long lit = 0, changed = 0;
        for (int y = monitor.top; y < monitor.bottom; ++y) {
            for (int x = monitor.left; x < monitor.right; ++x) {
                const std::uint32_t before = first.At(x - window.left, y - window.top);
                lit += before != 0 ? 1 : 0;
                changed += before != later.At(x - window.left, y - window.top) ? 1 : 0;
            }
        }
        const double area =
            static_cast<double>(monitor.right - monitor.left) * (monitor.bottom - monitor.top);
        EXPECT_GT(lit / area, 0.003) << "no balls";
        EXPECT_LT(lit / area, 0.6) << "not on black";
        EXPECT_GT(changed, 100) << "nothing moves";
    }
}

TEST_F(FullScreenScenes, FramesFillEveryMonitorAndNothingElse) {
    ABallsScrSaver& s = Start();
    std::vector<RECT> monitors;
    for (const Scene& scene : Scenes()) {
        monitors.push_back(scene.onScreen);
    }
    ExpectFramesFillEveryMonitorAndNothingElse(s, monitors, 1, 40);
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

// ---- One scene across all monitors ("Span") ----

// A record that the scene reads up to "Span": the ball values, then "Span".
void StoreSpanRecord(DWORD number, DWORD speed, DWORD span) {
    ASSERT_TRUE(
        WriteSettingsDwords({{"Number", number}, {"Speed", speed}, {"RndNum", 0}, {"Span", span}}));
}

AScreenRect ToScreenRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The distinct rectangles, sorted (mirrored monitors count once).
std::vector<AScreenRect> Distinct(std::vector<AScreenRect> rects) {
    auto before = [](const AScreenRect& a, const AScreenRect& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) <
               std::tie(b.left, b.top, b.right, b.bottom);
    };
    std::sort(rects.begin(), rects.end(), before);
    rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
    return rects;
}

// `r` moved from screen to window coordinates.
AScreenRect InWindow(const AScreenRect& r, const RECT& window) {
    return {r.left - window.left, r.top - window.top, r.right - window.left, r.bottom - window.top};
}

// The monitors as the saver's window has them: the saver's layout, in window coordinates.
std::vector<AScreenRect> MonitorsInWindow(const ABallsScrSaver& s) {
    std::vector<AScreenRect> rects;
    for (const ASceneArea& a : s.monitorLayout.scenes) {
        rects.push_back({a.x, a.y, a.x + a.width, a.y + a.height});
    }
    return Distinct(rects);
}

// The one world of a spanning run: its box is the window, its walls the monitors' outline (a plain
// box for one monitor), every monitor but the primary has a back buffer of its size and no world
// of its own, and every ball lies inside the region.
void ExpectOneWorldOver(const ABallsScrSaver& s, const std::vector<AScreenRect>& monitors) {
    ASSERT_TRUE(s.span);
    const ABallEnvironment& world = *s.environment;
    const AScreenRect& window = s.monitorLayout.window;
    EXPECT_EQ(world.boxMin.x, 0.0);
    EXPECT_EQ(world.boxMin.y, 0.0);
    EXPECT_EQ(world.boxMax.x, static_cast<double>(window.Width()));
    EXPECT_EQ(world.boxMax.y, static_cast<double>(window.Height()));
    if (monitors.size() > 1) {
        ASSERT_NE(world.Region(), nullptr) << "the world is a box";
        EXPECT_EQ(Distinct(world.Region()->ScreenRects()), monitors) << "not the monitors";
        EXPECT_EQ(world.Region()->OriginX(), 0.0);
        EXPECT_EQ(world.Region()->OriginY(), 0.0);
    } else {
        EXPECT_EQ(world.Region(), nullptr) << "one monitor: a plain box";
    }
    EXPECT_EQ(s.otherScenes.size() + 1, monitors.size());
    for (const AMonitorScene& other : s.otherScenes) {
        EXPECT_EQ(other.environment, nullptr) << "a world of its own";
        BITMAP buffer{};
        ASSERT_TRUE(GetObjectA(other.backBuffer, sizeof buffer, &buffer));
        EXPECT_EQ(buffer.bmWidth, other.area.width);
        EXPECT_EQ(buffer.bmHeight, other.area.height);
    }
    BITMAP primary{};
    ASSERT_TRUE(GetObjectA(s.backBuffer, sizeof primary, &primary));
    EXPECT_EQ(primary.bmWidth, s.primaryArea.width);
    EXPECT_EQ(primary.bmHeight, s.primaryArea.height);
    for (const ABall& b : world.balls) {
        if (world.Region() != nullptr) {
            EXPECT_TRUE(world.Region()->Contains(b))
                << "a ball outside the monitors at " << b.position.x << "," << b.position.y;
        } else {
            EXPECT_GE(b.position.x - b.radius, 0.0);
            EXPECT_LE(b.position.x + b.radius, world.boxMax.x);
            EXPECT_GE(b.position.y - b.radius, 0.0);
            EXPECT_LE(b.position.y + b.radius, world.boxMax.y);
        }
    }
}

TEST_F(FullScreenScenes, WithSpanOneWorldIsWalledInByEveryMonitor) {
    StoreSpanRecord(50, DEFAULT_SPEED, 1);
    ABallsScrSaver& s = Start();
    RECT window{};
    GetWindowRect(s.hWnd, &window);
    EXPECT_EQ(Text(window), Text(VirtualScreen()));
    std::vector<AScreenRect> monitors;
    for (const ScreenMonitor& m : ScreenMonitors()) {
        monitors.push_back(InWindow(ToScreenRect(m.rect), window));
        if (m.primary) {
            const AScreenRect& p = monitors.back();
            EXPECT_EQ(s.primaryArea, (ASceneArea{p.Width(), p.Height(), p.left, p.top}))
                << "the primary's buffer is not on the primary";
        }
    }
    monitors = Distinct(monitors);
    ExpectOneWorldOver(s, monitors);
    // Every monitor has balls from the start.
    for (const AScreenRect& m : monitors) {
        SCOPED_TRACE("monitor " + Text(m));
        long held = 0;
        for (const ABall& b : s.environment->balls) {
            held += m.Contains(static_cast<int>(b.position.x), static_cast<int>(b.position.y));
        }
        EXPECT_GT(held, 0);
    }
    EXPECT_LE(s.environment->balls.size(), 50u);
    EXPECT_GE(s.environment->balls.size(), monitors.size());
    // The balls stay inside as the world goes on.
    for (int step = 0; step < 500; ++step) {
        s.Update();
    }
    ExpectOneWorldOver(s, monitors);
}

TEST_F(FullScreenScenes, WithSpanFramesFillEveryMonitorAndNothingElse) {
    StoreSpanRecord(50, MAX_SPEED, 1);
    ABallsScrSaver& s = Start();
    ASSERT_TRUE(s.span);
    std::vector<RECT> monitors;
    for (const ScreenMonitor& m : ScreenMonitors()) {
        monitors.push_back(m.rect);
    }
    // Many frames at the highest speed: balls meet every wall and inner corner, and none of them
    // is drawn where no monitor is (below the shorter of two monitors side by side, say).
    ExpectFramesFillEveryMonitorAndNothingElse(s, monitors, 300, 2);
}

// The window's pixels in `r` (client coordinates, inside the client area), row by row.
std::vector<std::uint32_t> WindowPixels(const ABallsScrSaver& s, const AScreenRect& r) {
    GdiFlush();
    ADibTarget copy(s.hDC, r.Width(), r.Height());
    BitBlt(copy.dc, 0, 0, r.Width(), r.Height(), s.hDC, r.left, r.top, SRCCOPY);
    return copy.Pixels();
}

// Two monitors share an edge a ball can pass.
bool SideBySide(const AScreenRect& a, const AScreenRect& b) {
    const int across = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const int along = std::min(a.right, b.right) - std::max(a.left, b.left);
    return ((a.right == b.left || b.right == a.left) && across > 200) ||
           ((a.bottom == b.top || b.bottom == a.top) && along > 200);
}

// A ball seen leaving one monitor and arriving on the next, in the real pixels of the window:
// while it is across the edge, each monitor shows its part of the ball and the two parts are the
// ball of one frame of the whole world (DrawFrame over a buffer as large as the window), to the
// pixel; where no monitor is, nothing is ever drawn. A few balls at the highest speed, the seed
// fixed.
TEST_F(FullScreenScenes, WithSpanABallCrossingToAnotherMonitorIsDrawnWholeOnBoth) {
    StoreSpanRecord(3, MAX_SPEED, 1);
    ABallsScrSaver& s = SceneSaverTest::Start(rmFullScreen, [](ABallsScrSaver& saver) {
        saver.sceneSeed = [](unsigned offset) { return 1700000000u + offset; };
    });
    ASSERT_TRUE(s.span);
    const std::vector<AScreenRect> monitors = MonitorsInWindow(s);
    bool passable = false;
    for (size_t i = 0; i < monitors.size(); ++i) {
        for (size_t j = i + 1; j < monitors.size(); ++j) {
            passable = passable || SideBySide(monitors[i], monitors[j]);
        }
    }
    if (!passable) {
        GTEST_SKIP() << "no two monitors side by side";
    }
    const AScreenRect client{0, 0, s.monitorLayout.window.Width(), s.monitorLayout.window.Height()};
    HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
    const RECT all{0, 0, client.right, client.bottom};
    FillRect(s.hDC, &all, brush);
    DeleteObject(brush);
    s.Draw();

    // The whole world drawn at once, for comparison.
    std::uint32_t* wholePixels = nullptr;
    HBITMAP wholeBuffer = MakeBackBuffer(s.hDC, client.right, client.bottom, wholePixels);
    ASSERT_NE(wholeBuffer, nullptr);
    ADibTarget whole(s.hDC, client.right, client.bottom);
    // The window's pixels in `r` against the whole world's: equal on the monitors, the mark
    // elsewhere. Returns the ball pixels (not black) on each monitor.
    auto compare = [&](const AScreenRect& r) {
        DrawFrame(whole.dc, wholeBuffer, client.right, client.bottom, s.environment->balls);
        const std::vector<std::uint32_t> shown = WindowPixels(s, r);
        std::vector<long> lit(monitors.size(), 0);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t pixel =
                    shown[static_cast<size_t>(y - r.top) * r.Width() + (x - r.left)];
                bool onMonitor = false;
                for (size_t m = 0; m < monitors.size(); ++m) {
                    if (monitors[m].Contains(x, y)) {
                        onMonitor = true;
                        lit[m] += pixel != 0 ? 1 : 0;
                    }
                }
                if (onMonitor) {
                    EXPECT_EQ(pixel, whole.At(x, y)) << "at " << x << "," << y;
                } else {
                    EXPECT_EQ(pixel, MARK) << "drawn outside the monitors at " << x << "," << y;
                }
                if (HasFailure()) {
                    return lit;
                }
            }
        }
        return lit;
    };

    // Which monitor holds a ball's square whole; -1 while it is across an edge.
    auto holder = [&](const AScreenRect& square) {
        for (size_t m = 0; m < monitors.size(); ++m) {
            if (Intersection(monitors[m], square) == square) {
                return static_cast<int>(m);
            }
        }
        return -1;
    };
    std::map<ASpriteHandle, int> lastHolder; // by sprite: the world reorders its balls
    std::map<ASpriteHandle, bool> seenAcross;
    constexpr int MAX_STEPS = 20000;
    int crossings = 0, framesAcross = 0, seenOnBoth = 0;
    for (int step = 0; step < MAX_STEPS && crossings == 0 && !HasFailure(); ++step) {
        s.Update();
        s.Draw();
        for (const ABall& b : s.environment->balls) {
            const AScreenRect square = Intersection(SpriteSquareOf(b), client);
            const int now = holder(square);
            if (now < 0) {
                // Across an edge: both monitors show their part of it, as one ball.
                ++framesAcross;
                seenAcross[b.sprite] = true;
                const std::vector<long> lit = compare(square);
                long parts = 0;
                for (long l : lit) {
                    parts += l > square.Width() ? 1 : 0;
                }
                seenOnBoth += parts >= 2 ? 1 : 0;
                continue;
            }
            auto last = lastHolder.find(b.sprite);
            if (last != lastHolder.end() && last->second != now && seenAcross[b.sprite]) {
                // Arrived whole on another monitor: every monitor shows the world, and the
                // monitor it left shows nothing of it any more.
                SCOPED_TRACE("from " + Text(monitors[last->second]) + " to " + Text(monitors[now]) +
                             " at step " + std::to_string(step));
                const std::vector<long> lit = compare(client);
                const std::vector<long> onArrival = compare(square);
                EXPECT_GT(onArrival[now], square.Width() * square.Height() / 2)
                    << "the ball is not shown where it arrived";
                EXPECT_GT(lit[now], 0);
                ++crossings;
            }
            lastHolder[b.sprite] = now;
            seenAcross[b.sprite] = false;
        }
    }
    DeleteObject(wholeBuffer);
    EXPECT_GT(crossings, 0) << "no ball went from one monitor to another in " << MAX_STEPS
                            << " steps";
    EXPECT_GT(seenOnBoth, 0) << "no ball was seen on two monitors at once, in " << framesAcross
                             << " frames across an edge";
}

// On one monitor whose mode is the stored one, "Span" changes nothing: the same world, moving the
// same way, and the same frames to the pixel. The display is the test's own with the primary
// alone, so that this holds on any layout.
TEST_F(FullScreenScenes, WithSpanOneMonitorShowsTheSingleDisplaySceneToThePixel) {
    const std::vector<ScreenMonitor> monitors = ScreenMonitors();
    auto primary = std::find_if(monitors.begin(), monitors.end(),
                                [](const ScreenMonitor& m) { return m.primary; });
    ASSERT_NE(primary, monitors.end());
    const AScreenRect screen = ToScreenRect(primary->rect);
    struct Run {
        std::vector<std::vector<std::uint32_t>> frames;
        std::vector<ABall> balls;
    } runs[2];
    for (DWORD span : {0u, 1u}) {
        SCOPED_TRACE("Span " + std::to_string(span));
        AFakeDisplay fake({ModeRecord(modeBefore.dmPelsWidth, modeBefore.dmPelsHeight,
                                      modeBefore.dmBitsPerPel, modeBefore.dmDisplayFrequency)});
        fake.monitorList = {{screen, true}};
        ASSERT_TRUE(WriteSettingsDwords({{"Width", modeBefore.dmPelsWidth},
                                         {"Height", modeBefore.dmPelsHeight},
                                         {"Freq", modeBefore.dmDisplayFrequency},
                                         {"CDepth", modeBefore.dmBitsPerPel}}));
        StoreSpanRecord(50, MAX_SPEED, span);
        ABallsScrSaver& s = SceneSaverTest::Start(rmFullScreen, [&fake](ABallsScrSaver& saver) {
            saver.display = fake.Facts();
            saver.sceneSeed = [](unsigned offset) { return 1700000000u + offset; };
        });
        EXPECT_EQ(s.span, span == 1);
        EXPECT_TRUE(s.otherScenes.empty());
        EXPECT_EQ(s.environment->Region(), nullptr);
        Run& run = runs[span];
        s.Draw();
        run.frames.push_back(ClientPixels(s).pixels);
        for (int frame = 1; frame <= 300; ++frame) {
            s.Update();
            s.Draw();
            if (frame % 100 == 0) {
                run.frames.push_back(ClientPixels(s).pixels);
            }
        }
        run.balls = s.environment->balls;
        Stop();
        DeleteSettingsKey();
    }
    ASSERT_EQ(runs[0].balls.size(), runs[1].balls.size());
    for (size_t i = 0; i < runs[0].balls.size(); ++i) {
        const ABall& a = runs[0].balls[i];
        const ABall& b = runs[1].balls[i];
        EXPECT_TRUE(a.position.x == b.position.x && a.position.y == b.position.y &&
                    a.velocity.x == b.velocity.x && a.velocity.y == b.velocity.y &&
                    a.radius == b.radius)
            << "ball " << i;
    }
    ASSERT_EQ(runs[0].frames.size(), runs[1].frames.size());
    for (size_t f = 0; f < runs[0].frames.size(); ++f) {
        const std::vector<std::uint32_t>& a = runs[0].frames[f];
        const std::vector<std::uint32_t>& b = runs[1].frames[f];
        ASSERT_EQ(a.size(), b.size());
        const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
        EXPECT_TRUE(differ.first == a.end())
            << "frame " << f << " differs at pixel " << (differ.first - a.begin());
    }
}

// After a display change the one scene is built anew over the monitors as they are then (a world
// of another shape leaves no sound place for the balls it had); monitors that come back as they
// were keep it. The monitors are the test's own.
TEST_F(FullScreenScenes, WithSpanTheSceneIsBuiltAnewOverMonitorsThatChange) {
    const std::vector<AMonitor> start{Monitor(0, 0, 1920, 1080, true),
                                      Monitor(1920, 0, 3200, 1024)};
    const struct {
        const char* what;
        std::vector<AMonitor> after;
    } cases[] = {
        {"secondary removed", {Monitor(0, 0, 1920, 1080, true)}},
        {"monitor added above",
         {Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 3200, 1024),
          Monitor(0, -768, 1024, 0)}},
        {"primary resized: a gap between the two",
         {Monitor(0, 0, 1280, 720, true), Monitor(1920, 0, 3200, 1024)}},
        {"secondary moved to the left",
         {Monitor(0, 0, 1920, 1080, true), Monitor(-1280, 0, 0, 1024)}},
        {"the same monitors", start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AFakeDisplay fake({ModeRecord(1920, 1080, 32, 60)});
        fake.monitorList = start;
        StoreSpanRecord(21, MAX_SPEED, 1);
        ABallsScrSaver& s = SceneSaverTest::Start(
            rmFullScreen, [&fake](ABallsScrSaver& saver) { saver.display = fake.Facts(); });
        ASSERT_TRUE(s.span);
        for (int i = 0; i < 5; ++i) {
            s.Update();
            s.Draw();
        }
        const ABallEnvironment* before = s.environment.get();
        const std::uint64_t stepsBefore = before->counters.steps;
        ASSERT_GT(stepsBefore, 0u);

        fake.monitorList = c.after;
        SendMessageA(s.hWnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));

        const AMonitorLayout planned = PlanMonitorLayout(c.after);
        RECT window{};
        GetWindowRect(s.hWnd, &window);
        EXPECT_EQ(Text(window), Text(planned.window)) << "the new virtual screen";
        std::vector<AScreenRect> monitors;
        for (const AMonitor& m : c.after) {
            monitors.push_back(InWindow(m.rect, window));
        }
        monitors = Distinct(monitors);
        ExpectOneWorldOver(s, monitors);
        const AScreenRect& p = c.after.front().rect;
        EXPECT_EQ(s.width, p.Width());
        EXPECT_EQ(s.height, p.Height());
        if (c.after == start) {
            EXPECT_EQ(s.environment.get(), before) << "rebuilt for the same monitors";
            EXPECT_EQ(s.environment->counters.steps, stepsBefore);
        } else {
            EXPECT_EQ(s.environment->counters.steps, 0u) << "not built anew";
            EXPECT_FALSE(s.environment->balls.empty());
        }
        // A whole frame covers every monitor's pixels and nothing outside them.
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        const std::vector<std::uint32_t> frame =
            WholeFrame(s, width, height, RGB(0xFF, 0x00, 0xFF));
        long outside = 0, missed = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bool onMonitor = false;
                for (const AScreenRect& m : monitors) {
                    onMonitor = onMonitor || m.Contains(x, y);
                }
                const bool marked = frame[static_cast<size_t>(y) * width + x] == MARK;
                outside += !onMonitor && !marked ? 1 : 0;
                missed += onMonitor && marked ? 1 : 0;
            }
        }
        EXPECT_EQ(missed, 0) << "monitor pixels no frame reached";
        EXPECT_EQ(outside, 0) << "pixels drawn outside every monitor";
        // The run goes on inside the new monitors.
        for (int i = 0; i < 50; ++i) {
            s.Update();
            s.Draw();
        }
        ExpectOneWorldOver(s, monitors);
        Stop();
        DeleteSettingsKey();
    }
}

// "Span" is for full-screen runs only: the test window shows the scene of its own window.
TEST_F(FullScreenScenes, SpanPlaysNoPartInTheTestWindow) {
    StoreSpanRecord(21, DEFAULT_SPEED, 1);
    ABallsScrSaver& s = SceneSaverTest::Start(rmTestWindow);
    EXPECT_FALSE(s.span);
    EXPECT_EQ(s.environment->Region(), nullptr);
    EXPECT_EQ(s.environment->boxMax.x, 640.0);
    EXPECT_EQ(s.environment->boxMax.y, 480.0);
    EXPECT_TRUE(s.otherScenes.empty());
}

} // namespace
