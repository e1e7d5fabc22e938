// Wall times and free flight: how long until each ball reaches the wall it moves toward, and
// moving every ball along its velocity.
#include <cmath>

#include "world/BallEnvironment.h"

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

} // namespace

void ABallEnvironment::ComputeWallTimes(ABall& ball) const {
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
