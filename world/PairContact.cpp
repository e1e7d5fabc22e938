// The touching rule of a pair and the box's extent that it scales with (declared in
// world/PairContact.h): what rounding can do to a pair that touches, kept apart from the list of
// colliding groups that asks it.
#include "world/PairContact.h"

#include <algorithm>
#include <cmath>

namespace {

// How far below zero rounding can take c = |d|² − R² for a pair that touches, in units of
// ε·R·(R + M), where M is the largest coordinate magnitude of the box and of the two centres.
//
// One event: centres come out of arithmetic on coordinates up to M. Each advance rounds every
// coordinate (product and sum, u·M each, u = ε/2), and the event time that brought the pair
// together carries a relative error of a few u, which moves the two against each other by a few
// u·|d|, |d| within the box (≤ 2M). So the gap |d| − R is off by less than about 4ε·M and c by up
// to 2R · 4ε·M, plus about 2ε·R² from evaluating c: under 8 units. Fresh contacts in struck racks,
// rows and meetings measured up to 3.
// Resting: a pair can also lie touching for many steps while the leftovers of an exchange of
// velocities (a few ε times the speed that passed through) move its balls by whole ulps, at most
// one per coordinate and advance, a few units each time. Rows and racks struck again after resting
// drifted by up to 1207 units over 6000 steps.
// 4096 units cover both with room. The overlap they allow, 2048ε·(R + M), is about 2e-9 px on a
// 3840-pixel box, and under 1e-10 of R for the balls and screens of the saver.
constexpr double TOUCH_ROUNDING = 4096.0 * 2.220446049250313e-16; // 4096 ε

// Smallest closing speed, as a share of the sum of the two speeds, at which a touching pair counts
// as approaching. The collision response finds the line of centres through an arc cosine, which
// leaves a line close to the x axis uncertain by up to about √ε ≈ 1.5e-8 rad; a slower approach
// may survive the impact, and resolving it at time 0 would repeat without end. Reversals were
// seen to fail up to 3e-8; this keeps a factor of 30.
constexpr double APPROACH_SHARE = 1e-6;

double Length(const AVector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

double BoxExtent(const AVector& boxMin, const AVector& boxMax) {
    double m = 0.0;
    for (double v : {boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z}) {
        m = std::max(m, std::fabs(v));
    }
    return m;
}

double ContactTimeWithinRounding(const ABall& first, const ABall& second, double R, double c,
                                 double b, double boxExtent) {
    double m = boxExtent;
    for (double v : {first.position.x, first.position.y, first.position.z, second.position.x,
                     second.position.y, second.position.z}) {
        m = std::max(m, std::fabs(v));
    }
    if (-c > TOUCH_ROUNDING * R * (R + m)) {
        return -1.0;
    }
    // b = −2R · closing speed at contact.
    const double speeds = Length(first.velocity) + Length(second.velocity);
    return -b > 2.0 * R * APPROACH_SHARE * speeds ? 0.0 : NO_COLLISION;
}
