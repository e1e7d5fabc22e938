// A change of scale shows the same scene in more or fewer pixels; a frame of another shape needs
// a new layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "linux/BallPictures.h"
#include "linux/PixelScene.h"

namespace {

// The balls the seed laid out, where the world had moved them, and moving on as they would have.
TEST(SceneRescale, KeepsEveryBallAndItsCourseAtTheNewSize) {
    struct ACase {
        const char* what;
        int width, height, newWidth, newHeight;
    };
    const ACase cases[] = {
        {"scale 1 to 1.5", 640, 360, 960, 540},
        {"scale 2 to 1", 800, 600, 400, 300},
        {"scale 1 to 1.25, one side rounded", 683, 384, 854, 480},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        APixelScene kept(30, 7, BallPicture);
        APixelScene still(30, 7, BallPicture); // the same scene, never rescaled
        kept.Layout(c.width, c.height, 77);
        still.Layout(c.width, c.height, 77);
        for (int f = 0; f < 40; ++f) {
            kept.Update();
            still.Update();
        }
        ASSERT_TRUE(kept.Rescale(c.newWidth, c.newHeight));
        EXPECT_EQ(kept.Width(), c.newWidth);
        EXPECT_EQ(kept.Height(), c.newHeight);
        const std::vector<AScreenRect> first = kept.Draw();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0], (AScreenRect{0, 0, c.newWidth, c.newHeight})) << "not drawn whole";

        const double byX = static_cast<double>(c.newWidth) / c.width;
        const double byY = static_cast<double>(c.newHeight) / c.height;
        const double by = std::min(byX, byY);
        // Now, and after a run of frames with walls and collisions on both sides.
        for (const int frames : {0, 200}) {
            for (int f = 0; f < frames; ++f) {
                kept.Update();
                still.Update();
            }
            auto keptBalls = kept.World().balls;
            auto stillBalls = still.World().balls;
            ASSERT_EQ(keptBalls.size(), stillBalls.size());
            // The world reorders its balls; both orders by the ball's size, then its place.
            const auto byPlace = [](const ABall& a, const ABall& b) {
                return a.radius != b.radius ? a.radius < b.radius
                                            : a.position.x < b.position.x;
            };
            std::sort(keptBalls.begin(), keptBalls.end(), byPlace);
            std::sort(stillBalls.begin(), stillBalls.end(), byPlace);
            for (size_t i = 0; i < keptBalls.size(); ++i) {
                SCOPED_TRACE("ball " + std::to_string(i) + " after " + std::to_string(frames) +
                             " frames");
                const ABall& a = keptBalls[i];
                const ABall& b = stillBalls[i];
                EXPECT_NEAR(a.radius, b.radius * by, 1e-9);
                // Where one side was rounded the two worlds differ by a part in a few thousand,
                // which their collisions soon grow: their courses are compared at the rescale.
                if (frames == 0 || byX == byY) {
                    EXPECT_NEAR(a.position.x, b.position.x * byX, 0.05 * by);
                    EXPECT_NEAR(a.position.y, b.position.y * byY, 0.05 * by);
                    EXPECT_NEAR(a.velocity.x, b.velocity.x * by, 1e-3 * by);
                    EXPECT_NEAR(a.velocity.y, b.velocity.y * by, 1e-3 * by);
                }
                EXPECT_NE(a.sprite, nullptr);
                EXPECT_GE(a.position.x - a.radius, -1e-6) << "outside the box";
                EXPECT_LE(a.position.x + a.radius, c.newWidth + 1e-6) << "outside the box";
                EXPECT_GE(a.position.y - a.radius, -1e-6) << "outside the box";
                EXPECT_LE(a.position.y + a.radius, c.newHeight + 1e-6) << "outside the box";
            }
        }
    }
}

TEST(SceneRescale, OnlyAFrameOfTheSameShapeKeepsTheScene) {
    struct ACase {
        const char* what;
        int newWidth, newHeight;
        bool kept;
    };
    // From 1366 x 768: at 1.25, 1707.5 rounds either way.
    const ACase cases[] = {
        {"the same size", 1366, 768, true},        {"scale 1.5", 2049, 1152, true},
        {"scale 1.25, rounded down", 1707, 960, true}, {"scale 1.25, rounded up", 1708, 960, true},
        {"scale 0.5", 683, 384, true},             {"wider", 1920, 768, false},
        {"another shape of the same area", 1024, 1024, false}, {"two pixels off", 2051, 1152, false},
        {"nothing", 0, 0, false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        APixelScene scene(12, 7, BallPicture);
        EXPECT_FALSE(scene.Rescale(c.newWidth, c.newHeight)) << "nothing was laid out";
        scene.Layout(1366, 768, 3);
        const ABall before = scene.World().balls.front();
        EXPECT_EQ(scene.Rescale(c.newWidth, c.newHeight), c.kept);
        if (!c.kept) {
            EXPECT_EQ(scene.Width(), 1366) << "a refused rescale changed the frame";
            EXPECT_EQ(scene.World().balls.front().position.x, before.position.x);
        }
    }
}

} // namespace
