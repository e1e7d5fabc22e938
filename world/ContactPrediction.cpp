// Exact prediction of ball-to-ball contacts and the list of colliding groups built from them.
#include <cmath>

#include "world/BallEnvironment.h"

namespace {

// Smallest non-negative t with |d + w t| = R, or NO_COLLISION: the first moment the surfaces
// meet. Grazing paths, separating pairs and overlapping pairs (roots of opposite sign) give
// NO_COLLISION; a NaN fails the final test and counts as no contact.
inline double PairContactTime(const ABall& first, const ABall& second) {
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
    return PairContactTime(first, second);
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
    // Every unordered pair once, the ball earlier in the list as first.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        ABall& a = balls[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            ABall& b = balls[j];
            const double t = PairContactTime(a, b);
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
