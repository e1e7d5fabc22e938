// ABallEnvironment: the world. Owns its balls (by value) and the pending colliding groups, knows
// the box the balls move in (or the region of several monitors), predicts wall and ball contacts
// exactly and steps from event to event.
// It is not a general physics engine: balls never leave or join after set-up, z stays 0.0, and
// every number follows a fixed order of operations so that the same scene moves the same way on
// every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/Ball.h"
#include "world/CollidingGroup.h"
#include "world/Region.h"
#include "world/Vector.h"

// Most event iterations in one Step; the time that remains after them is dropped.
constexpr int MAX_EVENT_ITERATIONS = 100;
// A velocity component is reversed at a wall event when the ball's stored wall time for that axis
// is at or below this.
constexpr double WALL_CONTACT_EPSILON = 0.0001;

// Running totals of what the steps did; read by tests, benchmarks and the soak tool.
struct AStepCounters {
    std::uint64_t steps = 0;         // calls of Step on a world with balls
    std::uint64_t iterations = 0;    // event iterations
    std::uint64_t resolves = 0;      // colliding groups resolved
    std::uint64_t wallBounces = 0;   // velocity components reversed at a wall
    std::uint64_t cornerBounces = 0; // reflections at an inner corner of a region
    std::uint64_t cappedSteps = 0;   // steps that ended by using all MAX_EVENT_ITERATIONS
};

class ABallEnvironment {
public:
    ABallEnvironment() = default;
    ~ABallEnvironment();
    ABallEnvironment(const ABallEnvironment&) = delete;
    ABallEnvironment& operator=(const ABallEnvironment&) = delete;

    // Appends an exact copy of the ball (wall times are not recomputed).
    void AddBall(const ABall& ball);

    // Walls the world in by the region's outline, in the region's world coordinates (its bounding
    // box from (0, 0), which becomes the box). A region of one rectangle is a plain box: the world
    // moves exactly as with boxMin and boxMax set to it. Set before the balls' wall times.
    void SetRegion(const ARegion& region);
    // The region whose outline walls the world in; null while the box alone does.
    const ARegion* Region() const { return region.get(); }

    // Recomputes the ball's wallTimes and nextWallTime from its position, velocity and the box or
    // the region.
    void ComputeWallTimes(ABall& ball) const;
    void ComputeAllWallTimes();
    // Moves every ball along its velocity for t (world time units) and counts t off nextWallTime.
    void Advance(double t);
    // Advances the world by dt world time units through every event in it, at most
    // MAX_EVENT_ITERATIONS events; time left after the last allowed event is dropped.
    void Step(double dt);

    // Time until the two balls first touch at their present velocities, or NO_COLLISION. A pair
    // that touches to within rounding and approaches touches now (0).
    double ContactTime(const ABall& first, const ABall& second) const;
    // Rebuilds collidingGroups (one group per pair that touches before either ball's next wall
    // contact, sorted by time) and returns the earliest time, or NO_COLLISION. Pairs that touch
    // only after `horizon` may be left out (a step looks no further than its end and the first
    // wall contact); every pair that touches at or before it is there.
    double BuildCollidingGroups(double horizon = NO_COLLISION);
    // Empties collidingGroups. The group objects stay in the world's pool for the next build.
    void ClearCollidingGroups();

    // Pending groups of the last build, sorted by time; they point into groupPool, so the world
    // owns every group. Valid until the balls are next reordered or appended to.
    std::vector<ACollidingGroup*> collidingGroups;
    // Every ball, stored by value; reordered by Step.
    std::vector<ABall> balls;
    AVector boxMin; // low corner of the box (of a region's bounding box), pixels
    AVector boxMax; // high corner of the box (of a region's bounding box), pixels
    AStepCounters counters;

private:
    // Takes a group from the pool (allocating only when the pool is exhausted).
    ACollidingGroup* NewGroup();
    void SortBallsByNextWallTime();
    void SortGroupsByTime();
    void HandleWallContacts(double tw);
    void ResolveDueGroups(double tb);
    void ComputeRegionWallTimes(ABall& ball) const;
    void HandleRegionWallContacts();

    // Where each ball can reach along x and y before its next wall contact or the horizon: a pair
    // whose reaches do not overlap cannot touch before that, and needs no contact time.
    struct ASweptReach {
        double lowX, highX, lowY, highY;
    };
    std::vector<ASweptReach> reaches; // one per ball, rebuilt by every BuildCollidingGroups

    // Every group object ever made; the first groupsInUse are those in collidingGroups.
    std::vector<std::unique_ptr<ACollidingGroup>> groupPool;
    std::size_t groupsInUse = 0;
    // Null for the box; shared by nobody else.
    std::unique_ptr<const ARegion> region;
};
