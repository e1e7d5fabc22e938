#include "world/BallEnvironment.h"

ABallEnvironment::~ABallEnvironment() {
    // The balls and the group pool go with their vectors; sprites belong to the scene.
    ClearCollidingGroups();
}

void ABallEnvironment::AddBall(const ABall& ball) {
    balls.push_back(ball);
}
