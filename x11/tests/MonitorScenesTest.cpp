// One scene per monitor part of a window, drawn into one frame: every part shows its own scene
// exactly as a full redraw of that scene's balls, what no part covers stays black, each scene is
// built from its own seed and sized from its part, and the areas to show lie where they changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "linux/BallPictures.h"
#include "x11/MonitorScenes.h"

namespace {

// The seeds a layout asked for, by offset.
struct ASeedLog {
    std::vector<unsigned> offsets;
    ASceneSeeds Seeds() {
        return [this](unsigned offset) {
            offsets.push_back(offset);
            return 300u + offset;
        };
    }
};

// The first pixel of the window's frame that is not what part i's scene alone draws (or black,
// outside every part); empty when there is none.
std::string FirstDifference(AMonitorScenes& scenes, int width, int height) {
    std::vector<std::uint32_t> expected(static_cast<size_t>(width) * height, 0);
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        const ASceneArea& area = scenes.AreaOf(i);
        AFrameDamage fresh;
        fresh.Next(scenes.Scene(i).World().balls, area.width, area.height);
        APixelFrame alone;
        alone.Resize(area.width, area.height);
        alone.Draw(fresh);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                expected[static_cast<size_t>(area.y + y) * width + area.x + x] = alone.At(x, y);
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (scenes.Frame().At(x, y) != expected[static_cast<size_t>(y) * width + x]) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return "";
}

bool Inside(const AScreenRect& r, const ASceneArea& a) {
    return r.left >= a.x && r.top >= a.y && r.right <= a.x + a.width && r.bottom <= a.y + a.height;
}

TEST(MonitorScenes, EachPartShowsItsOwnSceneAndTheRestStaysBlack) {
    constexpr int WIDTH = 320, HEIGHT = 200;
    struct ACase {
        const char* what;
        std::vector<ASceneArea> parts;
        std::vector<ASceneArea> scenes; // as laid out
    };
    const ACase cases[] = {
        {"two monitors of unequal heights",
         {{160, 200, 0, 0}, {160, 100, 160, 0}},
         {{160, 200, 0, 0}, {160, 100, 160, 0}}},
        {"the primary on the right first",
         {{160, 100, 160, 0}, {160, 200, 0, 0}},
         {{160, 100, 160, 0}, {160, 200, 0, 0}}},
        {"three, one with a gap around it",
         {{100, 200, 0, 0}, {100, 200, 100, 0}, {80, 60, 220, 70}},
         {{100, 200, 0, 0}, {100, 200, 100, 0}, {80, 60, 220, 70}}},
        {"a part past the window's edge is cut, an empty one dropped",
         {{200, 200, 200, 0}, {50, 50, 400, 0}, {200, 200, 0, 0}},
         {{120, 200, 200, 0}, {200, 200, 0, 0}}},
        {"no part: one scene over the window", {}, {{WIDTH, HEIGHT, 0, 0}}},
    };
    struct AMemory {
        const char* what;
        int stride; // 0: the scenes' own memory
    };
    for (const AMemory memory : {AMemory{"own memory", 0}, AMemory{"lent memory", WIDTH + 24}}) {
        for (const ACase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + memory.what);
            std::vector<std::uint32_t> image(static_cast<size_t>(memory.stride) * HEIGHT, 0);
            AMonitorScenes scenes(12, 7, BallPicture);
            ASeedLog seeds;
            scenes.Layout(WIDTH, HEIGHT, c.parts, seeds.Seeds(),
                          memory.stride != 0 ? image.data() : nullptr, memory.stride);
            ASSERT_EQ(scenes.SceneCount(), static_cast<int>(c.scenes.size()));
            for (int i = 0; i < scenes.SceneCount(); ++i) {
                SCOPED_TRACE(i);
                const ASceneArea& area = scenes.AreaOf(i);
                EXPECT_EQ(area.width, c.scenes[i].width);
                EXPECT_EQ(area.height, c.scenes[i].height);
                EXPECT_EQ(area.x, c.scenes[i].x);
                EXPECT_EQ(area.y, c.scenes[i].y);
                // Its own world box, and balls sized from its own height.
                EXPECT_EQ(scenes.Scene(i).World().boxMax.x, area.width);
                EXPECT_EQ(scenes.Scene(i).World().boxMax.y, area.height);
                EXPECT_EQ(scenes.Scene(i).Width(), area.width);
                EXPECT_EQ(seeds.offsets[static_cast<size_t>(i)], static_cast<unsigned>(i));
            }
            const std::vector<AScreenRect> first = scenes.Draw();
            ASSERT_EQ(first.size(), 1u) << "the first frame shows the whole window";
            EXPECT_EQ(first[0], (AScreenRect{0, 0, WIDTH, HEIGHT}));
            ASSERT_EQ(FirstDifference(scenes, WIDTH, HEIGHT), "") << "the first frame";
            for (int f = 0; f < 120; ++f) {
                scenes.Update();
                for (const AScreenRect& area : scenes.Draw()) {
                    bool inPart = false;
                    for (int i = 0; i < scenes.SceneCount(); ++i) {
                        inPart = inPart || Inside(area, scenes.AreaOf(i));
                    }
                    ASSERT_TRUE(inPart) << "an area to show outside every part, frame " << f;
                }
                ASSERT_EQ(FirstDifference(scenes, WIDTH, HEIGHT), "") << "frame " << f;
            }
        }
    }
}

// The scenes are apart: their own balls (built from their own seeds), all moving on.
TEST(MonitorScenes, EveryScenesBallsMoveOnAndStayInsideIt) {
    AMonitorScenes scenes(10, 20, BallPicture);
    ASeedLog seeds;
    scenes.Layout(300, 100, {{150, 100, 0, 0}, {150, 100, 150, 0}}, seeds.Seeds());
    ASSERT_EQ(scenes.SceneCount(), 2);
    std::vector<double> radii[2];
    std::vector<AVector> before;
    for (int i = 0; i < 2; ++i) {
        for (const ABall& ball : scenes.Scene(i).World().balls) {
            radii[i].push_back(ball.radius);
        }
        before.push_back(scenes.Scene(i).World().balls[0].position);
    }
    EXPECT_NE(radii[0], radii[1]) << "equal parts, other seeds: other balls";
    for (int f = 0; f < 200; ++f) {
        scenes.Update();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const AVector& now = scenes.Scene(i).World().balls[0].position;
        EXPECT_TRUE(now.x != before[static_cast<size_t>(i)].x ||
                    now.y != before[static_cast<size_t>(i)].y)
            << "the first ball has not moved";
        for (const ABall& ball : scenes.Scene(i).World().balls) {
            EXPECT_GE(ball.position.x, 0.0);
            EXPECT_LE(ball.position.x, 150.0);
        }
    }
}

} // namespace

namespace {

// Spanning: one world over the parts, moved once per Update and drawn by every part where its
// monitor is, exactly as one frame of the world over the whole window shows it there; black
// where no monitor is.
TEST(MonitorScenes, SpanningPartsShareOneWorldAndDrawItWhereTheirMonitorsAre) {
    constexpr int WIDTH = 320, HEIGHT = 200;
    const std::vector<ASceneArea> parts = {{160, 200, 0, 0}, {160, 120, 160, 40}};
    AMonitorScenes scenes(8, 20, BallPicture, true);
    ASeedLog seeds;
    scenes.Layout(WIDTH, HEIGHT, parts, seeds.Seeds());
    ASSERT_NE(scenes.SpanWorld(), nullptr);
    EXPECT_EQ(seeds.offsets, std::vector<unsigned>{0}) << "one world, one seed";
    ASSERT_EQ(scenes.SceneCount(), 2);

    // The same world built alone, moved alike, drawn over the whole window.
    const std::vector<AScreenRect> monitors = {{0, 0, 160, 200}, {160, 40, 320, 160}};
    ASpanWorld alone(8, 20);
    alone.Layout(monitors, monitors.front(), 300);
    APixelScene whole(8, 20, BallPicture);
    whole.ShowPart(alone, {0, 0, WIDTH, HEIGHT}, WIDTH, HEIGHT);
    const AScreenRect none[] = {{160, 0, 320, 40}, {160, 160, 320, 200}};
    for (int f = 0; f < 400; ++f) {
        if (f > 0) {
            scenes.Update();
            alone.Advance(StepLength(20));
        }
        scenes.Draw();
        whole.Draw();
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const bool outside =
                    std::any_of(std::begin(none), std::end(none), [x, y](const AScreenRect& r) {
                        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    });
                ASSERT_EQ(scenes.Frame().At(x, y), outside ? 0u : whole.Frame().At(x, y))
                    << "pixel " << x << "," << y << " frame " << f;
            }
        }
    }
}

TEST(MonitorScenes, SpanningOnePartIsTheOneScene) {
    AMonitorScenes spanning(8, 7, BallPicture, true);
    AMonitorScenes plain(8, 7, BallPicture);
    ASeedLog seeds;
    spanning.Layout(320, 200, {{320, 200, 0, 0}}, seeds.Seeds());
    plain.Layout(320, 200, {{320, 200, 0, 0}}, seeds.Seeds());
    EXPECT_EQ(spanning.SpanWorld(), nullptr);
    for (int f = 0; f < 50; ++f) {
        spanning.Update();
        plain.Update();
    }
    spanning.Draw();
    plain.Draw();
    EXPECT_EQ(spanning.Frame().Pixels(), plain.Frame().Pixels());
}

} // namespace
