#include "world/BallEnvironment.h"

ABallEnvironment::~ABallEnvironment() {
    // The balls and the group pool go with their vectors; sprites belong to the scene.
    ClearCollidingGroups();
}

void ABallEnvironment::AddBall(const ABall& ball) {
    balls.push_back(ball);
}

void ABallEnvironment::SetRegion(const ARegion& given) {
    // Assignment writes x, y and z; the box's w stays 0. A region of one rectangle writes the box
    // the scene's box would have: (0, 0) to its width and height.
    boxMin = AVector(0.0, 0.0, 0.0);
    boxMax = AVector(given.Width(), given.Height(), 0.0);
    if (given.Rects().size() > 1) {
        region = std::make_unique<const ARegion>(given);
    } else {
        region.reset();
    }
}
