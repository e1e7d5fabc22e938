// The growth rule on samples made here: flat programs with the noise real ones show pass, leaks
// of the sizes that matter fail, however the noise lies over them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/night/GrowthRule.h"

namespace {

// A night of `count` samples, `interval` seconds apart, each value made by `value(i, t)`.
template <typename F>
AResourceSeries Series(AGrowthKind kind, int count, double interval, F value) {
    AResourceSeries s{"resource", kind, {}, {}};
    for (int i = 0; i < count; ++i) {
        const double t = (i + 1) * interval;
        s.seconds.push_back(t);
        s.values.push_back(value(i, t));
    }
    return s;
}

// Reproducible noise in [-1, 1].
double Noise(int i) {
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<double>(x % 2001u) / 1000.0 - 1.0;
}

constexpr double PAGE = 4096.0;
constexpr double MIB = 1024.0 * 1024.0;

} // namespace

TEST(TheilSenSlope, IsTheMedianOfThePairwiseSlopes) {
    const ASlope line = TheilSenSlope({0, 1, 2, 3}, {5, 7, 9, 11});
    EXPECT_DOUBLE_EQ(line.median, 2.0);
    EXPECT_DOUBLE_EQ(line.low, 2.0) << "no doubt about a straight line";
    EXPECT_DOUBLE_EQ(line.high, 2.0);
    // One wild point moves a least-squares line, not the median.
    EXPECT_DOUBLE_EQ(TheilSenSlope({0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1000, 1, 1, 1}).median, 0.0);
    // Points at the same time give no slope; nothing to fit gives 0.
    EXPECT_DOUBLE_EQ(TheilSenSlope({1, 1, 1}, {1, 5, 9}).median, 0.0);
    EXPECT_DOUBLE_EQ(TheilSenSlope({}, {}).median, 0.0);
    // An even number of slopes (0, 1/2, 1, 4/3, 3/2, 3): the mean of the two middle ones.
    EXPECT_DOUBLE_EQ(TheilSenSlope({0, 1, 2, 3}, {0, 1, 1, 4}).median, (1.0 + 4.0 / 3.0) / 2.0);
}

// The interval holds the true slope under noise, and narrows as the night grows longer.
TEST(TheilSenSlope, ItsIntervalHoldsTheTrueSlopeAndNarrowsWithMoreSamples) {
    double previousWidth = 1e300;
    for (int count : {15, 60, 240, 960}) {
        SCOPED_TRACE(std::to_string(count) + " samples");
        std::vector<double> x, y;
        for (int i = 0; i < count; ++i) {
            x.push_back(i * 3.0);
            y.push_back(100.0 * x.back() + 50000.0 * Noise(i));
        }
        const ASlope slope = TheilSenSlope(x, y);
        EXPECT_LE(slope.low, 100.0);
        EXPECT_GE(slope.high, 100.0);
        EXPECT_LT(slope.high - slope.low, previousWidth);
        previousWidth = slope.high - slope.low;
    }
    EXPECT_LT(previousWidth, 40.0);
}

// A minute's night: 3.5 s cycles, warm-up 15 s, a simulated hour of 60 s. The table holds what a
// flat program looks like (pages that come and go, allocator steps, a start-up that settles) and
// what leaks look like (a little on every stimulus, pages every few cycles, one object a cycle).
TEST(GrowthRule, JudgesMinuteNightsOfFlatAndLeakingPrograms) {
    const AGrowthRule rule{15.0, 60.0};
    const double cycle = 3.5;
    const int samples = 17;
    const struct {
        const char* what;
        AResourceSeries series;
        bool flat;
    } cases[] = {
        {"constant", Series(gkBytes, samples, cycle, [](int, double) { return 40 * MIB; }), true},
        {"a few pages that come and go",
         Series(gkBytes, samples, cycle,
                [](int i, double) { return 40 * MIB + std::round(Noise(i) * 4) * PAGE; }),
         true},
        {"start-up growth that settles within the warm-up",
         Series(gkBytes, samples, cycle,
                [](int, double t) { return 40 * MIB + (t < 14 ? t * MIB : 14 * MIB); }),
         true},
        {"one allocator step early after the warm-up",
         Series(gkBytes, samples, cycle,
                [](int, double t) { return 40 * MIB + (t > 22 ? 33 * PAGE : 0); }),
         true},
        {"one step of 24 pages in the middle of the run, level before and after",
         Series(gkBytes, samples, cycle,
                [](int, double t) { return 40 * MIB + (t > 35 ? 24 * PAGE : 0); }),
         true},
        {"a lone spike late in the run",
         Series(gkBytes, samples, cycle,
                [](int i, double) { return 40 * MIB + (i == samples - 2 ? 8 * MIB : 0); }),
         true},
        {"a heap that comes and goes by half a MiB as windows change size (the display mode's)",
         Series(gkBytes, samples, cycle,
                [](int i, double) { return 40 * MIB + std::round(Noise(i) * 64) * PAGE; }),
         true},
        {"32 KiB a second under that noise",
         Series(gkBytes, samples, cycle,
                [](int i, double t) {
                    return 40 * MIB + t * 32768 + std::round(Noise(i) * 64) * PAGE;
                }),
         false},
        {"1 KiB a frame at 77 frames a second",
         Series(gkBytes, samples, cycle, [](int, double t) { return 40 * MIB + t * 77 * 1024; }),
         false},
        {"4 KiB a stimulus (two a second) under noise of 16 pages",
         Series(gkBytes, samples, cycle,
                [](int i, double t) { return 40 * MIB + t * 8192 + Noise(i) * 16 * PAGE; }),
         false},
        {"a page a cycle: 70 KiB a simulated hour",
         Series(gkBytes, samples, cycle, [](int i, double) { return 40 * MIB + i * PAGE; }), false},
        {"a page every second cycle: 35 KiB a simulated hour, but 2 MiB a real hour if frames "
         "drive it, which the night cannot tell",
         Series(gkBytes, samples, cycle, [](int i, double) { return 40 * MIB + (i / 2) * PAGE; }),
         false},
        {"no objects gained", Series(gkObjects, samples, cycle, [](int, double) { return 37; }),
         true},
        {"an object made and freed within some cycles",
         Series(gkObjects, samples, cycle, [](int i, double) { return 37 + (i % 3 == 0); }), true},
        {"an object a cycle",
         Series(gkObjects, samples, cycle, [](int i, double) { return 37 + i; }), false},
        {"an object every fourth cycle",
         Series(gkObjects, samples, cycle, [](int i, double) { return 37 + i / 4; }), false},
        {"one object made in the middle of the run and kept (a cache made on first use)",
         Series(gkObjects, samples, cycle, [](int, double t) { return 37 + (t > 35); }), true},
        {"a cache of five objects made at once late in the run",
         Series(gkObjects, samples, cycle, [](int, double t) { return 37 + 5 * (t > 50); }), true},
        {"one object kept and one made and freed every other cycle",
         Series(gkObjects, samples, cycle, [](int i, double t) { return 37 + (t > 30) + (i % 2); }),
         true},
        {"too short a night to judge: four samples after the warm-up",
         Series(gkObjects, 8, cycle, [](int, double) { return 37; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AGrowthVerdict v = JudgeGrowth(c.series, rule);
        EXPECT_EQ(v.flat, c.flat) << "growth per simulated hour " << v.perHour << " ("
                                  << v.lowPerHour << " .. " << v.highPerHour << "), limit "
                                  << v.limitPerHour << ", samples " << v.judgedSamples;
    }
}

// Objects at one a simulated hour against a lone object kept: a night of 60 s at a simulated
// hour of 15 s (four hours, a sample every 3 s), whatever the moment the steps come.
TEST(GrowthRule, ObjectsGrowWhenTheLevelTheyHoldRisesMoreThanOnce) {
    const AGrowthRule rule{15.0, 15.0};
    for (double phase = 0.0; phase < 15.0; phase += 1.5) {
        SCOPED_TRACE("steps " + std::to_string(phase) + " s into each hour");
        // What is out for a moment: up to two objects at one sample in three.
        const auto transient = [](int i) { return std::round(Noise(i) + 1.0) * (i % 3 == 1); };
        const struct {
            const char* what;
            AResourceSeries series;
            bool flat;
        } cases[] = {
            {"an object a simulated hour",
             Series(gkObjects, 20, 3.0,
                    [&](int, double t) { return 9 + std::floor((t + phase) / 15.0); }),
             false},
            {"an object a simulated hour under objects out for a moment",
             Series(gkObjects, 20, 3.0,
                    [&](int i, double t) {
                        return 9 + std::floor((t + phase) / 15.0) + transient(i);
                    }),
             false},
            {"one object made and kept",
             Series(gkObjects, 20, 3.0, [&](int, double t) { return 9 + (t > 20.0 + phase); }),
             true},
            {"one object made and kept under objects out for a moment",
             Series(gkObjects, 20, 3.0,
                    [&](int i, double t) { return 9 + (t > 20.0 + phase) + transient(i); }),
             true},
            {"only objects out for a moment",
             Series(gkObjects, 20, 3.0,
                    [&](int i, double) { return 9 + transient(i + static_cast<int>(phase)); }),
             true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const AGrowthVerdict v = JudgeGrowth(c.series, rule);
            EXPECT_EQ(v.flat, c.flat) << "rises of the held level " << v.levelRises;
        }
    }
}

TEST(GrowthRule, LevelRisesLeaveOutTheLastTwoSamples) {
    const struct {
        std::vector<double> values;
        size_t rises;
    } cases[] = {
        {{}, 0},
        {{3, 3, 3, 3}, 0},
        {{3, 4, 4, 4, 5, 5, 5}, 2},
        {{3, 4, 3, 4, 4, 4}, 1}, // the level held from the second sample on is 3
        {{3, 3, 4, 4, 5, 5}, 1}, // 5 from the second last sample on
        {{3, 3, 4, 5, 5, 5}, 2},
        {{3, 3, 3, 3, 4, 5}, 0}, // only the last two samples higher
        {{5, 4, 3, 3, 3}, 0},    // falling
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelRises(c.values), c.rises) << ::testing::PrintToString(c.values);
    }
}

// Growth that frames drive is not compressed: held against the limit per real hour, a long
// night sees 64 KiB a real hour under the noise of resident memory, and a minute's night does
// under the noise of the heap in use, though per simulated hour either is a thousand bytes or so.
TEST(GrowthRule, GrowthIsHeldToTheLimitPerRealHourToo) {
    const double atLimit = MAX_BYTES_PER_HOUR / REAL_HOUR_SECONDS;
    // Resident memory: a page or two that come and go. The heap in use: tens of bytes.
    const double pages = 2 * PAGE;
    const double bytes = 32.0;
    const struct {
        const char* what;
        double seconds;
        double perSecond;
        double noise;
        bool flat;
    } cases[] = {
        {"an hour's night, 70 KiB a real hour", 3600.0, atLimit * 1.1, pages, false},
        {"an hour's night, 56 KiB a real hour", 3600.0, atLimit * 0.875, pages, true},
        {"an hour's night, flat", 3600.0, 0.0, pages, true},
        {"a minute's night cannot see 64 KiB a real hour among pages", 60.0, atLimit, pages, true},
        {"a minute's night sees 100 KiB a real hour among bytes", 60.0, atLimit * 1.6, bytes,
         false},
        {"a minute's night, flat among bytes", 60.0, 0.0, bytes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int count = static_cast<int>(c.seconds / 3.0);
        // Rounded to the allocator's 16 bytes.
        const AResourceSeries s = Series(gkBytes, count, 3.0, [&](int i, double t) {
            return 40 * MIB + std::round((t * c.perSecond + Noise(i) * c.noise) / 16) * 16;
        });
        const AGrowthVerdict v = JudgeGrowth(s, {std::min(120.0, c.seconds / 4), 60.0});
        EXPECT_EQ(v.flat, c.flat) << "per real hour " << v.perRealHour << " (from "
                                  << v.lowPerRealHour << ")";
        EXPECT_LT(v.perHour, MAX_BYTES_PER_HOUR / 20) << "far below the limit per simulated hour";
    }
}

// Samples the subject could not read are left out, not taken as values.
TEST(GrowthRule, LeavesOutValuesNotSampled) {
    AResourceSeries s = Series(gkBytes, 40, 3.0, [](int, double) { return 40 * MIB; });
    for (size_t i = 10; i < s.values.size(); i += 3) {
        s.values[i] = NOT_SAMPLED;
    }
    const AGrowthVerdict v = JudgeGrowth(s, {15.0, 60.0});
    EXPECT_EQ(v.judgedSamples, 26u) << "36 after the warm-up, 10 of them not read";
    EXPECT_TRUE(v.flat);
    for (double& value : s.values) {
        value = NOT_SAMPLED;
    }
    EXPECT_EQ(JudgeGrowth(s, {15.0, 60.0}).judgedSamples, 0u);
    EXPECT_FALSE(JudgeGrowth(s, {15.0, 60.0}).flat);
}

// The simulated hour scales the slope: the same samples grow 60 times as much per hour when an
// hour is a real one, and the warm-up keeps the start's samples out of the fit.
TEST(GrowthRule, GrowthIsPerSimulatedHourAfterTheWarmUp) {
    const AResourceSeries s =
        Series(gkBytes, 100, 1.0, [](int, double t) { return t < 30 ? 0.0 : 16.0 * (t - 30); });
    const AGrowthVerdict minuteHours = JudgeGrowth(s, {30.0, 60.0});
    EXPECT_EQ(minuteHours.judgedSamples, 71u);
    EXPECT_DOUBLE_EQ(minuteHours.perSecond, 16.0);
    EXPECT_DOUBLE_EQ(minuteHours.perHour, 960.0);
    EXPECT_TRUE(minuteHours.flat);
    const AGrowthVerdict realHours = JudgeGrowth(s, {30.0, 3600.0});
    EXPECT_DOUBLE_EQ(realHours.perHour, 57600.0);
    EXPECT_TRUE(realHours.flat) << "56 KiB per hour is below 64 KiB";
    EXPECT_FALSE(JudgeGrowth(s, {30.0, 4200.0}).flat) << "65.6 KiB per hour is not";
    EXPECT_EQ(JudgeGrowth(s, {0.0, 60.0}).judgedSamples, 100u);
}
