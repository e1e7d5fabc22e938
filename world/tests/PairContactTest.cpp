// The cheap test that settles most pairs before the full contact rule runs must never settle a
// pair to which the full rule gives a contact time: the world's contact time and the full rule
// agree to the bit, in running scenes and in pairs at the far ends of the double range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "scene/SceneBuilding.h"
#include "world/BallEnvironment.h"
#include "world/PairContact.h"
#include "world/tests/RandomScene.h"
#include "world/tests/TestBall.h"

namespace {

std::uint64_t Bits(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

std::string Describe(const ABall& b) {
    char text[200];
    std::snprintf(text, sizeof text, "(%a, %a) r %a v (%a, %a)", b.position.x, b.position.y,
                  b.radius, b.velocity.x, b.velocity.y);
    return text;
}

// Counts pairs held against the full rule; keeps the first disagreement for the failure message.
class AAgreement {
public:
    // Both orders of the pair: the world's contact time against the full rule, bit for bit.
    void Check(const ABall& first, const ABall& second, double boxExtent) {
        CheckOrdered(first, second, boxExtent);
        CheckOrdered(second, first, boxExtent);
    }

    std::uint64_t pairs = 0;
    std::uint64_t settled = 0;  // pairs the cheap test settled
    std::uint64_t contacts = 0; // pairs the full rule gives a contact time
    std::uint64_t disagreements = 0;
    std::string firstDisagreement;

private:
    void CheckOrdered(const ABall& first, const ABall& second, double boxExtent) {
        const APairTerms q = PairTerms(first, second);
        const double full = FullPairContactTime(first, second, q, boxExtent);
        const double fast = PairContactTime(first, second, boxExtent);
        ++pairs;
        settled += ApartAndNotMeeting(q) ? 1 : 0;
        contacts += full < NO_COLLISION ? 1 : 0;
        if (Bits(fast) != Bits(full) && disagreements++ == 0) {
            char text[120];
            std::snprintf(text, sizeof text, ": fast %a, full %a (c %a, b %a, a %a)", fast, full,
                          q.c, q.b, q.a);
            firstDisagreement = Describe(first) + " and " + Describe(second) + text;
        }
    }
};

struct SceneCase {
    double width;
    double height;
    int count;
    int steps;
};

// Every pair of running scenes, at every step: resting, touching after impacts, crowded and sparse.
TEST(PairContact, CheapTestAgreesWithTheFullRuleInRunningScenes) {
    const SceneCase cases[] = {
        {100, 100, 30, 300},   {640, 480, 50, 300},   {1920, 1080, 50, 400},
        {1920, 1080, 21, 400}, {3840, 2160, 50, 300}, {2000, 100, 50, 300},
    };
    AAgreement agreement;
    std::uint32_t seed = 7;
    for (const SceneCase& c : cases) {
        for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
            ABallEnvironment world;
            ARandomSceneParams params;
            params.width = c.width;
            params.height = c.height;
            params.count = c.count;
            params.seed = seed;
            ASSERT_GT(BuildRandomScene(world, params), 1);
            const double boxExtent = BoxExtent(world.boxMin, world.boxMax);
            const double dt = StepLength(1 + static_cast<int>(seed % 20));
            for (int s = 0; s < c.steps; ++s) {
                for (std::size_t i = 0; i + 1 < world.balls.size(); ++i) {
                    for (std::size_t j = i + 1; j < world.balls.size(); ++j) {
                        agreement.Check(world.balls[i], world.balls[j], boxExtent);
                    }
                }
                world.Step(dt);
            }
        }
    }
    std::printf("%llu pairs, %llu settled by the cheap test, %llu contacts\n",
                static_cast<unsigned long long>(agreement.pairs),
                static_cast<unsigned long long>(agreement.settled),
                static_cast<unsigned long long>(agreement.contacts));
    EXPECT_EQ(agreement.disagreements, 0u) << "first: " << agreement.firstDisagreement;
    // Both sides of the cheap test ran: it settles the great majority, and the full rule still
    // found contacts among the rest.
    EXPECT_GT(agreement.settled, agreement.pairs * 8 / 10);
    EXPECT_GT(agreement.contacts, 1000u);
}

// Pairs of a few pixels scaled by powers of two from far below the smallest normal double to
// beyond the largest, velocities scaled apart from positions, some components replaced by zeros,
// subnormals, infinities or NaN; a share of them touching to within rounding. There the squares
// underflow to zero or overflow to infinity, the corners the reasoning behind the cheap test
// covers and the scenes never reach.
TEST(PairContact, CheapTestAgreesWithTheFullRuleAcrossTheDoubleRange) {
    const double extremes[] = {0.0,
                               -0.0,
                               std::numeric_limits<double>::denorm_min(),
                               -std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    std::mt19937 rng(424242);
    const auto unit = [&rng] { return UnitRandom(rng); };
    const auto power = [&rng] { return static_cast<int>(rng() % 2201u) - 1100; };
    AAgreement agreement;
    for (int n = 0; n < 400000; ++n) {
        const int positionScale = power();
        const int velocityScale = rng() % 4u == 0 ? positionScale : power();
        ABall first = Ball({0, 0, 0}, {0, 0, 0});
        ABall second = Ball({0, 0, 0}, {0, 0, 0});
        first.radius = std::ldexp(1.0 + 40.0 * unit(), positionScale);
        second.radius = std::ldexp(1.0 + 40.0 * unit(), positionScale);
        first.position = AVector(std::ldexp(1000.0 * unit(), positionScale),
                                 std::ldexp(1000.0 * unit(), positionScale), 0);
        if (rng() % 3u == 0) {
            // Touching to within rounding, along a random direction.
            const double angle = 6.283185307179586 * unit();
            const double R = first.radius + second.radius;
            second.position = AVector(first.position.x + R * std::cos(angle),
                                      first.position.y + R * std::sin(angle), 0);
        } else {
            second.position = AVector(std::ldexp(1000.0 * unit(), positionScale),
                                      std::ldexp(1000.0 * unit(), positionScale), 0);
        }
        for (ABall* b : {&first, &second}) {
            b->velocity = AVector(std::ldexp(20.0 * unit() - 10.0, velocityScale),
                                  std::ldexp(20.0 * unit() - 10.0, velocityScale), 0);
        }
        if (rng() % 8u == 0) {
            double* fields[] = {&first.position.x, &first.position.y,  &first.velocity.x,
                                &first.velocity.y, &second.position.x, &second.velocity.y};
            *fields[rng() % 6u] = extremes[rng() % 8u];
        }
        agreement.Check(first, second, 1920.0);
    }
    std::printf("%llu pairs, %llu settled by the cheap test, %llu contacts\n",
                static_cast<unsigned long long>(agreement.pairs),
                static_cast<unsigned long long>(agreement.settled),
                static_cast<unsigned long long>(agreement.contacts));
    EXPECT_EQ(agreement.disagreements, 0u) << "first: " << agreement.firstDisagreement;
    EXPECT_GT(agreement.settled, agreement.pairs / 4);
    EXPECT_GT(agreement.contacts, agreement.pairs / 20);
}

struct PairCase {
    const char* name;
    ABall first;
    ABall second;
    double expected; // contact time from the full rule
    bool settled;    // whether the cheap test settles the pair
};

// Each side of the cheap test, and the pairs it must leave to the full rule.
TEST(PairContact, WhatTheCheapTestSettles) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PairCase cases[] = {
        {"apart and approaching: roots 10 and 2", Ball({0, 0, 0}, {5, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), 2.0, false},
        {"apart and separating, real roots (both negative)", Ball({0, 0, 0}, {-5, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION, true},
        {"apart, approaching on a path that misses", Ball({0, 50, 0}, {5, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION, true},
        {"apart, grazing: discriminant exactly 0", Ball({0, 20, 0}, {5, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION, true},
        {"apart, at rest relative to each other", Ball({0, 0, 0}, {3, 4, 0}),
         Ball({30, 0, 0}, {3, 4, 0}), NO_COLLISION, true},
        {"apart, approaching so slowly that b² and a underflow to 0",
         Ball({0, 0, 0}, {1e-170, 0, 0}), Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION, true},
        {"apart, so fast that a overflows", Ball({0, 0, 0}, {1e200, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION, true},
        {"apart, a NaN velocity", Ball({0, 0, 0}, {nan, 0, 0}), Ball({30, 0, 0}, {0, 0, 0}),
         NO_COLLISION, true},
        {"touching exactly and approaching", Ball({0, 0, 0}, {5, 0, 0}),
         Ball({20, 0, 0}, {0, 0, 0}), 0.0, false},
        {"touching exactly, approaching so slowly that b² underflows to 0: touches now",
         Ball({0, 0, 0}, {1e-170, 0, 0}), Ball({20, 0, 0}, {0, 0, 0}), 0.0, false},
        {"touching exactly and separating", Ball({0, 0, 0}, {-5, 0, 0}),
         Ball({20, 0, 0}, {0, 0, 0}), NO_COLLISION, false},
        {"overlapping and approaching", Ball({0, 0, 0}, {5, 0, 0}), Ball({15, 0, 0}, {0, 0, 0}),
         NO_COLLISION, false},
        {"overlapping and separating", Ball({0, 0, 0}, {-5, 0, 0}), Ball({15, 0, 0}, {0, 0, 0}),
         NO_COLLISION, false},
        {"a NaN position", Ball({nan, 0, 0}, {5, 0, 0}), Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION,
         false},
        {"an infinite position", Ball({-inf, 0, 0}, {5, 0, 0}), Ball({30, 0, 0}, {0, 0, 0}),
         NO_COLLISION, true},
    };
    ABallEnvironment world;
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool swapped : {false, true}) {
            const ABall& first = swapped ? c.second : c.first;
            const ABall& second = swapped ? c.first : c.second;
            const APairTerms q = PairTerms(first, second);
            EXPECT_EQ(ApartAndNotMeeting(q), c.settled) << (swapped ? "swapped" : "");
            EXPECT_EQ(Bits(FullPairContactTime(first, second, q, 0.0)), Bits(c.expected))
                << (swapped ? "swapped" : "");
            EXPECT_EQ(Bits(world.ContactTime(first, second)), Bits(c.expected))
                << (swapped ? "swapped" : "");
        }
    }
}

} // namespace
