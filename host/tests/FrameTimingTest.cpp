#include <gtest/gtest.h>

#include <cstdint>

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

} // namespace
