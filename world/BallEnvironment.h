// ABallEnvironment: the world. Owns its balls (by value) and the pending colliding groups, knows
// the box the balls move in, predicts wall and ball contacts exactly and steps from event to event.
#pragma once

#include <memory>
#include <vector>

#include "world/Ball.h"
#include "world/CollidingGroup.h"
#include "world/Vector.h"

// Most event iterations in one Step; the time that remains after them is dropped.
constexpr int MAX_EVENT_ITERATIONS = 100;
// A velocity component is reversed at a wall event when the ball's stored wall time for that axis
// is at or below this.
constexpr double WALL_CONTACT_EPSILON = 0.0001;

class ABallEnvironment {
public:
    ABallEnvironment() = default;
    ~ABallEnvironment();
    ABallEnvironment(const ABallEnvironment&) = delete;
    ABallEnvironment& operator=(const ABallEnvironment&) = delete;

    // Appends an exact copy of the ball (wall times are not recomputed).
    void AddBall(const ABall& ball);

    void ComputeWallTimes(ABall& ball) const;
    void ComputeAllWallTimes();
    void Advance(double t);
    void Step(double dt);

    double ContactTime(const ABall& first, const ABall& second) const;
    double BuildCollidingGroups();
    void ClearCollidingGroups();

    // Pending groups of the last build, sorted by time. The world owns every group.
    std::vector<std::unique_ptr<ACollidingGroup>> collidingGroups;
    // Every ball, stored by value; reordered by Step.
    std::vector<ABall> balls;
    AVector boxMin; // low corner of the box, pixels
    AVector boxMax; // high corner of the box, pixels
};
