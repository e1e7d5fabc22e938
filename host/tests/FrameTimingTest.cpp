#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/FrameTiming.h"

namespace {

struct Case {
    const char* what;
    std::uint32_t now, lastUpdate, lastDraw;
    bool update, draw;
};

TEST(CallsDue, TableOfTickStamps) {
    const Case cases[] = {
        // The loop starts with lastUpdate = now and lastDraw = 0.
        {"loop entry: draw only", 5000, 5000, 0, false, true},
        {"12 ms: nothing", 5012, 5000, 5000, false, false},
        {"13 ms: both, exactly at the interval", 5013, 5000, 5000, true, true},
        {"update due, draw not", 5020, 5000, 5010, true, false},
        {"tick counter wrapped: 0xFFFFFFF8 -> 5 is 13 ms", 5, 0xFFFFFFF8u, 0xFFFFFFF8u, true, true},
        {"wrapped, 12 ms: nothing", 4, 0xFFFFFFF8u, 0xFFFFFFF8u, false, false},
        {"first pass soon after start-up of the machine", 3, 3, 0, false, false},
        {"loop entry near the wrap: draw is due", 0xFFFFFFF0u, 0xFFFFFFF0u, 0, false, true},
    };
    for (const Case& c : cases) {
        DueCalls due = CallsDue(c.now, c.lastUpdate, c.lastDraw, 13.0, 13.0);
        EXPECT_EQ(due.update, c.update) << c.what;
        EXPECT_EQ(due.draw, c.draw) << c.what;
    }
}

TEST(CallsDue, FractionalIntervalsComparedAsDoubles) {
    EXPECT_FALSE(CallsDue(1012, 1000, 1000, 12.5, 12.5).update);
    EXPECT_TRUE(CallsDue(1013, 1000, 1000, 12.5, 12.5).update);
    // Differences above 2^31 stay positive: no signed overflow turns them into "not yet".
    EXPECT_TRUE(CallsDue(0x80000010u, 0, 0, 13.0, 13.0).draw);
    // Intervals apply separately.
    DueCalls due = CallsDue(1020, 1000, 1000, 13.0, 50.0);
    EXPECT_TRUE(due.update);
    EXPECT_FALSE(due.draw);
}

TEST(MillisecondsToNextCall, WaitEndsExactlyWhenTheEarlierCallIsDue) {
    struct WaitCase {
        const char* what;
        std::uint32_t now, lastUpdate, lastDraw;
        double updateInterval, drawInterval;
        std::uint32_t wait;
    };
    const WaitCase cases[] = {
        {"loop entry: the first Draw is due at once", 5000, 5000, 0, 13.0, 13.0, 0},
        {"both just called: one whole interval", 5000, 5000, 5000, 13.0, 13.0, 13},
        {"update sooner than draw", 5010, 5000, 5005, 13.0, 13.0, 3},
        {"draw sooner than update", 5010, 5005, 5000, 13.0, 13.0, 3},
        {"one tick short", 5012, 5000, 5000, 13.0, 13.0, 1},
        {"due exactly now", 5013, 5000, 5000, 13.0, 13.0, 0},
        {"overdue", 9000, 5000, 5000, 13.0, 13.0, 0},
        {"fractional interval rounds up", 1000, 1000, 1000, 12.5, 50.0, 13},
        {"fraction left rounds up to a whole tick", 1012, 1000, 1000, 12.5, 50.0, 1},
        {"tick counter wrapped between the stamps", 2, 0xFFFFFFF8u, 0xFFFFFFF8u, 13.0, 13.0, 3},
        {"wrapped and due", 5, 0xFFFFFFF8u, 0xFFFFFFF8u, 13.0, 13.0, 0},
        {"stamp just before the wrap, now just after", 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 13.0, 13.0, 12},
        {"a call that never comes due leaves the other's wait", 1000, 1000, 1000, 13.0, 1e12, 13},
        {"neither ever due: the longest wait", 1000, 1000, 1000, 1e12, 1e12, LONGEST_FRAME_WAIT},
        {"zero interval is always due", 1000, 1000, 1000, 0.0, 13.0, 0},
    };
    for (const WaitCase& c : cases) {
        EXPECT_EQ(MillisecondsToNextCall(c.now, c.lastUpdate, c.lastDraw, c.updateInterval,
                                         c.drawInterval),
                  c.wait)
            << c.what;
    }
}

// The wait and the due rule agree at every tick: the loop never wakes too early, and never
// sleeps through a due call (also across the wrap-around of the tick counter).
TEST(MillisecondsToNextCall, AgreesWithCallsDueAtEveryTick) {
    const std::uint32_t starts[] = {0u, 5000u, 0xFFFFFFF0u, 0xFFFFFFFFu};
    const double intervals[] = {13.0, 12.5, 1.0, 40.25};
    for (std::uint32_t start : starts) {
        for (double interval : intervals) {
            const std::uint32_t lastUpdate = start;
            const std::uint32_t lastDraw = start - 7u;
            for (std::uint32_t t = 0; t < 60; ++t) {
                const std::uint32_t now = start + t;
                const std::uint32_t wait =
                    MillisecondsToNextCall(now, lastUpdate, lastDraw, interval, interval);
                const DueCalls dueNow = CallsDue(now, lastUpdate, lastDraw, interval, interval);
                EXPECT_EQ(wait == 0, dueNow.update || dueNow.draw) << start << " +" << t;
                if (wait > 0) {
                    const DueCalls before =
                        CallsDue(now + wait - 1, lastUpdate, lastDraw, interval, interval);
                    const DueCalls at =
                        CallsDue(now + wait, lastUpdate, lastDraw, interval, interval);
                    EXPECT_FALSE(before.update || before.draw) << start << " +" << t;
                    EXPECT_TRUE(at.update || at.draw) << start << " +" << t;
                }
            }
        }
    }
}

// ---- Spaced frames (on battery) ----

TEST(SpacedCallsDue, TableOfGridPoints) {
    struct SpacedCase {
        const char* what;
        std::uint32_t now;
        ATickPoint lastUpdate, lastDraw;
        std::uint32_t updates;
        bool draw;
        ATickPoint updateAfter, drawAfter;
        double updateInterval = 13.0;
        double drawInterval = 33.0;
    };
    const double NaN = std::nan("");
    const std::uint32_t HOUR_ON = 5000 + 3600000;
    const std::uint32_t MOST = MOST_UPDATES_PER_SPACED_DRAW;
    const SpacedCase cases[] = {
        // The loop starts with lastUpdate = now and lastDraw = 0.
        {"loop entry: Draw at once, no Update", 5000, {5000}, {0}, 0, true, {5000}, {5000}},
        {"32 ms after a Draw: nothing", 5032, {5000}, {5000}, 0, false, {5000}, {5000}},
        {"33 ms: two Updates of 26 ms, Draw", 5033, {5000}, {5000}, 2, true, {5026}, {5033}},
        {"39 ms since the last Update: three", 5033, {4994}, {5000}, 3, true, {5033}, {5033}},
        // A tick coarser than a millisecond: the Draw comes late, its grid point stays.
        {"46 ms: on the grid", 5046, {5000}, {5000}, 3, true, {5039}, {5033}},
        {"48 ms: still on the grid", 5048, {5000}, {5000}, 3, true, {5039}, {5033}},
        // Held up for longer: the grid starts from now, the Updates keep theirs.
        {"49 ms: the grid from now", 5049, {5000}, {5000}, 3, true, {5039}, {5049}},
        {"65 ms: the grid from now", 5065, {5000}, {5000}, 5, true, {5065}, {5065}},
        // A whole frame late: the time is lost, both grids start from now.
        {"66 ms: one Update", 5066, {5000}, {5000}, 1, true, {5066}, {5066}},
        {"an hour (rested)", HOUR_ON, {5000}, {5000}, 1, true, {HOUR_ON}, {HOUR_ON}},
        {"late, no Update due", 5066, {5060}, {5000}, 0, true, {5060}, {5066}},
        // Fractional intervals: the grids keep their fractions of a tick.
        {"fractions", 1034, {1000, .25}, {1000, .5}, 2, true, {1025, .25}, {1033, .8}, 12.5, 33.3},
        {"a fraction short", 1033, {1000}, {1000, .5}, 0, false, {1000}, {1000, .5}, 12.5, 33.3},
        {"tick counter wrapped", 0x11, {0xFFFFFFF0u}, {0xFFFFFFF0u}, 2, true, {0x0A}, {0x11}},
        {"beyond the most: dropped", 5033, {5000}, {5000}, MOST, true, {5033}, {5033}, 0.25},
        {"no-number update interval", 5033, {5000}, {5000}, 0, true, {5000}, {5033}, NaN},
        {"no-number draw interval: due", 5001, {5000}, {5000}, 0, true, {5000}, {5001}, 13, NaN},
    };
    for (const SpacedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ATickPoint lastUpdate = c.lastUpdate;
        ATickPoint lastDraw = c.lastDraw;
        const ASpacedCalls due =
            SpacedCallsDue(c.now, lastUpdate, lastDraw, c.updateInterval, c.drawInterval);
        EXPECT_EQ(due.updates, c.updates);
        EXPECT_EQ(due.draw, c.draw);
        EXPECT_EQ(lastUpdate.tick, c.updateAfter.tick);
        EXPECT_NEAR(lastUpdate.fraction, c.updateAfter.fraction, 1e-9);
        EXPECT_EQ(lastDraw.tick, c.drawAfter.tick);
        EXPECT_NEAR(lastDraw.fraction, c.drawAfter.fraction, 1e-9);
    }
}

// A millisecond tick (Wine's) and Windows' tick of 64 steps a second.
std::uint32_t MillisecondTick(double t) {
    return static_cast<std::uint32_t>(std::floor(t));
}
std::uint32_t WindowsTick(double t) {
    return static_cast<std::uint32_t>(std::floor(std::floor(t / 15.625) * 15.625));
}

// What a loop by a rule did: the tick of each Draw and the Updates made before it.
struct ALoopRecord {
    std::vector<std::uint32_t> drawTicks;
    std::vector<std::uint32_t> updatesBefore;
};

// Ten seconds of a loop by the spaced rule that sleeps exactly as long as it is told.
ALoopRecord RunSpaced(std::uint32_t (*tick)(double), double start, double updateInterval,
                      double drawInterval) {
    ALoopRecord record;
    ATickPoint lastUpdate{tick(start)};
    ATickPoint lastDraw{0};
    std::uint32_t updates = 0;
    for (double t = start; t < start + 10000.0;) {
        const ASpacedCalls due =
            SpacedCallsDue(tick(t), lastUpdate, lastDraw, updateInterval, drawInterval);
        updates += due.updates;
        if (due.draw) {
            record.drawTicks.push_back(tick(t));
            record.updatesBefore.push_back(updates);
            continue; // the loop looks again before it sleeps
        }
        EXPECT_EQ(due.updates, 0u) << "an Update without a Draw";
        const std::uint32_t wait = MillisecondsToSpacedDraw(tick(t), lastDraw, drawInterval);
        EXPECT_GT(wait, 0u) << "asked to wait 0 ms with nothing due: a busy loop";
        t += wait > 0 ? wait : 1;
    }
    return record;
}

// The same ten seconds by the usual rule: the Updates made by each tick.
std::vector<std::uint32_t> UsualUpdatesByTick(double start, double updateInterval) {
    std::vector<std::uint32_t> updatesBy;
    std::uint32_t lastUpdate = MillisecondTick(start);
    std::uint32_t lastDraw = 0;
    std::uint32_t updates = 0;
    for (std::uint32_t now = lastUpdate; now < MillisecondTick(start + 10000.0); ++now) {
        for (;;) { // every pass at this tick, as the loop makes them
            const DueCalls due = CallsDue(now, lastUpdate, lastDraw, updateInterval, 13.0);
            if (!due.update && !due.draw) {
                break;
            }
            if (due.update) {
                ++updates;
                lastUpdate = now;
            }
            if (due.draw) {
                lastDraw = now;
            }
        }
        updatesBy.push_back(updates);
    }
    return updatesBy;
}

// On a steady clock the spaced rule draws on its grid, at most one tick late, and before each Draw
// the world has made exactly the Updates of the time passed: the balls keep their speed.
TEST(SpacedCallsDue, FramesOnTheirGridTheWorldAtItsUsualPace) {
    const struct {
        const char* what;
        std::uint32_t (*tick)(double);
        double tickStep;
        double updateInterval, drawInterval;
    } cases[] = {
        {"1 ms tick", MillisecondTick, 1.0, 13.0, 33.0},
        {"Windows' tick", WindowsTick, 15.625, 13.0, 33.0},
        {"1 ms tick, fractional intervals", MillisecondTick, 1.0, 12.5, 33.3},
        {"Windows' tick, a longer frame", WindowsTick, 15.625, 13.0, 50.0},
    };
    const double start = 1000000.0; // a tick count that both models show as it is
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ALoopRecord run = RunSpaced(c.tick, start, c.updateInterval, c.drawInterval);
        ASSERT_GE(run.drawTicks.size(), 2u);
        const std::uint32_t first = run.drawTicks.front();
        EXPECT_EQ(first, c.tick(start)) << "the first Draw comes at once";
        EXPECT_EQ(run.updatesBefore.front(), 0u);
        const double expectedDraws = 10000.0 / c.drawInterval;
        EXPECT_NEAR(static_cast<double>(run.drawTicks.size()), expectedDraws, 1.0);
        for (size_t i = 1; i < run.drawTicks.size(); ++i) {
            const double since = run.drawTicks[i] - first;
            const double gridPoint = static_cast<double>(i) * c.drawInterval;
            ASSERT_GE(since, gridPoint) << "Draw " << i << " before its time";
            ASSERT_LT(since, gridPoint + c.tickStep) << "Draw " << i << " a tick late or more";
            ASSERT_GE(static_cast<double>(run.drawTicks[i] - run.drawTicks[i - 1]),
                      c.drawInterval - c.tickStep)
                << "Draw " << i;
            ASSERT_EQ(run.updatesBefore[i], static_cast<std::uint32_t>(since / c.updateInterval))
                << "the world's steps by Draw " << i;
        }
    }
}

// On a millisecond tick the spaced rule's world is, at each of its Draws, exactly where the usual
// rule's is at the same tick: the same steps, seen less often.
TEST(SpacedCallsDue, TheUsualRulesWorldSeenLessOften) {
    const double start = 1000000.0;
    const ALoopRecord spaced = RunSpaced(MillisecondTick, start, 13.0, 33.0);
    const std::vector<std::uint32_t> usual = UsualUpdatesByTick(start, 13.0);
    const std::uint32_t first = MillisecondTick(start);
    for (size_t i = 0; i < spaced.drawTicks.size(); ++i) {
        const std::uint32_t at = spaced.drawTicks[i] - first;
        ASSERT_LT(at, usual.size());
        ASSERT_EQ(spaced.updatesBefore[i], usual[at]) << "Draw " << i << " at +" << at << " ms";
    }
}

// A loop held up (a busy machine) loses the time, as by the usual rule, instead of catching up in
// a burst; from there the frames keep a grid of their own.
TEST(SpacedCallsDue, AHoldUpLosesTheTimeAndStartsAGridAnew) {
    ATickPoint lastUpdate{5000};
    ATickPoint lastDraw{5000};
    ASSERT_EQ(SpacedCallsDue(5033, lastUpdate, lastDraw, 13, 33).updates, 2u);
    // Held up for half a second.
    ASpacedCalls due = SpacedCallsDue(5533, lastUpdate, lastDraw, 13, 33);
    EXPECT_TRUE(due.draw);
    EXPECT_EQ(due.updates, 1u);
    EXPECT_EQ(MillisecondsToSpacedDraw(5533, lastDraw, 33), 33u);
    due = SpacedCallsDue(5566, lastUpdate, lastDraw, 13, 33);
    EXPECT_TRUE(due.draw);
    EXPECT_EQ(due.updates, 2u); // 33 ms since the Update at 5533, steps of 13
    due = SpacedCallsDue(5599, lastUpdate, lastDraw, 13, 33);
    EXPECT_EQ(due.updates, 3u); // 66 ms since 5533: five steps in all
}

// A loop on a busy machine wakes late by any amount. Its Draws never come closer than the
// interval less the lag the grid keeps; between hold-ups of a whole frame the world keeps its
// pace to within one step, and it never runs ahead of the time passed.
TEST(SpacedCallsDue, ABusyMachinesLoopNeitherCrowdsFramesNorRushesTheWorld) {
    ATickPoint lastUpdate{1000};
    ATickPoint lastDraw{0};
    std::uint32_t now = 1000;
    std::uint32_t seed = 12345;
    std::uint32_t updates = 0;
    std::vector<std::uint32_t> drawTicks, updatesBefore;
    while (now < 61000) {
        const ASpacedCalls due = SpacedCallsDue(now, lastUpdate, lastDraw, 13.0, 33.0);
        updates += due.updates;
        if (due.draw) {
            drawTicks.push_back(now);
            updatesBefore.push_back(updates);
        }
        // Woken when asked, or later by up to 60 ms, more often a little than much.
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t late = ((seed >> 16) % 61) * ((seed >> 8) % 2) / (1 + (seed >> 4) % 3);
        now += MillisecondsToSpacedDraw(now, lastDraw, 33.0) + late;
    }
    ASSERT_GT(drawTicks.size(), 600u);
    // A Draw that lost the time came two intervals or more after the grid point before it, which
    // lay less than the kept lag before the Draw before.
    const std::uint32_t holdUp = 2 * 33 - 16;
    size_t stretchStart = 0;
    size_t holdUps = 0;
    for (size_t i = 1; i < drawTicks.size(); ++i) {
        const std::uint32_t gap = drawTicks[i] - drawTicks[i - 1];
        ASSERT_GE(gap, 33u - 16u) << "Draw " << i;
        if (gap >= holdUp) {
            ++holdUps;
            stretchStart = i;
            continue;
        }
        const double passed = (drawTicks[i] - drawTicks[stretchStart]) / 13.0;
        const double stepped = updatesBefore[i] - updatesBefore[stretchStart];
        ASSERT_NEAR(stepped, passed, 1.0) << "Draw " << i;
    }
    EXPECT_GT(holdUps, 0u) << "the loop was never held up: the test shows nothing of it";
    EXPECT_LE(updates, (drawTicks.back() - 1000) / 13) << "the world ran ahead of the time";
}

// The wait and the due rule agree at every tick: the loop never wakes before the Draw is due, and
// never sleeps through it (also across the wrap-around of the tick counter).
TEST(MillisecondsToSpacedDraw, AgreesWithSpacedCallsDueAtEveryTick) {
    const ATickPoint points[] = {{0u}, {5000u, 0.5}, {0xFFFFFFF0u}, {0xFFFFFFFFu, 0.9}};
    const double intervals[] = {33.0, 33.3, 1.0, 50.25};
    for (const ATickPoint& point : points) {
        for (double interval : intervals) {
            for (std::uint32_t t = 0; t < 120; ++t) {
                const std::uint32_t now = point.tick + t;
                auto due = [&point, interval](std::uint32_t at) {
                    ATickPoint lastUpdate = point;
                    ATickPoint lastDraw = point;
                    return SpacedCallsDue(at, lastUpdate, lastDraw, 13.0, interval).draw;
                };
                const std::uint32_t wait = MillisecondsToSpacedDraw(now, point, interval);
                EXPECT_EQ(wait == 0, due(now)) << point.tick << " +" << t;
                if (wait > 0) {
                    EXPECT_FALSE(due(now + wait - 1)) << point.tick << " +" << t;
                    EXPECT_TRUE(due(now + wait)) << point.tick << " +" << t;
                }
            }
        }
    }
}

} // namespace
