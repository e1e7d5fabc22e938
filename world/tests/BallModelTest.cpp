/*
 * Pins two value rules: assigning an AVector replaces x, y and z but keeps the target's w, while
 * copy construction and arithmetic carry w from the source or left operand; AddBall stores each
 * ball as its own copy, in call order.
 */
#include <gtest/gtest.h>

#include "world/BallEnvironment.h"

namespace {

TEST(BallModel, VectorAssignmentKeepsTargetW) {
    AVector target(1, 2, 3, 9);
    target = AVector(4, 5, 6, 7);
    EXPECT_EQ(target.x, 4.0);
    EXPECT_EQ(target.z, 6.0);
    EXPECT_EQ(target.w, 9.0);
    const AVector copy(AVector(1, 1, 1, 5));
    EXPECT_EQ(copy.w, 5.0);
    // Arithmetic takes w from the left operand.
    EXPECT_EQ((AVector(1, 2, 3, 2) + AVector(1, 1, 1, 8)).w, 2.0);
    EXPECT_EQ((AVector(1, 2, 3, 2) - AVector(1, 1, 1, 8)).y, 1.0);
    EXPECT_EQ((AVector(1, 2, 3, 4) * 2.0).z, 6.0);
    EXPECT_EQ((AVector(1, 2, 3, 4) * 2.0).w, 4.0);
}

TEST(BallModel, AddBallStoresIndependentCopiesInOrder) {
    int bitmap = 0; // stands for the scene's sprite
    ABallEnvironment world;
    ABall b;
    b.sprite = &bitmap;
    b.nextWallTime = 12.5; // kept as given, not recomputed
    b.wallTimes = {1.0, 2.0, 3.0};
    for (int i = 0; i < 3; ++i) {
        b.radius = 10.0 + i;
        world.AddBall(b);
    }
    // Editing the source after the three adds, both a scalar and an element of its vector, must
    // leave every stored copy as it was.
    b.radius = 99.0;
    b.wallTimes[0] = 42.0;
    ASSERT_EQ(world.balls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world.balls[i].radius, 10.0 + i);
        EXPECT_EQ(world.balls[i].wallTimes[0], 1.0);
        EXPECT_EQ(world.balls[i].nextWallTime, 12.5);
        EXPECT_EQ(world.balls[i].sprite, &bitmap); // the handle is shared, not copied
    }
}

} // namespace
