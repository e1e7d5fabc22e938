// Pacing by the compositor's frames: each frame moves the world by the time that passed, so the
// balls follow the Windows saver's trajectory at any refresh rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "host/FrameTiming.h"
#include "linux/PixelScene.h"
#include "scene/SceneBuilding.h"
#include "wayland/FramePacing.h"

namespace {

// Every ball's centre, sorted (the world reorders its balls as it steps).
std::vector<std::pair<double, double>> Centres(APixelScene& scene) {
    std::vector<std::pair<double, double>> centres;
    for (const ABall& ball : scene.World().balls) {
        centres.emplace_back(ball.position.x, ball.position.y);
    }
    std::sort(centres.begin(), centres.end());
    return centres;
}

// A scene of 21 balls without pictures: only the motion matters here.
APixelScene MakeScene(int speed) {
    APixelScene scene(21, speed, [](int) { return nullptr; });
    scene.Layout(640, 480, 12345);
    return scene;
}

TEST(FramePacing, MovesTheWorldByTheTimeThatPassed) {
    struct ACase {
        const char* name;
        std::vector<std::uint32_t> stamps;
        std::vector<double> milliseconds; // world time of each frame, in milliseconds at the rate
    };
    const ACase cases[] = {
        {"the first frame moves nothing", {5000}, {0}},
        {"60 Hz", {1000, 1016, 1033, 1050}, {0, 16, 17, 17}},
        {"144 Hz", {0, 6, 13, 20, 27}, {0, 6, 7, 7, 7}},
        {"a late frame makes up for the time", {0, 16, 49}, {0, 16, 33}},
        {"the clock wraps", {0xFFFFFFF0u, 0x00000004u}, {0, 20}},
        {"after a long gap the world resumes where it stopped",
         {0, 16, 60016, 60032},
         {0, 16, MAX_FRAME_GAP_MS, 16}},
        {"two frames at one time move nothing", {7, 7}, {0, 0}},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int speed : {1, 7, 20}) {
            SCOPED_TRACE(speed);
            AFramePacing pacing(speed);
            const double perMs = StepLength(speed) / UPDATE_INTERVAL_MS;
            for (std::size_t i = 0; i < c.stamps.size(); ++i) {
                EXPECT_DOUBLE_EQ(pacing.WorldTimeFor(c.stamps[i]), c.milliseconds[i] * perMs)
                    << "frame " << i;
            }
        }
    }
}

TEST(FramePacing, RestartMakesTheNextFrameTheFirst) {
    AFramePacing pacing(7);
    pacing.WorldTimeFor(100);
    EXPECT_GT(pacing.WorldTimeFor(116), 0.0);
    pacing.Restart();
    EXPECT_EQ(pacing.WorldTimeFor(5000), 0.0);
    EXPECT_DOUBLE_EQ(pacing.WorldTimeFor(5010), 10 * pacing.Rate());
}

// A world that several outputs show moves by the time that passed once, not once for each
// output: every frame brings it to its own stamp, and a stamp that another output's frame already
// passed moves nothing.
TEST(FramePacing, ASharedWorldMovesToTheLatestStampOfAnyOutput) {
    struct ACase {
        const char* name;
        std::vector<std::uint32_t> stamps; // as the frames of every output come, in turn
        std::vector<double> milliseconds;
    };
    const ACase cases[] = {
        {"the first frame moves nothing", {5000}, {0}},
        {"two outputs given one moment move the world once",
         {1000, 1000, 1016, 1016},
         {0, 0, 16, 0}},
        {"outputs out of step each move it by the time since the other",
         {1000, 1005, 1016, 1021},
         {0, 5, 11, 5}},
        {"a frame older than the latest moves nothing, and the next counts from the latest",
         {1000, 1020, 1010, 1036},
         {0, 20, 0, 16}},
        {"the clock wraps", {0xFFFFFFF0u, 0x00000004u, 0xFFFFFFF8u, 0x00000014u}, {0, 20, 0, 16}},
        {"after a long gap the world resumes where it stopped",
         {0, 16, 60016, 60010, 60032},
         {0, 16, MAX_FRAME_GAP_MS, 0, 16}},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        AFramePacing pacing(7);
        for (std::size_t i = 0; i < c.stamps.size(); ++i) {
            EXPECT_DOUBLE_EQ(pacing.WorldTimeTo(c.stamps[i]), c.milliseconds[i] * pacing.Rate())
                << "frame " << i;
        }
    }
}

// Outputs at 60 and 144 Hz whose frames come in any interleaving (each output's own in order):
// the world moves by the time from the first frame to the latest, as one output's frames move it.
TEST(FramePacing, ASharedWorldMovesByTheTimeThatPassedWhateverTheOrderOfTheOutputs) {
    std::mt19937 random(2024);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::uint32_t start = 0xFFFFF000u + static_cast<std::uint32_t>(round) * 97u;
        std::vector<std::uint32_t> sixty;
        std::vector<std::uint32_t> fast;
        for (int k = 0; k < 120; ++k) {
            sixty.push_back(static_cast<std::uint32_t>(start + 3 + k * 1000LL / 60));
        }
        for (int k = 0; k < 288; ++k) {
            fast.push_back(static_cast<std::uint32_t>(start + k * 1000LL / 144));
        }
        AFramePacing pacing(20);
        double moved = 0.0;
        std::size_t a = 0;
        std::size_t b = 0;
        std::optional<std::uint32_t> first;
        std::uint32_t latest = 0;
        while (a < sixty.size() || b < fast.size()) {
            const bool fromSixty = b == fast.size() || (a < sixty.size() && random() % 2 == 0);
            const std::uint32_t stamp = fromSixty ? sixty[a++] : fast[b++];
            moved += pacing.WorldTimeTo(stamp);
            if (!first) {
                first = latest = stamp;
            } else if (static_cast<std::uint32_t>(stamp - latest) < 0x80000000u) {
                latest = stamp;
            }
        }
        EXPECT_NEAR(moved, ElapsedTicks(latest, *first) * pacing.Rate(), 1e-9);
    }
}

// The Windows saver steps StepLength(speed) every 13 ms; frames at 60 Hz and at 144 Hz, stamped
// in whole milliseconds as compositors stamp them, must bring the balls to the same places at the
// same time, to rounding. 3250 ms is a whole number of 13 ms steps and of frames at both rates.
// Steps of other lengths round differently and collisions magnify the last bits, so "the same"
// means within a thousandth of a pixel: the same picture.
TEST(FramePacing, FollowsTheTrajectoryOfThirteenMillisecondSteps) {
    constexpr int SPAN_MS = 3250;
    constexpr double SAME_PLACE = 1e-3; // pixels
    for (int speed : {1, 7, 20}) {
        SCOPED_TRACE(speed);
        APixelScene stepped = MakeScene(speed);
        for (int t = 0; t < SPAN_MS; t += static_cast<int>(UPDATE_INTERVAL_MS)) {
            stepped.Update();
        }
        const auto expected = Centres(stepped);
        APixelScene unmoved = MakeScene(speed);
        ASSERT_NE(expected, Centres(unmoved))
            << "the balls must move, or the comparison says nothing";
        for (int hertz : {60, 144}) {
            SCOPED_TRACE(hertz);
            APixelScene paced = MakeScene(speed);
            AFramePacing pacing(speed);
            const std::uint32_t start = 777777; // any clock reading
            const int frames = SPAN_MS * hertz / 1000;
            for (int k = 0; k <= frames; ++k) {
                const auto stamp = static_cast<std::uint32_t>(start + k * 1000LL / hertz);
                paced.Advance(pacing.WorldTimeFor(stamp));
            }
            const auto reached = Centres(paced);
            ASSERT_EQ(reached.size(), expected.size());
            for (std::size_t i = 0; i < reached.size(); ++i) {
                EXPECT_NEAR(reached[i].first, expected[i].first, SAME_PLACE) << "ball " << i;
                EXPECT_NEAR(reached[i].second, expected[i].second, SAME_PLACE) << "ball " << i;
            }
        }
    }
}

} // namespace
