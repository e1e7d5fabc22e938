// Long-running properties of the world over seeded random scenes, and hand-built scenes that
// push the event rules to their edges: chains of touching balls, balls wedged against walls,
// simultaneous contacts and extreme speed ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "world/BallEnvironment.h"
#include "scene/SceneBuilding.h"
#include "world/tests/RandomScene.h"
#include "world/tests/TestBall.h"
#include "world/tests/WorldWatch.h"

namespace {

// The world watch, reporting its first finding with the scene's name as a test failure.
class Watch {
public:
    Watch(const ABallEnvironment& world, std::string name)
        : watch_(world), name_(std::move(name)) {}

    // Returns false after the first failure so that the caller can stop early.
    bool Check() {
        const std::string failure = watch_.Check();
        if (!failure.empty()) {
            ADD_FAILURE() << name_ << ": " << failure;
            return false;
        }
        return true;
    }

    double worstDrift() const { return watch_.worstDrift(); }
    double closestShare() const { return watch_.closestShare(); }

private:
    AWorldWatch watch_;
    std::string name_;
};

struct SceneCase {
    double width;
    double height;
    int count;
    int steps;
};

TEST(Reliability, RandomScenesKeepEveryBallInsideEnergyAndMotion) {
    const SceneCase cases[] = {
        {100, 100, 1, 3000},    {100, 100, 8, 3000},    {100, 100, 30, 1500},
        {2000, 100, 50, 1500},  {2000, 100, 12, 3000},  {640, 480, 21, 3000},
        {640, 480, 50, 1500},   {1024, 768, 2, 3000},   {1920, 1080, 21, 3000},
        {1920, 1080, 50, 2000}, {3840, 2160, 50, 2000}, {3840, 2160, 5, 3000},
        {1280, 1024, 45, 2000}, {800, 600, 35, 2000},
    };
    std::uint32_t seed = 1;
    double worstDrift = 0.0;
    double closestShare = std::numeric_limits<double>::infinity();
    std::uint64_t resolves = 0;
    for (const SceneCase& c : cases) {
        for (int repeat = 0; repeat < 2; ++repeat, ++seed) {
            ABallEnvironment world;
            ARandomSceneParams params;
            params.width = c.width;
            params.height = c.height;
            params.count = c.count;
            params.seed = seed;
            const int placed = BuildRandomScene(world, params);
            ASSERT_GT(placed, 0);
            const std::string name = std::to_string(static_cast<int>(c.width)) + "x" +
                                     std::to_string(static_cast<int>(c.height)) + " with " +
                                     std::to_string(placed) + " balls, seed " +
                                     std::to_string(seed);
            Watch watch(world, name);
            const double dt = StepLength(1 + static_cast<int>(seed % 20));
            for (int s = 0; s < c.steps; ++s) {
                world.Step(dt);
                if (!watch.Check()) {
                    break;
                }
            }
            worstDrift = std::max(worstDrift, watch.worstDrift());
            closestShare = std::min(closestShare, watch.closestShare());
            resolves += world.counters.resolves;
        }
    }
    std::printf("worst relative energy drift %.3g, closest pair distance / (rA + rB) - 1 = %+.3g, "
                "over %llu collisions\n",
                worstDrift, closestShare - 1.0, static_cast<unsigned long long>(resolves));
    EXPECT_GT(resolves, 10000u); // the scenes did collide
}

void RunAndWatch(ABallEnvironment& world, const std::string& name, int steps, double dt = 0.72) {
    world.ComputeAllWallTimes();
    Watch watch(world, name);
    for (int s = 0; s < steps; ++s) {
        world.Step(dt);
        if (!watch.Check()) {
            return;
        }
    }
}

// A striker hits a row of touching balls whose last ball lies on the right wall's contact plane:
// the impulse runs through the row, off the wall and back, and the striker leaves alone.
TEST(Reliability, NewtonsCradleAgainstAWall) {
    for (int rowLength : {1, 4, 12}) {
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(610, 200, 0);
        for (int i = 0; i < rowLength; ++i) {
            world.AddBall(Ball({600.0 - 20.0 * i, 100, 0}, {0, 0, 0}));
        }
        const double strikerX = 600.0 - 20.0 * rowLength - 20.0;
        world.AddBall(Ball({strikerX, 100, 0}, {5, 0, 0}));
        RunAndWatch(world, "cradle of " + std::to_string(rowLength), 20);
        int moving = 0;
        for (const ABall& b : world.balls) {
            if (b.velocity.x != 0.0) {
                ++moving;
                EXPECT_EQ(b.velocity.x, -5.0) << rowLength;
                EXPECT_LT(b.position.x, strikerX) << rowLength;
            } else {
                EXPECT_GE(b.position.x, strikerX + 20.0) << rowLength;
            }
            EXPECT_EQ(b.velocity.y, 0.0);
        }
        EXPECT_EQ(moving, 1) << rowLength;
        EXPECT_GE(world.counters.resolves, 2u * rowLength);
    }
}

// A ball touching both walls of a corner and moving into it, pressed by a second ball along the
// diagonal; and a light ball pinned between a wall and a heavy ball that pushes toward the wall
// (it has to bounce back and forth many times without any time passing).
TEST(Reliability, BallsWedgedAgainstWalls) {
    {
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(400, 300, 0);
        const double d = 20.0 * std::sqrt(0.5);
        world.AddBall(Ball({10, 10, 0}, {-3, -3, 0}));
        world.AddBall(Ball({10 + d, 10 + d, 0}, {-1, -1, 0}));
        RunAndWatch(world, "corner", 200);
        for (const ABall& b : world.balls) {
            EXPECT_GT(b.position.x + b.position.y, 25.0); // both have left the corner
        }
    }
    {
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(800, 300, 0);
        const double light = 5.0 * 5.0 * 5.0 * 4.1887902047863905;
        const double heavy = 60.0 * 60.0 * 60.0 * 4.1887902047863905;
        world.AddBall(Ball({5, 150, 0}, {-2, 0, 0}, 5.0, light));
        world.AddBall(Ball({70, 150, 0}, {-1, 0, 0}, 60.0, heavy));
        RunAndWatch(world, "light ball pinned by a heavy one", 400);
        double heavyVx = 0.0;
        for (const ABall& b : world.balls) {
            if (b.radius == 60.0) {
                heavyVx = b.velocity.x;
            }
        }
        EXPECT_GT(heavyVx, 0.0); // the heavy ball was turned back
        EXPECT_GT(world.counters.resolves, 50u);
    }
}

// Two balls strike a resting middle ball from both sides at the same instant; three balls meet
// at one point from three directions.
TEST(Reliability, SimultaneousContacts) {
    {
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(640, 480, 0);
        world.AddBall(Ball({270, 240, 0}, {5, 0, 0}));
        world.AddBall(Ball({300, 240, 0}, {0, 0, 0}));
        world.AddBall(Ball({330, 240, 0}, {-5, 0, 0}));
        world.ComputeAllWallTimes();
        ASSERT_EQ(world.BuildCollidingGroups(), 2.0);
        ASSERT_EQ(world.collidingGroups.size(), 3u); // the outer pair alone would meet at 4.0
        ASSERT_EQ(world.collidingGroups[1]->time, 2.0);
        world.Step(3.0);
        // Resolved one after the other the outer balls leave at full speed, the middle one rests.
        for (const ABall& b : world.balls) {
            if (b.position.x < 290) {
                EXPECT_EQ(b.velocity.x, -5.0);
            } else if (b.position.x > 310) {
                EXPECT_EQ(b.velocity.x, 5.0);
            } else {
                EXPECT_EQ(b.velocity.x, 0.0);
                EXPECT_EQ(b.position.x, 300.0);
            }
        }
    }
    {
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(640, 480, 0);
        const double pi = 3.141592653589793;
        for (int k = 0; k < 3; ++k) {
            const double a = 2.0 * pi * k / 3.0;
            world.AddBall(Ball({320 + 60 * std::cos(a), 240 + 60 * std::sin(a), 0},
                               {-4 * std::cos(a), -4 * std::sin(a), 0}));
        }
        RunAndWatch(world, "three balls meeting", 30);
        EXPECT_GE(world.counters.resolves, 2u);
        // All three have turned away from the meeting point.
        for (const ABall& b : world.balls) {
            const double outward =
                (b.position.x - 320) * b.velocity.x + (b.position.y - 240) * b.velocity.y;
            EXPECT_GT(outward, 0.0);
        }
    }
}

// Position of a ball along the unit direction (ux, uy), measured from (x0, y0).
double Along(const ABall& b, double x0, double y0, double ux, double uy) {
    return (b.position.x - x0) * ux + (b.position.y - y0) * uy;
}

// A strikes B, which rests touching C on the line of the strike, at angle θ = 1° .. 89°. B and C
// touch only as closely as cos θ and sin θ let their centres be written, so their squared gap is
// a hair above or below zero by rounding; either way the impulse must pass from B to C. The fault
// this pins: with the gap a hair below zero, B and C counted as overlapping and B passed through.
TEST(Reliability, StrikeThroughATouchingPairAtEveryAngle) {
    const double pi = 3.141592653589793;
    for (int degrees = 1; degrees <= 89; ++degrees) {
        const double ux = std::cos(degrees * pi / 180.0);
        const double uy = std::sin(degrees * pi / 180.0);
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(640, 480, 0);
        world.AddBall(Ball({300 - 40 * ux, 240 - 40 * uy, 0}, {5 * ux, 5 * uy, 0})); // A
        world.AddBall(Ball({300, 240, 0}, {0, 0, 0}));                               // B
        world.AddBall(Ball({300 + 20 * ux, 240 + 20 * uy, 0}, {0, 0, 0}));           // C
        const std::string name = "strike at " + std::to_string(degrees) + " degrees";
        RunAndWatch(world, name, 20);           // A meets B at 4.0; the run lasts 14.4
        std::vector<ABall> balls = world.balls; // ordered along the line: A, B, C
        std::sort(balls.begin(), balls.end(), [&](const ABall& p, const ABall& q) {
            return Along(p, 300, 240, ux, uy) < Along(q, 300, 240, ux, uy);
        });
        const double expectedAlong[3] = {-20.0, 0.0, 20.0 + 5.0 * (14.4 - 4.0)};
        const double expectedSpeed[3] = {0.0, 0.0, 5.0};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(name + ", ball " + "ABC"[k]);
            EXPECT_NEAR(Along(balls[k], 300, 240, ux, uy), expectedAlong[k], 1e-9);
            EXPECT_NEAR(balls[k].velocity.x, expectedSpeed[k] * ux, 1e-12);
            EXPECT_NEAR(balls[k].velocity.y, expectedSpeed[k] * uy, 1e-12);
        }
    }
}

// A cue ball strikes the apex of a rack of six touching balls (rows of one, two and three), in
// several directions. The rack's centres are written from √3 and the direction's cosine and sine,
// so most of its touching pairs touch only to rounding; the break must set the rack moving
// without any two balls passing through each other.
TEST(Reliability, StruckRackOfSixTouchingBalls) {
    const double pi = 3.141592653589793;
    for (int degrees : {0, 30, 45, 90, 137, 200}) {
        const double ux = std::cos(degrees * pi / 180.0);
        const double uy = std::sin(degrees * pi / 180.0);
        // Rack coordinates: along the strike and across it, from the apex at (320, 240).
        auto at = [&](double along, double across) {
            return AVector(320 + along * ux - across * uy, 240 + along * uy + across * ux, 0);
        };
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(640, 480, 0);
        const double rowStep = 10.0 * std::sqrt(3.0); // 20 · cos 30°
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k <= row; ++k) {
                world.AddBall(Ball(at(row * rowStep, (k - 0.5 * row) * 20), {0, 0, 0}));
            }
        }
        world.AddBall(Ball(at(-100, 0), {5 * ux, 5 * uy, 0}));
        RunAndWatch(world, "rack struck at " + std::to_string(degrees) + " degrees", 200);
        EXPECT_GE(world.counters.resolves, 6u) << degrees;
    }
}

// A slides across the face of B, which it touches, with a closing speed of only 9e-9 of its speed,
// on a line of centres within 1e-8 rad of the x axis. The collision response cannot tell so slow
// an approach from none there, so a rule that resolved it at time 0 resolved it again at once, for
// ever: the world stood still. It must slide past instead.
TEST(Reliability, TouchingPairSlidingPastNearTheXAxisKeepsMoving) {
    const double pi = 3.141592653589793;
    struct AnAngle {
        const char* name;
        double radians; // direction from A to B
    };
    for (const AnAngle& angle : {AnAngle{"4e-9", 4e-9}, AnAngle{"6e-9", 6e-9},
                                 AnAngle{"8e-9", 8e-9}, AnAngle{"pi + 6e-9", pi + 6e-9}}) {
        const double ux = std::cos(angle.radians);
        const double uy = std::sin(angle.radians);
        const double closing = 9e-9;
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(640, 480, 0);
        world.AddBall(Ball({300, 240, 0}, {5 * (closing * ux - uy), 5 * (closing * uy + ux), 0}));
        world.AddBall(Ball({300 + 20 * ux, 240 + 20 * uy, 0}, {0, 0, 0}));
        RunAndWatch(world, std::string("sliding past at angle ") + angle.name, 40);
        EXPECT_EQ(world.counters.cappedSteps, 0u) << angle.name;
        const AVector d = world.balls[0].position - world.balls[1].position;
        EXPECT_GT(std::hypot(d.x, d.y), 100.0) << angle.name; // A has slid on and away
    }
}

// A striker runs into a row of touching balls, the impulse passes to the far end, and the row is
// left at rest but for the leftovers of rounding (about 1e-14 px per unit of time). Those move its
// balls by whole ulps now and then, so the row's touching pairs drift a little into each other;
// after hundreds of steps the striker, back from the walls, hits the row again and the impulse
// must still pass. The cases are rows among 3000 random ones where a rounding allowance of 256 ε
// instead of 4096 ε let a struck ball pass through its neighbour, between steps 499 and 564.
TEST(Reliability, RowStruckAgainAfterRestingOnRoundingLeftovers) {
    struct ARowCase {
        int balls;
        double radius;
        int degrees; // direction of the row and of the strike
        double speed;
    };
    const ARowCase cases[] = {
        {4, 7, 235, 3}, {9, 3, 313, 5}, {2, 7, 305, 3}, {6, 3, 211, 9}, {4, 3, 228, 5},
    };
    const double pi = 3.141592653589793;
    for (const ARowCase& c : cases) {
        const double ux = std::cos(c.degrees * pi / 180.0);
        const double uy = std::sin(c.degrees * pi / 180.0);
        ABallEnvironment world;
        world.boxMin = AVector(0, 0, 0);
        world.boxMax = AVector(640, 480, 0);
        for (int i = 0; i < c.balls; ++i) {
            const double along = 2.0 * c.radius * i;
            world.AddBall(Ball({320 + along * ux, 240 + along * uy, 0}, {0, 0, 0}, c.radius));
        }
        const double behind = 4.0 * c.radius;
        world.AddBall(Ball({320 - behind * ux, 240 - behind * uy, 0},
                           {c.speed * ux, c.speed * uy, 0}, c.radius));
        RunAndWatch(world,
                    "row of " + std::to_string(c.balls) + " at " + std::to_string(c.degrees) +
                        " degrees",
                    600);
        EXPECT_GE(world.counters.resolves, static_cast<std::uint64_t>(2 * c.balls)) << c.degrees;
    }
}

// Balls of very different speeds: a fast ball among nearly resting ones.
TEST(Reliability, SpeedRatioOfAMillion) {
    ABallEnvironment world;
    ARandomSceneParams params;
    params.width = 1024;
    params.height = 768;
    params.count = 21;
    params.seed = 99;
    params.restingShare = 0.0;
    BuildRandomScene(world, params);
    for (std::size_t i = 1; i < world.balls.size(); ++i) {
        world.balls[i].velocity = world.balls[i].velocity * 1e-6;
    }
    world.balls[0].velocity = AVector(14.0, 9.0, 0.0);
    RunAndWatch(world, "speed ratio 1e6", 4000);
    EXPECT_GT(world.counters.resolves, 100u);
}

} // namespace
