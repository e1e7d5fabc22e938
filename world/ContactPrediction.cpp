// Exact prediction of ball-to-ball contacts and the list of colliding groups built from them.
#include <algorithm>
#include <cmath>

#include "world/BallEnvironment.h"
#include "world/PairContact.h"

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
    // Every unordered pair once, the ball earlier in the list as first. The list does not change
    // while it is read; plain pointers spare reloading it after each new group.
    ABall* const end = balls.data() + n;
    for (ABall* a = balls.data(); a + 1 < end; ++a) {
        for (ABall* b = a + 1; b < end; ++b) {
            const double t = PairContactTime(*a, *b, boxExtent);
            // A contact at or after either ball's next wall contact is not recorded: on an exact
            // tie the wall wins.
            if (t >= NO_COLLISION || t < 0.0 || t >= b->nextWallTime || t >= a->nextWallTime) {
                continue;
            }
            ACollidingGroup* group = NewGroup();
            group->first = a;
            group->second = b;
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
