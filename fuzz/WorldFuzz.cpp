// The world itself: any scene the scene's rules build (1 to 50 balls, speed 1 to 20, any size a
// monitor, a preview or a window can have, any seed), in a box or over a region of up to four
// monitors (beside one another at any offset, mirrored, overlapping, apart, touching at a corner,
// anywhere), stepped with any sequence of step lengths: mostly the speed's own, which is all the
// front ends ever use, and any other from 0 to 8 world units (five times the longest the program
// makes). After every step every ball is inside its box or region, no pair overlaps beyond
// rounding, the kinetic energy is the first step's to rounding, and no value is not a number
// (world/tests/WorldWatch.h: the reliability tests' tolerances); in a region no ball has left the
// part it started in.
//
// The input: ball count, speed, the first monitor's width and height, the seed, the number of
// further monitors (0: the box), then for a region the first monitor's corner, each further
// monitor and the primary's index; the rest are the steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/SceneBuilding.h"
#include "settings/SettingsReaders.h"
#include "world/Region.h"
#include "world/tests/WorldWatch.h"

namespace {

// The largest scene side: a 16K monitor, and more than any window of the X server's 15-bit
// coordinates on a real screen.
constexpr int LARGEST_SIDE = 16384;
constexpr double LONGEST_OTHER_STEP = 8.0;
// Steps per input: many short runs of many scenes rather than a few long ones (the reliability
// tests and the soak tool run long ones).
constexpr int MOST_STEPS = 400;
constexpr int MOST_FURTHER_MONITORS = 3;

enum AMonitorPlace {
    placeBeside,   // against a side of an earlier monitor, at any offset along it
    placeMirrored, // the same rectangle as an earlier one
    placeOverlapping,
    placeApart,          // beside an earlier one with a gap
    placeCornerToCorner, // touching an earlier one at a corner only
    placeAnywhere,
    placeCount
};

// A further monitor placed against an earlier one.
AScreenRect FurtherMonitor(FuzzedDataProvider& input, const std::vector<AScreenRect>& earlier) {
    const AScreenRect& base =
        earlier[input.ConsumeIntegralInRange<std::size_t>(0, earlier.size() - 1)];
    const auto place = static_cast<AMonitorPlace>(input.ConsumeIntegralInRange(0, placeCount - 1));
    if (place == placeMirrored) {
        return base;
    }
    const int w = input.ConsumeIntegralInRange(1, LARGEST_SIDE);
    const int h = input.ConsumeIntegralInRange(1, LARGEST_SIDE);
    int left = base.left;
    int top = base.top;
    switch (place) {
    case placeBeside:
    case placeApart: {
        const int gap = place == placeApart ? input.ConsumeIntegralInRange(1, 100) : 0;
        const int side = input.ConsumeIntegralInRange(0, 3);
        if (side < 2) { // left or right of it, any offset up or down
            left = side == 0 ? base.left - w - gap : base.right + gap;
            top = base.top + input.ConsumeIntegralInRange(-h, base.Height());
        } else { // above or below it
            top = side == 2 ? base.top - h - gap : base.bottom + gap;
            left = base.left + input.ConsumeIntegralInRange(-w, base.Width());
        }
        break;
    }
    case placeOverlapping:
        left = base.left + input.ConsumeIntegralInRange(-w + 1, base.Width() - 1);
        top = base.top + input.ConsumeIntegralInRange(-h + 1, base.Height() - 1);
        break;
    case placeCornerToCorner: {
        const int corner = input.ConsumeIntegralInRange(0, 3);
        left = corner % 2 == 0 ? base.left - w : base.right;
        top = corner < 2 ? base.top - h : base.bottom;
        break;
    }
    default:
        left = input.ConsumeIntegralInRange(-4 * LARGEST_SIDE, 4 * LARGEST_SIDE);
        top = input.ConsumeIntegralInRange(-4 * LARGEST_SIDE, 4 * LARGEST_SIDE);
        break;
    }
    return {left, top, left + w, top + h};
}

std::string Describe(const std::vector<AScreenRect>& rects) {
    std::string text;
    for (const AScreenRect& r : rects) {
        text += " (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" +
                std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int count = input.ConsumeIntegralInRange(MIN_NUMBER, MAX_NUMBER);
    const int speed = input.ConsumeIntegralInRange(MIN_SPEED, MAX_SPEED);
    const int width = input.ConsumeIntegralInRange(1, LARGEST_SIDE);
    const int height = input.ConsumeIntegralInRange(1, LARGEST_SIDE);
    const unsigned seed = input.ConsumeIntegral<unsigned>();
    const int further = input.ConsumeIntegralInRange(0, MOST_FURTHER_MONITORS);

    ABallEnvironment world;
    std::vector<AScreenRect> rects;
    // Each ball's sprite handle is its number, which follows it through the reordering.
    std::uintptr_t made = 0;
    const auto number = [&made](int, double) { return reinterpret_cast<ASpriteHandle>(++made); };
    if (further == 0) {
        SetSceneBox(world, width, height);
        BuildBallScene(world, width, height, count, seed, number, [](ASpriteHandle) {});
    } else {
        const int left = input.ConsumeIntegralInRange(-LARGEST_SIDE, LARGEST_SIDE);
        const int top = input.ConsumeIntegralInRange(-LARGEST_SIDE, LARGEST_SIDE);
        rects.push_back({left, top, left + width, top + height});
        for (int k = 0; k < further; ++k) {
            rects.push_back(FurtherMonitor(input, rects));
        }
        const AScreenRect primary = rects[input.ConsumeIntegralInRange<std::size_t>(0, further)];
        BuildRegionScene(world, ARegion(rects), primary, count, seed, number,
                         [](ASpriteHandle) {});
    }
    const ARegion* region = world.Region();
    std::vector<int> startPart(made + 1, -1);
    if (region != nullptr) {
        for (const ABall& b : world.balls) {
            startPart[reinterpret_cast<std::uintptr_t>(b.sprite)] =
                region->PartOf(b.position.x, b.position.y);
        }
    }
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
            for (std::size_t i = 0; region != nullptr && failure.empty() && i < world.balls.size();
                 ++i) {
                const ABall& b = world.balls[i];
                if (region->PartOf(b.position.x, b.position.y) !=
                    startPart[reinterpret_cast<std::uintptr_t>(b.sprite)]) {
                    failure = "ball " + std::to_string(i) + " left its part after step " +
                              std::to_string(steps);
                }
            }
        }
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "%d x %d, %d balls, speed %d, seed %u%s%s: %s\n", width, height, count,
                     speed, seed, rects.empty() ? "" : ", monitors", Describe(rects).c_str(),
                     failure.c_str());
        std::abort();
    }
    return 0;
}
