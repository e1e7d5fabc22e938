// One world over two monitors of different heights, each monitor's scene drawing its own part:
// every part shows exactly what a frame over the whole bounding box shows there, at any scale, so a
// ball crossing between monitors is drawn on both without a tear; and nothing is ever drawn where
// no monitor is.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linux/BallPictures.h"
#include "linux/PixelScene.h"
#include "linux/SpanWorld.h"

namespace {

// Monitors side by side, the second shorter and lower: a step in the outline, two inner corners.
const std::vector<AScreenRect> MONITORS = {{0, 0, 640, 360}, {640, 40, 1040, 340}};
const AScreenRect BOUNDS{0, 0, 1040, 360};

AScreenRect Scaled(const AScreenRect& r, double scale) {
    return {static_cast<int>(std::lround(r.left * scale)),
            static_cast<int>(std::lround(r.top * scale)),
            static_cast<int>(std::lround(r.right * scale)),
            static_cast<int>(std::lround(r.bottom * scale))};
}

bool Lit(const APixelFrame& frame, const AScreenRect& area) {
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, frame.Height()); ++y) {
        for (int x = std::max(area.left, 0); x < std::min(area.right, frame.Width()); ++x) {
            if (frame.At(x, y) != 0) {
                return true;
            }
        }
    }
    return false;
}

TEST(SpanScene, EveryPartShowsWhatTheWholeShowsThereAtAnyScale) {
    for (const double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        ASpanWorld span(6, 20);
        span.Layout(MONITORS, MONITORS[0], 5);
        // A ball sent across the edge between the monitors, through the middle of the shared edge.
        ABall& crossing = span.World().balls.front();
        crossing.position.x = 600.0;
        crossing.position.y = 190.0;
        crossing.velocity = AVector(2.0, 0.1, 0.0);
        span.World().ClearCollidingGroups();
        span.World().ComputeAllWallTimes();

        APixelScene whole(6, 20, BallPicture);
        whole.ShowPart(span, BOUNDS, Scaled(BOUNDS, scale).Width(), Scaled(BOUNDS, scale).Height());
        std::vector<std::unique_ptr<APixelScene>> parts;
        for (const AScreenRect& monitor : MONITORS) {
            parts.push_back(std::make_unique<APixelScene>(6, 20, BallPicture));
            parts.back()->ShowPart(span, monitor, Scaled(monitor, scale).Width(),
                                   Scaled(monitor, scale).Height());
        }
        bool seenOnBoth = false;
        for (int frame = 0; frame < 300; ++frame) {
            if (frame > 0) {
                span.Advance(StepLength(20));
            }
            whole.Draw();
            for (std::size_t m = 0; m < MONITORS.size(); ++m) {
                parts[m]->Draw();
                const AScreenRect at = Scaled(MONITORS[m], scale);
                const APixelFrame& mine = parts[m]->Frame();
                for (int y = 0; y < mine.Height(); ++y) {
                    for (int x = 0; x < mine.Width(); ++x) {
                        ASSERT_EQ(mine.At(x, y), whole.Frame().At(x + at.left, y + at.top))
                            << "monitor " << m << " pixel " << x << "," << y << " frame " << frame;
                    }
                }
            }
            // The crossing ball's square in each part's pixels.
            const double left = (crossing.position.x - crossing.radius) * scale;
            const double right = (crossing.position.x + crossing.radius) * scale;
            const double edge = 640.0 * scale;
            if (left < edge - 2.0 && right > edge + 2.0) {
                const AScreenRect second = Scaled(MONITORS[1], scale);
                const int top = static_cast<int>((crossing.position.y - crossing.radius) * scale);
                const int bottom =
                    static_cast<int>((crossing.position.y + crossing.radius) * scale);
                seenOnBoth =
                    seenOnBoth ||
                    (Lit(parts[0]->Frame(),
                         {static_cast<int>(edge) - 2, top, static_cast<int>(edge), bottom}) &&
                     Lit(parts[1]->Frame(), {0, top - second.top, 2, bottom - second.top}));
            }
        }
        EXPECT_TRUE(seenOnBoth) << "the ball crossing the edge shows on both monitors at once";
        EXPECT_GT(crossing.position.x, 0.0);
    }
}

// The parts drawn in place in one window's memory, as a window over both monitors lays them out:
// the strips of the bounding box that no monitor shows stay black (a sprite's square reaches a
// little beyond its ball, and each part clips it at its monitor's edges).
TEST(SpanScene, NothingIsDrawnWhereNoMonitorIs) {
    ASpanWorld span(50, 20);
    span.Layout(MONITORS, MONITORS[0], 11);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(BOUNDS.Width()) * BOUNDS.Height());
    std::vector<std::unique_ptr<APixelScene>> parts;
    for (const AScreenRect& monitor : MONITORS) {
        parts.push_back(std::make_unique<APixelScene>(50, 20, BallPicture));
        parts.back()->ShowPart(span, monitor, monitor.Width(), monitor.Height(),
                               &window[static_cast<std::size_t>(monitor.top) * BOUNDS.Width() +
                                       static_cast<std::size_t>(monitor.left)],
                               BOUNDS.Width());
    }
    const auto lit = [&window](const AScreenRect& area) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (window[static_cast<std::size_t>(y) * BOUNDS.Width() + x] != 0) {
                    return true;
                }
            }
        }
        return false;
    };
    const AScreenRect above{640, 0, 1040, 40};
    const AScreenRect below{640, 340, 1040, 360};
    int nearTheStrips = 0; // frames with a ball's square reaching into a strip
    for (int frame = 0; frame < 3000; ++frame) {
        span.Advance(StepLength(20));
        for (auto& part : parts) {
            part->Draw();
        }
        for (const ABall& ball : span.World().balls) {
            ASSERT_TRUE(span.Region().Contains(ball, 1e-6))
                << ball.position.x << "," << ball.position.y << " frame " << frame;
            const AScreenRect square = SpriteSquareOf(ball);
            nearTheStrips +=
                !Intersection(square, above).IsEmpty() || !Intersection(square, below).IsEmpty();
        }
        ASSERT_FALSE(lit(above)) << "frame " << frame;
        ASSERT_FALSE(lit(below)) << "frame " << frame;
    }
    EXPECT_GT(nearTheStrips, 0) << "no ball came near the strips: the test showed nothing";
    EXPECT_TRUE(lit({0, 0, 1040, 360}));
}

TEST(SpanScene, ALayoutAnewGivesThePartsTheNewBalls) {
    ASpanWorld span(10, 5);
    span.Layout(MONITORS, MONITORS[0], 1);
    APixelScene part(10, 5, BallPicture);
    part.ShowPart(span, MONITORS[0], MONITORS[0].Width(), MONITORS[0].Height());
    part.Draw();
    const std::vector<std::uint32_t> before(part.Frame().Pixels());
    span.Layout(MONITORS, MONITORS[0], 2);
    part.Draw();
    EXPECT_NE(part.Frame().Pixels(), before);
    // The same frame as a part that was shown the new world from the start.
    APixelScene fresh(10, 5, BallPicture);
    fresh.ShowPart(span, MONITORS[0], MONITORS[0].Width(), MONITORS[0].Height());
    fresh.Draw();
    EXPECT_EQ(part.Frame().Pixels(), fresh.Frame().Pixels());
}

} // namespace
