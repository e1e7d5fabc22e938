// Long soak of the ball world, outside the test suite: runs seeded 50-ball scenes until the
// requested number of collisions and prints energy drift, escapes, overlapping balls, stops, NaNs
// and capped steps.
//   soak [--collisions N] [--balls N] [--width W] [--height H] [--speed S] [--seed N]
//        [--scene-steps N]
// A new seeded scene starts every --scene-steps steps (0: one scene for the whole run), so the
// run covers many start layouts as well as long histories.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "world/BallEnvironment.h"
#include "scene/SceneBuilding.h"
#include "world/tests/RandomScene.h"

namespace {

struct Options {
    unsigned long long collisions = 10000000ull;
    int balls = 50;
    double width = 1920.0;
    double height = 1080.0;
    int speed = 7;
    unsigned seed = 1;
    unsigned long long sceneSteps = 200000ull;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* v = argv[i + 1];
        if (key == "--collisions") {
            o.collisions = std::strtoull(v, nullptr, 10);
        } else if (key == "--balls") {
            o.balls = std::atoi(v);
        } else if (key == "--width") {
            o.width = std::atof(v);
        } else if (key == "--height") {
            o.height = std::atof(v);
        } else if (key == "--speed") {
            o.speed = std::atoi(v);
        } else if (key == "--seed") {
            o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        } else if (key == "--scene-steps") {
            o.sceneSteps = std::strtoull(v, nullptr, 10);
        } else {
            return false;
        }
    }
    return (argc % 2) == 1;
}

// How far beyond the contact plane, as a share of the radius, a ball may lie before it counts
// as escaped.
constexpr double ESCAPE_TOLERANCE = 1e-9;
// How much closer than the sum of their radii two balls may come, as a share of that sum, before
// they count as overlapping.
constexpr double OVERLAP_TOLERANCE = 1e-9;
// Steps in a row without movement, while something moves, that count as a stop.
constexpr int STOPPED_STEPS = 20;

struct Totals {
    unsigned long long steps = 0;
    unsigned long long iterations = 0;
    unsigned long long collisions = 0;
    unsigned long long wallBounces = 0;
    unsigned long long cappedSteps = 0;
    unsigned long long escapes = 0;  // ball-steps found beyond the tolerance
    unsigned long long overlaps = 0; // steps after which some pair overlapped beyond the tolerance
    unsigned long long nans = 0;     // steps after which some value was NaN
    unsigned long long stops = 0;    // runs of STOPPED_STEPS steps without movement
    int longestStill = 0;            // longest run of steps without movement
    double worstEscape = 0.0;        // largest overshoot seen, as a share of the radius
    double closestShare = 1e300;     // smallest centre distance of a pair / sum of their radii
    double worstDrift = 0.0;         // largest relative energy drift of any scene
    int scenes = 0;
};

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: soak [--collisions N] [--balls N] [--width W] [--height H] "
                             "[--speed S] [--seed N] [--scene-steps N]\n");
        return 2;
    }
    const double dt = StepLength(o.speed);
    Totals t;
    const auto start = std::chrono::steady_clock::now();
    unsigned seed = o.seed;
    while (t.collisions < o.collisions) {
        ABallEnvironment world;
        ARandomSceneParams p;
        p.width = o.width;
        p.height = o.height;
        p.count = o.balls;
        p.seed = seed++;
        BuildRandomScene(world, p);
        ++t.scenes;
        const long double e0 = KineticEnergy(world);
        std::vector<AVector> last;
        int still = 0;
        for (unsigned long long s = 0; (o.sceneSteps == 0 || s < o.sceneSteps) &&
                                       t.collisions + world.counters.resolves < o.collisions;
             ++s) {
            last.clear();
            for (const ABall& b : world.balls) {
                last.push_back(b.position);
            }
            world.Step(dt);
            bool moving = false;
            bool moved = false;
            bool nan = false;
            for (std::size_t i = 0; i < world.balls.size(); ++i) {
                const ABall& b = world.balls[i];
                nan = nan || std::isnan(b.position.x) || std::isnan(b.position.y) ||
                      std::isnan(b.velocity.x) || std::isnan(b.velocity.y);
                const double over[4] = {(world.boxMin.x + b.radius) - b.position.x,
                                        b.position.x - (world.boxMax.x - b.radius),
                                        (world.boxMin.y + b.radius) - b.position.y,
                                        b.position.y - (world.boxMax.y - b.radius)};
                for (double d : over) {
                    const double share = d / b.radius;
                    if (share > t.worstEscape) {
                        t.worstEscape = share;
                    }
                    if (share > ESCAPE_TOLERANCE) {
                        ++t.escapes;
                    }
                }
                moving = moving || b.velocity.x != 0.0 || b.velocity.y != 0.0;
                moved = moved || b.position.x != last[i].x || b.position.y != last[i].y;
            }
            t.nans += nan ? 1 : 0;
            const double share = ClosestPair(world).share;
            t.closestShare = share < t.closestShare ? share : t.closestShare;
            t.overlaps += share < 1.0 - OVERLAP_TOLERANCE ? 1 : 0;
            still = moving && !moved ? still + 1 : 0;
            if (still > t.longestStill) {
                t.longestStill = still;
            }
            if (still == STOPPED_STEPS) {
                ++t.stops;
            }
        }
        const long double e1 = KineticEnergy(world);
        const double drift = static_cast<double>(std::fabs(e1 - e0) / e0);
        if (drift > t.worstDrift) {
            t.worstDrift = drift;
        }
        t.steps += world.counters.steps;
        t.iterations += world.counters.iterations;
        t.collisions += world.counters.resolves;
        t.wallBounces += world.counters.wallBounces;
        t.cappedSteps += world.counters.cappedSteps;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("scenes               %d (%d balls requested, %gx%g, speed %d, dt %g)\n", t.scenes,
                o.balls, o.width, o.height, o.speed, dt);
    std::printf("steps                %llu\n", t.steps);
    std::printf("event iterations     %llu\n", t.iterations);
    std::printf("collisions           %llu\n", t.collisions);
    std::printf("wall bounces         %llu\n", t.wallBounces);
    std::printf("energy drift (worst) %.3g relative, per scene\n", t.worstDrift);
    std::printf("escapes              %llu (worst overshoot %.3g of a radius)\n", t.escapes,
                t.worstEscape);
    std::printf("overlaps             %llu (closest pair: distance / (rA + rB) - 1 = %+.3g)\n",
                t.overlaps, t.closestShare - 1.0);
    std::printf("stops                %llu (longest still run %d steps)\n", t.stops,
                t.longestStill);
    std::printf("NaN steps            %llu\n", t.nans);
    std::printf("cap hits             %llu (%.3g%% of steps)\n", t.cappedSteps,
                t.steps ? 100.0 * t.cappedSteps / t.steps : 0.0);
    std::printf("time                 %.1f s (%.3g us per step)\n", seconds,
                t.steps ? 1e6 * seconds / t.steps : 0.0);
    return t.escapes == 0 && t.overlaps == 0 && t.stops == 0 && t.nans == 0 ? 0 : 1;
}
