// ACollidingGroup: a predicted contact of exactly two balls of the world, with its time.
// The group refers to its balls by address inside the world's ball storage and owns neither;
// it is valid only until the ball list is next reordered or appended to.
#pragma once

#include <vector>

#include "world/Ball.h"

class ACollidingGroup {
public:
    ACollidingGroup() = default;
    ACollidingGroup(const ACollidingGroup&) = delete;
    ACollidingGroup& operator=(const ACollidingGroup&) = delete;

    // Gives both balls their velocities after a lossless, frictionless impact along the line of
    // their centres (defined with the collision response).
    void Resolve();

    ABall* first = nullptr;      // earlier in the world's ball list at the moment of prediction
    ABall* second = nullptr;     // the other ball
    std::vector<ABall*> members; // kept empty: a group is exactly first and second
    double time = NO_COLLISION;  // from the moment of prediction until the balls touch
};
