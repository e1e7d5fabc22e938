#include "scene/SceneBuilding.h"

#include <cstdlib>
#include <ctime>

#include "scene/SceneLayout.h"

namespace {

int StandardRandom() {
    return std::rand();
}

} // namespace

void SetSceneBox(ABallEnvironment& world, int width, int height) {
    // Assignment writes x, y and z; the box's w stays 0.
    world.boxMin = AVector(0.0, 0.0, 0.0);
    world.boxMax = AVector(width, height, 0.0);
}

unsigned SceneSeedFromTime(unsigned offset) {
    return static_cast<unsigned>(std::time(nullptr)) + offset;
}

void BuildBallScene(ABallEnvironment& world, int width, int height, int ballCount, unsigned seed,
                    const ASpriteFactory& makeSprite, const ASpriteRelease& releaseSprite) {
    std::srand(seed);
    ABall ball; // the working ball, reused for every ball
    ASceneLayout layout(width, height, ballCount, StandardRandom);
    for (int i = 0; i < ballCount; ++i) {
        const ASizeClass& sizeClass = layout.SizeBall(i, ball);
        ball.sprite = makeSprite(sizeClass.number, ball.diameter);
        if (layout.PlaceBall(ball)) {
            world.AddBall(ball);
        } else if (ball.sprite != nullptr) {
            releaseSprite(ball.sprite); // no room for this ball anywhere inside: left out
        }
    }
    std::srand(seed);
    GiveOpeningShot(world.balls, height, StandardRandom);
    world.ComputeAllWallTimes();
}

double StepLength(int speed) {
    return speed * 0.05 * 1.2 + 0.3;
}
