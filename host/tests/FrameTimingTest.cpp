#include <gtest/gtest.h>

#include <cstdint>

#include "host/FrameTiming.h"

namespace {

struct Case {
    const char* what;
    std::uint32_t now, lastUpdate, lastDraw;
    bool update, draw;
};

TEST(FramesDue, TableOfTickStamps) {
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
        FrameDue due = FramesDue(c.now, c.lastUpdate, c.lastDraw, 13.0, 13.0);
        EXPECT_EQ(due.update, c.update) << c.what;
        EXPECT_EQ(due.draw, c.draw) << c.what;
    }
}

TEST(FramesDue, FractionalIntervalsComparedAsDoubles) {
    EXPECT_FALSE(FramesDue(1012, 1000, 1000, 12.5, 12.5).update);
    EXPECT_TRUE(FramesDue(1013, 1000, 1000, 12.5, 12.5).update);
    // Differences above 2^31 stay positive: no signed overflow turns them into "not yet".
    EXPECT_TRUE(FramesDue(0x80000010u, 0, 0, 13.0, 13.0).draw);
    // Intervals apply separately.
    FrameDue due = FramesDue(1020, 1000, 1000, 13.0, 50.0);
    EXPECT_TRUE(due.update);
    EXPECT_FALSE(due.draw);
}

} // namespace
