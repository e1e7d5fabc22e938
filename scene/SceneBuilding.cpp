#include "scene/SceneBuilding.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <process.h> // _getpid
#else
#include <unistd.h> // getpid
#endif

#include "scene/SceneLayout.h"

namespace {

int StandardRandom() {
    return std::rand();
}

unsigned ThisProcessId() {
#ifdef _WIN32
    return static_cast<unsigned>(_getpid());
#else
    return static_cast<unsigned>(getpid());
#endif
}

// A 32-bit finaliser (MurmurHash3's): every input bit moves about half of the output bits.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

} // namespace

void SetSceneBox(ABallEnvironment& world, int width, int height) {
    // Assignment writes x, y and z; the box's w stays 0.
    world.boxMin = AVector(0.0, 0.0, 0.0);
    world.boxMax = AVector(width, height, 0.0);
}

unsigned SceneSeed(unsigned seconds, unsigned processId, unsigned offset) {
    const std::uint32_t mixed = Mix(static_cast<std::uint32_t>(seconds) ^
                                    Mix(static_cast<std::uint32_t>(processId) * 0x9E3779B9u));
    return static_cast<unsigned>(mixed + offset);
}

unsigned ProcessSceneSeed(unsigned offset) {
    return SceneSeed(static_cast<unsigned>(std::time(nullptr)), ThisProcessId(), offset);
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
