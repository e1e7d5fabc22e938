// A full-screen run of the real scene on the monitors the platform reports: the window covers
// every monitor, each monitor shows a scene of its own at the size that is really on it, and no
// frame reaches past its monitor. The program runs on the tests' single display and under every
// layout of the multi-monitor harness (tools/monitors-run.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/BallsScrSaver_win.h"
#include "host/tests/ScreenMonitors_win.h"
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
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(s.hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = CreateCompatibleDC(s.hDC);
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, s.hDC, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        pixels.assign(p, p + static_cast<size_t>(width) * height);
        for (std::uint32_t& pixel : pixels) {
            pixel &= 0x00FFFFFFu;
        }
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(dib);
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

} // namespace
