// The display mode's frame clock, driven by a loop on a clock of the test's own: on mains it is
// the Windows saver's rule; under the battery's cap no two Draws come closer than the cap, the
// loop wakes only to draw, and the Updates made by each Draw keep the world within one step of
// the time that passed (the same steps at the same times as on mains), on a late loop and across
// the clock's wrap too; a long gap is not made up, and a resumed run draws at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/FrameTiming.h"
#include "linux/PowerRule.h"
#include "x11/HackPacing.h"

namespace {

struct ALoopCase {
    const char* what;
    double cap;
    std::uint32_t start;  // the clock at the start
    std::uint32_t late;   // how much later than asked each sleep ends
    std::uint32_t cost;   // how long a Draw takes
    double shortestFrame; // the shortest time expected between two Draws
};

struct ALoopRun {
    int updates = 0;
    int wakes = 0; // sleeps ended
    std::vector<std::uint32_t> draws;
    std::uint32_t shortestFrame = UINT32_MAX;
    double worstLag = 0.0; // at a Draw, how far the world's Updates were behind the clock, ms
    bool stalled = false;  // a pass with nothing to do asked for no sleep
};

// The frame loop of HackLoop_x11.cpp, for `length` ms: a pass that did something is followed by
// another at once; one that did nothing sleeps as long as asked.
ALoopRun RunLoop(const ALoopCase& c, std::uint32_t length) {
    ALoopRun run;
    AHackPacing pacing(c.start);
    pacing.SetFrameIntervalCap(c.cap);
    std::uint32_t now = c.start;
    while (static_cast<std::uint32_t>(now - c.start) < length) {
        const AHackPass pass = pacing.Take(now);
        run.updates += pass.updates;
        if (pass.draw) {
            if (!run.draws.empty()) {
                run.shortestFrame = std::min(run.shortestFrame, now - run.draws.back());
            }
            run.draws.push_back(now);
            const double worldTime = run.updates * UPDATE_INTERVAL_MS;
            run.worstLag = std::max(run.worstLag, static_cast<double>(now - c.start) - worldTime);
            now += c.cost;
        }
        if (pass.updates > 0 || pass.draw) {
            continue;
        }
        const std::uint32_t wait = pacing.Wait(now);
        if (wait == 0) {
            run.stalled = true;
            break;
        }
        now += wait + c.late;
        ++run.wakes;
    }
    return run;
}

TEST(HackPacing, DrawsNoCloserThanTheCapAndKeepsTheWorldOnTime) {
    const double CAP = BATTERY_FRAME_INTERVAL_MS;
    const ALoopCase cases[] = {
        {"mains", 0.0, 1000, 0, 0, DRAW_INTERVAL_MS},
        {"battery", CAP, 1000, 0, 0, CAP},
        {"battery, each sleep 4 ms late", CAP, 1000, 4, 0, CAP},
        {"battery, each Draw taking 20 ms", CAP, 1000, 0, 20, CAP},
        {"battery, each sleep 40 ms late", CAP, 1000, 40, 0, CAP},
        {"battery, across the clock's wrap", CAP, 0xFFFFF000u, 3, 2, CAP},
    };
    const std::uint32_t LENGTH = 10000;
    for (const ALoopCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ALoopRun run = RunLoop(c, LENGTH);
        ASSERT_FALSE(run.stalled);
        ASSERT_GT(run.draws.size(), 2u);
        EXPECT_GE(run.shortestFrame, c.shortestFrame);
        std::printf("%s: %zu frames, %d Updates, %d wakes in %u ms; shortest frame %u ms, world "
                    "at most %.0f ms behind\n",
                    c.what, run.draws.size(), run.updates, run.wakes, LENGTH, run.shortestFrame,
                    run.worstLag);
        if (c.cap > 0.0) {
            // One Update of every interval that passed: the world as far on as on mains.
            EXPECT_LT(run.worstLag, UPDATE_INTERVAL_MS);
            EXPECT_GE(run.worstLag, 0.0);
            // Nothing wakes the loop but the next Draw.
            EXPECT_LE(run.wakes, static_cast<int>(run.draws.size()));
            EXPECT_LE(static_cast<double>(run.draws.size()), LENGTH / c.cap + 1);
        } else {
            // The Windows saver's rule: a frame and an Update every 13 ms.
            EXPECT_NEAR(run.updates, LENGTH / UPDATE_INTERVAL_MS, 2.0);
            EXPECT_NEAR(static_cast<double>(run.draws.size()), LENGTH / DRAW_INTERVAL_MS, 2.0);
        }
    }
}

// The same run on mains and on battery: at each of the battery's Draws the world has made the
// Updates that mains had made by then, give or take the one due in between.
TEST(HackPacing, MakesTheSameUpdatesAsOnMainsByEachDraw) {
    AHackPacing mains(0);
    AHackPacing battery(0);
    battery.SetFrameIntervalCap(BATTERY_FRAME_INTERVAL_MS);
    int mainsUpdates = 0;
    int batteryUpdates = 0;
    int batteryDraws = 0;
    for (std::uint32_t now = 0; now < 5000; ++now) {
        mainsUpdates += mains.Take(now).updates;
        const AHackPass pass = battery.Take(now);
        batteryUpdates += pass.updates;
        if (pass.draw) {
            ++batteryDraws;
            SCOPED_TRACE(now);
            EXPECT_EQ(batteryUpdates, mainsUpdates);
        }
    }
    EXPECT_NEAR(batteryDraws, 5000 / BATTERY_FRAME_INTERVAL_MS, 1.0);
}

TEST(HackPacing, MakesUpNoLongGapAndDrawsAtOnceWhenResumed) {
    AHackPacing pacing(0);
    pacing.SetFrameIntervalCap(BATTERY_FRAME_INTERVAL_MS);
    EXPECT_TRUE(pacing.Take(0).draw); // the first frame at once
    EXPECT_EQ(pacing.Take(33).updates, 2);

    // Hidden for a second: the world goes on from where it stopped.
    const AHackPass afterGap = pacing.Take(1033);
    EXPECT_TRUE(afterGap.draw);
    EXPECT_EQ(afterGap.updates, static_cast<int>(MAX_CATCH_UP_MS / UPDATE_INTERVAL_MS));
    EXPECT_EQ(pacing.Wait(1033), 33u);
    EXPECT_EQ(pacing.Take(1066).updates, 2); // 26 of the 33 ms; 7 left toward the next

    // After a rest: a frame at once, no Update made up, the next after a full cap.
    pacing.Resume(5000);
    const AHackPass resumed = pacing.Take(5000);
    EXPECT_TRUE(resumed.draw);
    EXPECT_EQ(resumed.updates, 0);
    EXPECT_FALSE(pacing.Take(5032).draw);
    EXPECT_EQ(pacing.Wait(5032), 1u);
    EXPECT_EQ(pacing.Take(5033).updates, 2);

    // Back on mains, the Windows saver's rule from where it is.
    pacing.SetFrameIntervalCap(0.0);
    EXPECT_EQ(pacing.Wait(5033), 6u); // the Update of 5046
    const AHackPass onMains = pacing.Take(5046);
    EXPECT_EQ(onMains.updates, 1);
    EXPECT_TRUE(onMains.draw);
}

} // namespace
