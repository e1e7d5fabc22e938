// Wall times and free flight: how long until each ball reaches the wall it moves toward (in the
// box, or at a region's walls and inner corners), and moving every ball along its velocity.
#include <cmath>

#include "world/BallEnvironment.h"
#include "world/PairContact.h"

namespace {

// Time until the ball's surface reaches the wall it moves toward on one axis. The absolute value
// keeps it positive when rounding has left the ball a hair beyond the contact plane, so such a
// ball is still turned back.
double AxisWallTime(double p, double v, double r, double lo, double hi) {
    if (v > 0.0) {
        return std::fabs(((hi - r) - p) / v);
    }
    if (v < 0.0) {
        return std::fabs(((lo + r) - p) / v);
    }
    return NO_COLLISION;
}

// Time until the ball's surface reaches one of a region's straight walls, or NO_COLLISION. The
// ball must move toward the wall's line with its centre on the region's side of it, and touch it
// within the wall's extent: beyond an end of the wall lies an inner corner or a wall across, which
// decide. A ball that rounding has left a hair beyond the contact line touches it now (0).
double RegionWallTime(const ABall& ball, const ARegionWall& wall) {
    const bool acrossX = wall.axis == 0;
    const double p = acrossX ? ball.position.x : ball.position.y;
    const double v = acrossX ? ball.velocity.x : ball.velocity.y;
    if (!(v * wall.inward < 0.0) || !((p - wall.at) * wall.inward > 0.0)) {
        return NO_COLLISION;
    }
    double t = ((wall.at + wall.inward * ball.radius) - p) / v;
    if (!(t > 0.0)) {
        t = 0.0;
    }
    const double along =
        acrossX ? ball.position.y + ball.velocity.y * t : ball.position.x + ball.velocity.x * t;
    if (along < wall.from || along > wall.to) {
        return NO_COLLISION;
    }
    return t;
}

} // namespace

// The earliest contact of the ball with a wall or an inner corner of the region. A corner is met
// as a second ball would be, a fixed one of radius 0: the same exact rule, touching included. On
// a tie a wall across x goes before one across y, and both before a corner.
void ABallEnvironment::ComputeRegionWallTimes(ABall& ball) const {
    const std::vector<ARegionWall>& walls = region->Walls();
    double best[3] = {NO_COLLISION, NO_COLLISION, NO_COLLISION};
    int bestWall[3] = {-1, -1, -1};
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const int axis = walls[i].axis;
        const double t = RegionWallTime(ball, walls[i]);
        if (t < best[axis]) {
            best[axis] = t;
            bestWall[axis] = static_cast<int>(i);
        }
    }
    const std::vector<AVector>& corners = region->InnerCorners();
    if (!corners.empty()) {
        const double boxExtent = BoxExtent(boxMin, boxMax);
        ABall corner;
        corner.radius = 0.0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            corner.position = corners[i];
            const double t = PairContactTime(ball, corner, boxExtent);
            if (t < best[2]) {
                best[2] = t;
                bestWall[2] = static_cast<int>(walls.size() + i);
            }
        }
    }
    int next = 0;
    for (int k = 1; k < 3; ++k) {
        if (best[k] < best[next]) {
            next = k;
        }
    }
    ball.wallTimes = {best[0], best[1], best[2]};
    ball.nextWallTime = best[next];
    ball.regionWall = bestWall[next];
}

void ABallEnvironment::ComputeWallTimes(ABall& ball) const {
    if (region) {
        ComputeRegionWallTimes(ball);
        return;
    }
    const double r = ball.radius;
    ball.wallTimes[0] = AxisWallTime(ball.position.x, ball.velocity.x, r, boxMin.x, boxMax.x);
    ball.wallTimes[1] = AxisWallTime(ball.position.y, ball.velocity.y, r, boxMin.y, boxMax.y);
    ball.wallTimes[2] = AxisWallTime(ball.position.z, ball.velocity.z, r, boxMin.z, boxMax.z);
    double next = ball.wallTimes[0];
    if (ball.wallTimes[1] < next) {
        next = ball.wallTimes[1];
    }
    if (ball.wallTimes[2] < next) {
        next = ball.wallTimes[2];
    }
    ball.nextWallTime = next;
}

void ABallEnvironment::ComputeAllWallTimes() {
    for (ABall& ball : balls) {
        ComputeWallTimes(ball);
    }
}

void ABallEnvironment::Advance(double t) {
    for (ABall& ball : balls) {
        ball.position.x = ball.position.x + ball.velocity.x * t;
        ball.position.y = ball.position.y + ball.velocity.y * t;
        ball.position.z = ball.position.z + ball.velocity.z * t;
        ball.nextWallTime = ball.nextWallTime - t;
    }
}
