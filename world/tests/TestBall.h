// The one ball-making helper of the world's and the collision response's tests.
#pragma once

#include "world/Ball.h"

// A ball with the given centre and velocity; radius in pixels, mass, and the time until its next
// wall contact. Everything else keeps ABall's defaults.
inline ABall Ball(AVector position, AVector velocity, double radius = 10.0, double mass = 1.0,
                  double nextWallTime = NO_COLLISION) {
    ABall b;
    b.position = position;
    b.velocity = velocity;
    b.radius = radius;
    b.mass = mass;
    b.nextWallTime = nextWallTime;
    return b;
}
