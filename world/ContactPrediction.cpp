// Exact prediction of ball-to-ball contacts and the list of colliding groups built from them.
#include <algorithm>
#include <cmath>

#include "world/BallEnvironment.h"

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

// Largest coordinate magnitude of the box.
double BoxExtent(const AVector& boxMin, const AVector& boxMax) {
    double m = 0.0;
    for (double v : {boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z}) {
        m = std::max(m, std::fabs(v));
    }
    return m;
}

// Contact time of a pair with c ≤ 0 and b < 0 that touches to within rounding: 0 when it
// approaches clearly, NO_COLLISION when it does not. Negative when the pair overlaps more deeply,
// which leaves it to the rule for overlapping pairs.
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

// Smallest non-negative t with |d + w t| = R, or NO_COLLISION: the first moment the surfaces
// meet. Grazing paths, separating pairs and overlapping pairs (roots of opposite sign) give
// NO_COLLISION; a NaN fails the final test and counts as no contact.
//
// A pair whose c is at or below zero only by rounding touches now: contact time 0 if it clearly
// approaches, NO_COLLISION if it does not. Without this a touching pair with c a hair below zero
// counted as overlapping and passed through each other, and one with c exactly zero and b below
// zero only by rounding was resolved at time 0 again and again.
inline double PairContactTime(const ABall& first, const ABall& second, double boxExtent) {
    const double dx = first.position.x - second.position.x;
    const double dy = first.position.y - second.position.y;
    const double dz = first.position.z - second.position.z;
    const double wx = first.velocity.x - second.velocity.x;
    const double wy = first.velocity.y - second.velocity.y;
    const double wz = first.velocity.z - second.velocity.z;
    const double R = first.radius + second.radius;
    const double c = (dx * dx + dy * dy + dz * dz) - R * R;
    const double b = 2.0 * (dx * wx + dy * wy + dz * wz);
    const double a = wx * wx + wy * wy + wz * wz;
    if (c <= 0.0 && b < 0.0) {
        const double t = ContactTimeWithinRounding(first, second, R, c, b, boxExtent);
        if (t >= 0.0) {
            return t;
        }
    }
    if (!(b * b > 4.0 * a * c)) {
        return NO_COLLISION;
    }
    const double s = std::sqrt(b * b - 4.0 * a * c);
    const double r1 = (-b + s) / (2.0 * a);
    const double r2 = (-b - s) / (2.0 * a);
    const double candidate = r2 < r1 ? r2 : r1;
    return candidate >= 0.0 ? candidate : NO_COLLISION;
}

} // namespace

double ABallEnvironment::ContactTime(const ABall& first, const ABall& second) const {
    return PairContactTime(first, second, BoxExtent(boxMin, boxMax));
}

ACollidingGroup* ABallEnvironment::NewGroup() {
    if (groupsInUse == groupPool.size()) {
        groupPool.push_back(std::make_unique<ACollidingGroup>());
    }
    ACollidingGroup* group = groupPool[groupsInUse++].get();
    return group;
}

void ABallEnvironment::ClearCollidingGroups() {
    // The groups go back to the pool; nothing reads their balls, which may have moved.
    for (std::size_t i = 0; i < groupsInUse; ++i) {
        ACollidingGroup& group = *groupPool[i];
        group.first = nullptr;
        group.second = nullptr;
        group.time = NO_COLLISION;
    }
    groupsInUse = 0;
    collidingGroups.clear(); // keeps its storage
}

// Stable insertion sort by time: groups of equal time stay in the order in which their pairs were
// tested, which every platform reproduces.
void ABallEnvironment::SortGroupsByTime() {
    for (std::size_t i = 1; i < collidingGroups.size(); ++i) {
        ACollidingGroup* g = collidingGroups[i];
        std::size_t j = i;
        while (j > 0 && g->time < collidingGroups[j - 1]->time) {
            collidingGroups[j] = collidingGroups[j - 1];
            --j;
        }
        collidingGroups[j] = g;
    }
}

double ABallEnvironment::BuildCollidingGroups() {
    ClearCollidingGroups();
    const std::size_t n = balls.size();
    if (n < 2) {
        return NO_COLLISION;
    }
    const double boxExtent = BoxExtent(boxMin, boxMax);
    // Every unordered pair once, the ball earlier in the list as first.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        ABall& a = balls[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            ABall& b = balls[j];
            const double t = PairContactTime(a, b, boxExtent);
            // A contact at or after either ball's next wall contact is not recorded: on an exact
            // tie the wall wins.
            if (t >= NO_COLLISION || t < 0.0 || t >= b.nextWallTime || t >= a.nextWallTime) {
                continue;
            }
            ACollidingGroup* group = NewGroup();
            group->first = &a;
            group->second = &b;
            group->time = t;
            collidingGroups.push_back(group);
        }
    }
    if (collidingGroups.empty()) {
        return NO_COLLISION;
    }
    SortGroupsByTime();
    return collidingGroups.front()->time;
}
