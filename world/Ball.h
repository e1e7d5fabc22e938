// ABall: one ball of the world, a plain value copied whole.
#pragma once

#include <array>

#include "world/Vector.h"

// Time that stands for "no event": a predicted time at or above it counts as none.
constexpr double NO_COLLISION = 99999999.0;

// The platform's bitmap handle of a ball's sprite, opaque to the portable core.
// The scene creates and deletes it; the ball and the world only carry it.
using ASpriteHandle = void*;

struct ABall {
    AVector position; // centre, pixels
    AVector velocity; // pixels per world time unit
    // Time, counted from the moment of computation, until the surface reaches the wall the ball
    // moves toward along x, y and z; NO_COLLISION for an axis without motion. In a world walled
    // by a region: the earliest straight wall across x, across y, and the earliest inner corner.
    std::array<double, 3> wallTimes{NO_COLLISION, NO_COLLISION, NO_COLLISION};
    double mass = 1.0;
    double radius = 1.0; // pixels
    // Smallest of wallTimes when last computed, reduced by every advance since.
    double nextWallTime = NO_COLLISION;
    // In a world walled by a region: what nextWallTime is the contact with, a wall (its index
    // among the region's walls) or an inner corner (the number of walls plus its index); -1 for
    // none. Unused by the box.
    int regionWall = -1;
    ASpriteHandle sprite = nullptr; // not owned
    double diameter = 0.0;          // side of the square sprite, pixels
};
