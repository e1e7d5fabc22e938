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

namespace {

// Pixels each reach is widened by: rounding moves a computed contact by far less.
constexpr double REACH_MARGIN = 1.0;

} // namespace

double ABallEnvironment::BuildCollidingGroups(double horizon) {
    ClearCollidingGroups();
    const std::size_t n = balls.size();
    if (n < 2) {
        return NO_COLLISION;
    }
    const double boxExtent = BoxExtent(boxMin, boxMax);
    // A pair is recorded only for a contact before both balls' next wall contacts, and is needed
    // only for one at or before the horizon; at the contact the balls' extents along each axis
    // meet. So each ball's reach over the time until the earlier of its own next wall contact and
    // the horizon, widened by far more than any rounding of the contact time could move it,
    // settles most pairs with four comparisons. A reach that is not a number compares false and
    // leaves its pairs to the full test. The pairs left go through the same rule in the same
    // order: up to the horizon the groups and their order are those of testing every pair.
    reaches.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ABall& ball = balls[i];
        const double time = std::max(std::min(ball.nextWallTime, horizon), 0.0);
        const double travelX = ball.velocity.x * time;
        const double travelY = ball.velocity.y * time;
        const double margin = ball.radius + REACH_MARGIN;
        reaches[i] = {ball.position.x + std::min(travelX, 0.0) - margin,
                      ball.position.x + std::max(travelX, 0.0) + margin,
                      ball.position.y + std::min(travelY, 0.0) - margin,
                      ball.position.y + std::max(travelY, 0.0) + margin};
    }
    // Every unordered pair once, the ball earlier in the list as first. The list does not change
    // while it is read; plain pointers spare reloading it after each new group.
    ABall* const begin = balls.data();
    ABall* const end = begin + n;
    const ASweptReach* const reach = reaches.data();
    for (ABall* a = begin; a + 1 < end; ++a) {
        const ASweptReach& ra = reach[a - begin];
        for (ABall* b = a + 1; b < end; ++b) {
            const ASweptReach& rb = reach[b - begin];
            if (rb.highX < ra.lowX || ra.highX < rb.lowX || rb.highY < ra.lowY ||
                ra.highY < rb.lowY) {
                continue;
            }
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
