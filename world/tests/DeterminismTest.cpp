// The same seeded scene must move through exactly the same doubles on every build (native,
// MinGW 64-bit, and so the 32-bit build with SSE2): a pinned hash of the state after a million
// events catches any change in the order of operations, in the math functions or in the
// compiler's floating-point contract.
#include <gtest/gtest.h>

#include <cstdio>

#include "world/BallEnvironment.h"
#include "scene/SceneBuilding.h"
#include "world/tests/RandomScene.h"

namespace {

constexpr std::uint64_t EVENTS = 1000000;

TEST(Determinism, SeededSceneAfterAMillionEventsHasThePinnedHash) {
    ABallEnvironment world;
    ARandomSceneParams params;
    params.width = 1920;
    params.height = 1080;
    params.count = 21;
    params.seed = 20240601;
    ASSERT_EQ(BuildRandomScene(world, params), 21);
    const double dt = StepLength(7);
    while (world.counters.resolves + world.counters.wallBounces < EVENTS) {
        world.Step(dt);
    }
    const std::uint64_t hash = StateHash(world);
    std::printf("steps %llu, collisions %llu, wall bounces %llu, hash %016llx\n",
                static_cast<unsigned long long>(world.counters.steps),
                static_cast<unsigned long long>(world.counters.resolves),
                static_cast<unsigned long long>(world.counters.wallBounces),
                static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, 0x5269bbb304235bfcull);
}

} // namespace
