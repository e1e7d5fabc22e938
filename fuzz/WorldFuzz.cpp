// The world itself: any scene the scene's rules build (1 to 50 balls, speed 1 to 20, any size a
// monitor, a preview or a window can have, any seed), stepped with any sequence of step lengths:
// mostly the speed's own, which is all the front ends ever use, and any other from 0 to 8 world
// units (five times the longest the program makes). After every step every ball is inside its box,
// no pair overlaps beyond rounding, the kinetic energy is the first step's to rounding, and no
// value is not a number (world/tests/WorldWatch.h: the reliability tests' tolerances).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene/SceneBuilding.h"
#include "settings/SettingsReaders.h"
#include "world/tests/WorldWatch.h"

namespace {

// The largest scene side: a 16K monitor, and more than any window of the X server's 15-bit
// coordinates on a real screen.
constexpr int LARGEST_SIDE = 16384;
constexpr double LONGEST_OTHER_STEP = 8.0;
// Steps per input: many short runs of many scenes rather than a few long ones (the reliability
// tests and the soak tool run long ones).
constexpr int MOST_STEPS = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int count = input.ConsumeIntegralInRange(MIN_NUMBER, MAX_NUMBER);
    const int speed = input.ConsumeIntegralInRange(MIN_SPEED, MAX_SPEED);
    const int width = input.ConsumeIntegralInRange(1, LARGEST_SIDE);
    const int height = input.ConsumeIntegralInRange(1, LARGEST_SIDE);
    const unsigned seed = input.ConsumeIntegral<unsigned>();

    ABallEnvironment world;
    SetSceneBox(world, width, height);
    BuildBallScene(
        world, width, height, count, seed, [](int, double) { return nullptr; },
        [](ASpriteHandle) {});
    // Steps of other lengths can be too short to move a ball by one ulp: no standstill watch.
    AWorldWatch watch(world, false);
    std::string failure = watch.Check();
    int steps = 0;
    while (failure.empty() && steps < MOST_STEPS && input.remaining_bytes() > 0) {
        // A run of steps of the speed's own length, or one step of another length.
        const std::uint8_t kind = input.ConsumeIntegral<std::uint8_t>();
        int repeat = 1;
        double dt = StepLength(speed);
        if (kind < 128) {
            repeat = kind + 1;
        } else {
            dt = input.ConsumeFloatingPointInRange(0.0, LONGEST_OTHER_STEP);
        }
        for (int k = 0; k < repeat && failure.empty() && steps < MOST_STEPS; ++k, ++steps) {
            world.Step(dt);
            failure = watch.Check();
        }
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "%d x %d, %d balls, speed %d, seed %u: %s\n", width, height, count,
                     speed, seed, failure.c_str());
        std::abort();
    }
    return 0;
}
