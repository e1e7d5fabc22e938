// The event-driven time step: find the earliest wall or ball contact, move every ball to it,
// handle it, and repeat until the step's time is used or the iteration bound is reached.
#include "world/BallEnvironment.h"

// Stable insertion sort by nextWallTime. Between iterations the order barely changes, so this
// is close to one pass; balls of equal time keep their order, on every platform.
void ABallEnvironment::SortBallsByNextWallTime() {
    const std::size_t n = balls.size();
    for (std::size_t i = 1; i < n; ++i) {
        if (!(balls[i].nextWallTime < balls[i - 1].nextWallTime)) {
            continue;
        }
        ABall moving = balls[i];
        std::size_t j = i;
        while (j > 0 && moving.nextWallTime < balls[j - 1].nextWallTime) {
            balls[j] = balls[j - 1];
            --j;
        }
        balls[j] = moving;
    }
}

// Wall event: the balls at the front whose nextWallTime still equals tw. A component is reversed
// once the ball's stored wall time for that axis has come within WALL_CONTACT_EPSILON, so a bounce
// completes over the next zero-length iterations.
void ABallEnvironment::HandleWallContacts(double tw) {
    if (region) {
        HandleRegionWallContacts();
        return;
    }
    for (ABall& ball : balls) {
        if (ball.nextWallTime != tw) {
            break;
        }
        if (ball.wallTimes[0] <= WALL_CONTACT_EPSILON) {
            ball.velocity.x = ball.velocity.x * -1.0;
            ++counters.wallBounces;
        }
        if (ball.wallTimes[1] <= WALL_CONTACT_EPSILON) {
            ball.velocity.y = ball.velocity.y * -1.0;
            ++counters.wallBounces;
        }
        if (ball.wallTimes[2] <= WALL_CONTACT_EPSILON) {
            ball.velocity.z = ball.velocity.z * -1.0;
            ++counters.wallBounces;
        }
        ComputeWallTimes(ball);
    }
}

// Wall event in a region: the balls at the front that have just reached their contact (their
// nextWallTime counted down to 0) turn at once, each at the wall or corner it was predicted for.
// At a wall the component across it is reversed; at an inner corner the velocity is reflected
// about the line from the corner to the centre, which keeps the speed. A ball that meets a second
// wall or corner at the same instant turns there in the next, zero-length iteration.
void ABallEnvironment::HandleRegionWallContacts() {
    const std::vector<ARegionWall>& walls = region->Walls();
    const std::vector<AVector>& corners = region->InnerCorners();
    for (ABall& ball : balls) {
        if (ball.nextWallTime > 0.0) {
            break;
        }
        const int index = ball.regionWall;
        if (index >= 0 && static_cast<std::size_t>(index) < walls.size()) {
            if (walls[index].axis == 0) {
                ball.velocity.x = ball.velocity.x * -1.0;
            } else {
                ball.velocity.y = ball.velocity.y * -1.0;
            }
            ++counters.wallBounces;
        } else if (index >= 0) {
            const AVector& corner = corners[index - walls.size()];
            const double dx = ball.position.x - corner.x;
            const double dy = ball.position.y - corner.y;
            const double dv = ball.velocity.x * dx + ball.velocity.y * dy;
            const double dd = dx * dx + dy * dy;
            // Only a ball that still moves toward the corner turns: one that rounding has already
            // turned away keeps going.
            if (dv < 0.0 && dd > 0.0) {
                const double k = 2.0 * dv / dd;
                ball.velocity.x = ball.velocity.x - k * dx;
                ball.velocity.y = ball.velocity.y - k * dy;
                ++counters.cornerBounces;
            }
        }
        ComputeWallTimes(ball);
    }
}

// Ball event: every group due at tb, one after another, each from the velocities the previous
// ones left.
void ABallEnvironment::ResolveDueGroups(double tb) {
    for (ACollidingGroup* group : collidingGroups) {
        if (group->time > tb) {
            break;
        }
        group->Resolve();
        ++counters.resolves;
        ComputeWallTimes(*group->first);
        ComputeWallTimes(*group->second);
    }
}

void ABallEnvironment::Step(double dt) {
    // An empty world has no wall time to read and nothing to move.
    if (balls.empty()) {
        return;
    }
    ++counters.steps;
    double remaining = dt;
    int iterationsLeft = MAX_EVENT_ITERATIONS;
    ComputeAllWallTimes();
    for (;;) {
        SortBallsByNextWallTime();
        const double tw = balls.front().nextWallTime; // earliest wall contact
        // Earliest ball contact: one after the first wall contact or the step's end is not
        // acted on in this iteration, so the pairs need not be tested that far.
        const double tb = BuildCollidingGroups(tw < remaining ? tw : remaining);
        const double t = tw < tb ? tw : tb;
        if (t > remaining) {
            Advance(remaining);
            return;
        }
        Advance(t);
        // A wall and a ball contact at the same instant are both handled: leaving both for the
        // next prediction finds the same tie again at 0.0 and the world would stand still. The
        // two sets of balls are disjoint (a group's balls reach no wall before its time).
        if (tb >= tw) {
            HandleWallContacts(tw);
        }
        if (tb <= tw) {
            ResolveDueGroups(tb);
        }
        remaining = remaining - t;
        --iterationsLeft;
        ++counters.iterations;
        if (remaining <= 0.0) {
            return;
        }
        if (iterationsLeft <= 0) {
            ++counters.cappedSteps;
            return;
        }
    }
}
