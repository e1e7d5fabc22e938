#include <gtest/gtest.h>

#include <cmath>

#include "world/BallEnvironment.h"
#include "world/tests/TestBall.h"

namespace {

void SetBox(ABallEnvironment& world, double w = 640.0, double h = 480.0) {
    world.boxMin = AVector(0, 0, 0);
    world.boxMax = AVector(w, h, 0);
}

TEST(WallTimes, OnlyTheWallAheadCountsAndStillAxesHaveNone) {
    ABallEnvironment world;
    SetBox(world);
    ABall b = Ball({604, 200, 0}, {8, -4, 0}, 20.0);
    world.ComputeWallTimes(b);
    EXPECT_EQ(b.wallTimes[0], 2.0);  // (620 - 604) / 8
    EXPECT_EQ(b.wallTimes[1], 45.0); // |(20 - 200) / -4|
    EXPECT_EQ(b.wallTimes[2], NO_COLLISION);
    EXPECT_EQ(b.nextWallTime, 2.0);
    // A hair past the plane and still moving out: a tiny positive time, not a negative one.
    ABall past = Ball({620.5, 200, 0}, {8, 0, 0}, 20.0);
    world.ComputeWallTimes(past);
    EXPECT_EQ(past.wallTimes[0], 0.0625);
}

TEST(Advance, MovesAlongVelocityAndCountsOffNextWallTime) {
    ABallEnvironment world;
    ABall b = Ball({1, 2, 0}, {3, -4, 0});
    b.nextWallTime = 10.0;
    b.wallTimes = {10.0, 20.0, NO_COLLISION};
    world.AddBall(b);
    world.Advance(0.5);
    EXPECT_EQ(world.balls[0].position.x, 2.5);
    EXPECT_EQ(world.balls[0].position.y, 0.0);
    EXPECT_EQ(world.balls[0].nextWallTime, 9.5);
    EXPECT_EQ(world.balls[0].wallTimes[0], 10.0); // stored wall times are not touched
}

// One ball of radius 20 at (604, 200) moving (8, -4), step 3.0: the bounce takes three
// iterations at the right wall, then the rest of the step runs to the end.
TEST(Step, OneBallWallBounce) {
    ABallEnvironment world;
    SetBox(world);
    world.AddBall(Ball({604, 200, 0}, {8, -4, 0}, 20.0));
    world.Step(3.0);
    const ABall& b = world.balls[0];
    EXPECT_EQ(b.position.x, 612.0);
    EXPECT_EQ(b.position.y, 188.0);
    EXPECT_EQ(b.position.z, 0.0);
    EXPECT_EQ(b.velocity.x, -8.0);
    EXPECT_EQ(b.velocity.y, -4.0);
    EXPECT_EQ(b.wallTimes[0], 75.0);
    EXPECT_EQ(b.wallTimes[1], 43.0);
    EXPECT_EQ(b.wallTimes[2], NO_COLLISION);
    EXPECT_EQ(b.nextWallTime, 42.0);
    EXPECT_EQ(world.counters.iterations, 3u); // the fourth ends the step without an event
    EXPECT_EQ(world.counters.wallBounces, 1u);
}

// Two equal balls: A at (100, 100) moving (5, 0), B at rest at (130, 100), step 3.0.
TEST(Step, TwoBallCollision) {
    ABallEnvironment world;
    SetBox(world);
    world.AddBall(Ball({100, 100, 0}, {5, 0, 0}));
    world.AddBall(Ball({130, 100, 0}, {0, 0, 0}));
    world.Step(3.0);
    // The step sorts by next wall time: A (now at rest) is last, B first.
    ASSERT_EQ(world.balls.size(), 2u);
    const ABall& b = world.balls[0];
    const ABall& a = world.balls[1];
    EXPECT_EQ(a.position.x, 110.0);
    EXPECT_EQ(a.velocity.x, 0.0);
    EXPECT_EQ(b.position.x, 135.0);
    EXPECT_EQ(b.velocity.x, 5.0);
    EXPECT_EQ(a.position.y, 100.0);
    EXPECT_EQ(b.position.y, 100.0);
    EXPECT_EQ(world.counters.resolves, 1u);
}

TEST(Step, NothingMovesWhenNoBallMoves) {
    ABallEnvironment world;
    SetBox(world);
    world.AddBall(Ball({100, 100, 0}, {0, 0, 0}));
    world.AddBall(Ball({300, 300, 0}, {0, 0, 0}));
    world.Step(0.72);
    for (const ABall& b : world.balls) {
        EXPECT_EQ(b.nextWallTime, NO_COLLISION - 0.72);
        EXPECT_TRUE(b.position.x == 100.0 || b.position.x == 300.0);
        EXPECT_EQ(b.position.x, b.position.y);
    }
    EXPECT_EQ(world.counters.iterations, 0u);
}

TEST(Step, EventExactlyAtTheRemainingTime) {
    // A ball contact at exactly dt is resolved within the step.
    {
        ABallEnvironment world;
        SetBox(world);
        world.AddBall(Ball({100, 100, 0}, {5, 0, 0}));
        world.AddBall(Ball({130, 100, 0}, {0, 0, 0}));
        world.Step(2.0);
        EXPECT_EQ(world.counters.resolves, 1u);
        EXPECT_EQ(world.balls[0].velocity.x + world.balls[1].velocity.x, 5.0);
        EXPECT_EQ(world.balls[0].velocity.x * world.balls[1].velocity.x, 0.0);
    }
    // A wall contact at exactly dt leaves the ball on the contact plane; the next step turns it
    // at its start and moves it back for the whole of its time.
    {
        ABallEnvironment world;
        SetBox(world);
        world.AddBall(Ball({604, 200, 0}, {8, 0, 0}, 20.0));
        world.Step(2.0);
        EXPECT_EQ(world.balls[0].position.x, 620.0);
        EXPECT_EQ(world.balls[0].velocity.x, 8.0);
        world.Step(1.0);
        EXPECT_EQ(world.balls[0].velocity.x, -8.0);
        EXPECT_EQ(world.balls[0].position.x, 612.0);
    }
}

TEST(Step, BallPastItsContactPlaneIsTurnedBack) {
    ABallEnvironment world;
    SetBox(world);
    world.AddBall(Ball({620.000001, 200, 0}, {8, 0, 0}, 20.0));
    world.Step(1.0);
    EXPECT_EQ(world.balls[0].velocity.x, -8.0);
    EXPECT_NEAR(world.balls[0].position.x, 612.0, 1e-5);
}

TEST(Step, CornerAndSimultaneousWallContacts) {
    ABallEnvironment world;
    SetBox(world);
    world.AddBall(Ball({610, 450, 0}, {5, 5, 0}, 10.0)); // reaches the corner at t = 4
    world.AddBall(Ball({30, 240, 0}, {-5, 0, 0}, 10.0)); // left wall at t = 4
    world.AddBall(Ball({320, 30, 0}, {0, -5, 0}, 10.0)); // top wall at t = 4
    world.Step(5.0);
    for (const ABall& b : world.balls) {
        if (b.position.x > 600) { // the corner ball: both components reversed together
            EXPECT_EQ(b.velocity.x, -5.0);
            EXPECT_EQ(b.velocity.y, -5.0);
            EXPECT_EQ(b.position.x, 625.0);
            EXPECT_EQ(b.position.y, 465.0);
        } else if (b.position.y == 240.0) {
            EXPECT_EQ(b.velocity.x, 5.0);
            EXPECT_EQ(b.position.x, 15.0);
        } else {
            EXPECT_EQ(b.velocity.y, 5.0);
            EXPECT_EQ(b.position.y, 15.0);
        }
    }
    EXPECT_EQ(world.counters.wallBounces, 4u);
    // All three balls are handled in the same iterations: the approach, the recomputation on
    // the plane and the reversal.
    EXPECT_EQ(world.counters.iterations, 3u);
}

TEST(Step, IterationCapEndsTheStepAndDropsTheRest) {
    ABallEnvironment world;
    SetBox(world, 4000.0, 480.0);
    // 40 balls reaching the bottom wall at 40 different moments in the step: three iterations
    // each, 120 in all, more than the cap allows.
    for (int i = 0; i < 40; ++i) {
        world.AddBall(Ball({50.0 + 90.0 * i, 469.99 - 0.02 * i, 0}, {0, 1, 0}, 10.0));
    }
    world.AddBall(Ball({3900, 100, 0}, {1, 0, 0}, 10.0)); // a bystander that only flies
    world.Step(1.0);
    EXPECT_EQ(world.counters.cappedSteps, 1u);
    EXPECT_EQ(world.counters.iterations, 100u);
    for (const ABall& b : world.balls) {
        if (b.position.y == 100.0) {
            // It flew only until the last allowed event; the rest of the step is lost.
            EXPECT_LT(b.position.x, 3901.0);
            EXPECT_GT(b.position.x, 3900.0);
        }
    }
}

TEST(Step, EmptyWorldIsLeftUnchanged) {
    ABallEnvironment world;
    SetBox(world);
    world.Step(0.72);
    EXPECT_TRUE(world.balls.empty());
    EXPECT_TRUE(world.collidingGroups.empty());
    EXPECT_EQ(world.boxMax.x, 640.0);
    EXPECT_EQ(world.counters.steps, 0u);
}

// Regression: a wall contact and a ball contact at the same instant. Taken literally, that
// iteration handles neither event; the next finds the wall ball on its plane (Tw = 0) and the
// pair touching (Tb = 0), handles neither again, and so on in every later step: the world stops.
TEST(Step, WallAndBallContactAtTheSameInstantDoNotStopTheWorld) {
    ABallEnvironment world;
    SetBox(world);
    world.AddBall(Ball({610, 300, 0}, {10, 0, 0})); // C: right wall at 2.0
    world.AddBall(Ball({100, 100, 0}, {5, 0, 0}));  // A: meets B at 2.0
    world.AddBall(Ball({130, 100, 0}, {0, 0, 0}));  // B
    world.ComputeAllWallTimes();
    ASSERT_EQ(world.balls[0].nextWallTime, 2.0);
    ASSERT_EQ(world.BuildCollidingGroups(), 2.0);
    // After advancing to 2.0 both kinds of event are due at 0.0: the tie repeats itself.
    {
        ABallEnvironment probe;
        SetBox(probe);
        for (const ABall& b : world.balls) {
            probe.AddBall(b);
        }
        probe.Advance(2.0);
        probe.ComputeAllWallTimes();
        ASSERT_EQ(probe.balls[0].nextWallTime, 0.0);
        ASSERT_EQ(probe.BuildCollidingGroups(), 0.0);
    }
    world.Step(3.0);
    for (const ABall& b : world.balls) {
        if (b.position.y == 300.0) {
            EXPECT_EQ(b.velocity.x, -10.0);
            EXPECT_EQ(b.position.x, 630.0 - 10.0);
        } else if (b.velocity.x == 0.0) {
            EXPECT_EQ(b.position.x, 110.0); // A stopped at the contact
        } else {
            EXPECT_EQ(b.velocity.x, 5.0);
            EXPECT_EQ(b.position.x, 135.0); // B carried on for the remaining 1.0
        }
    }
    EXPECT_EQ(world.counters.resolves, 1u);
    EXPECT_EQ(world.counters.wallBounces, 1u);
    EXPECT_EQ(world.counters.cappedSteps, 0u);
}

// The same tie met at the very start of a step: a ball on its wall plane moving out, and a pair
// already touching and approaching.
TEST(Step, TieAtTheStartOfAStepIsHandled) {
    ABallEnvironment world;
    SetBox(world);
    world.AddBall(Ball({630, 300, 0}, {10, 0, 0}));
    world.AddBall(Ball({110, 100, 0}, {5, 0, 0}));
    world.AddBall(Ball({130, 100, 0}, {0, 0, 0}));
    world.Step(1.0);
    double cx = 0.0;
    for (const ABall& b : world.balls) {
        if (b.position.y == 300.0) {
            cx = b.position.x;
        }
    }
    EXPECT_EQ(cx, 620.0);
    EXPECT_EQ(world.counters.resolves, 1u);
    EXPECT_EQ(world.counters.cappedSteps, 0u);
}

} // namespace
