// Benchmarks of the ball world and the collision response (native, Google Benchmark).
// Tick benchmarks time every Step separately and report the median and the worst tick as
// counters, because the update loop cares about single ticks, not the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "collision/Matrix.h"
#include "scene/SceneLayout.h"
#include "world/BallEnvironment.h"
#include "scene/SceneBuilding.h"
#include "world/Region.h"
#include "world/tests/RandomScene.h"

namespace {

// The saver's own scene: spiral layout and opening shot on a 1920 x 1080 screen, run for a while
// so that the energy of the shot has spread over the balls.
void BuildRunningScene(ABallEnvironment& world, int count, int warmupTicks, double dt) {
    std::mt19937 rng(12345);
    const ARandomSource random = [&rng] { return static_cast<int>(rng() % 32768u); };
    std::vector<ABall> balls = LayOutBalls(1920, 1080, count, random);
    GiveOpeningShot(balls, 1080, random);
    world.boxMin = AVector(0, 0, 0);
    world.boxMax = AVector(1920, 1080, 0);
    for (const ABall& b : balls) {
        world.AddBall(b);
    }
    world.ComputeAllWallTimes();
    for (int i = 0; i < warmupTicks; ++i) {
        world.Step(dt);
    }
}

void ReportTicks(benchmark::State& state, std::vector<double>& ticks, const AStepCounters& c0,
                 const AStepCounters& c1) {
    std::sort(ticks.begin(), ticks.end());
    state.counters["median_us"] = ticks[ticks.size() / 2] * 1e6;
    state.counters["p99_us"] = ticks[ticks.size() * 99 / 100] * 1e6;
    state.counters["worst_us"] = ticks.back() * 1e6;
    const double steps = static_cast<double>(c1.steps - c0.steps);
    state.counters["iter_per_tick"] = static_cast<double>(c1.iterations - c0.iterations) / steps;
    state.counters["capped_share"] = static_cast<double>(c1.cappedSteps - c0.cappedSteps) / steps;
}

// One update tick (speed 7, dt 0.72) of a running scene.
void BM_StepTick(benchmark::State& state) {
    const double dt = StepLength(7);
    ABallEnvironment world;
    BuildRunningScene(world, static_cast<int>(state.range(0)), 20000, dt);
    std::vector<double> ticks;
    ticks.reserve(1 << 20);
    const AStepCounters c0 = world.counters;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(dt);
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        ticks.push_back(s);
        state.SetIterationTime(s);
    }
    ReportTicks(state, ticks, c0, world.counters);
}
BENCHMARK(BM_StepTick)->Arg(21)->Arg(50)->UseManualTime()->Iterations(100000);

// The worst tick: a step so long that it always uses all MAX_EVENT_ITERATIONS, at 50 balls.
void BM_StepCappedTick(benchmark::State& state) {
    ABallEnvironment world;
    BuildRunningScene(world, 50, 20000, StepLength(7));
    std::vector<double> ticks;
    const AStepCounters c0 = world.counters;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(1000.0);
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        ticks.push_back(s);
        state.SetIterationTime(s);
    }
    ReportTicks(state, ticks, c0, world.counters);
}
BENCHMARK(BM_StepCappedTick)->UseManualTime()->Iterations(2000);

// The box against a region, at 50 balls after the energy of the opening shots has spread (20000
// ticks of speed 7): the box of one full HD monitor, a box of two monitors' size, and two full HD
// monitors side by side at different heights as a region (eight walls and two inner corners, and a
// shot on each monitor). Argument 0 picks the layout; argument 1 the step: 0 the saver's tick at
// speed 7 (the time per iteration is the time per tick), 1 steps of 20 units, where the events
// (wall and corner bounces and collisions) take most of the time: events per second.
void BM_RegionStep(benchmark::State& state) {
    static const std::vector<AScreenRect> layouts[] = {
        {{0, 0, 1920, 1080}},
        {{0, 0, 3840, 1080}},
        {{0, 0, 1920, 1080}, {1920, 200, 3840, 1280}},
    };
    const std::vector<AScreenRect>& rects = layouts[state.range(0)];
    const double tick = StepLength(7);
    const double dt = state.range(1) == 0 ? tick : 20.0;
    ABallEnvironment world;
    BuildRegionScene(
        world, ARegion(rects), rects.front(), 50, 12345, [](int, double) { return nullptr; },
        [](ASpriteHandle) {});
    for (int i = 0; i < 20000; ++i) {
        world.Step(tick);
    }
    const AStepCounters c0 = world.counters;
    for (auto _ : state) {
        world.Step(dt);
    }
    const AStepCounters& c1 = world.counters;
    const double events =
        static_cast<double>((c1.resolves - c0.resolves) + (c1.wallBounces - c0.wallBounces) +
                            (c1.cornerBounces - c0.cornerBounces));
    state.counters["events_per_s"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
    state.counters["events_per_step"] = events / static_cast<double>(c1.steps - c0.steps);
    state.counters["corner_share"] =
        static_cast<double>(c1.cornerBounces - c0.cornerBounces) / events;
    // The box turns a ball over three iterations, a region in one.
    state.counters["iterations_per_event"] =
        static_cast<double>(c1.iterations - c0.iterations) / events;
    state.SetLabel(rects.size() == 1 ? "box " + std::to_string(rects[0].Width()) + "x1080"
                                     : "region of two full HD monitors");
}
BENCHMARK(BM_RegionStep)->ArgsProduct({{0, 1, 2}, {0}})->Iterations(100000);
BENCHMARK(BM_RegionStep)->ArgsProduct({{0, 1, 2}, {1}})->Iterations(20000);

// One event iteration's prediction work alone: all pairs of 50 balls.
// What one world across two full HD monitors side by side costs against a scene on each monitor
// with the same balls in all: argument 0 gives two worlds of 25 balls, each in its monitor's box;
// argument 1 one world of 50 over both. The time per iteration is one tick of speed 7 of all the
// worlds, after the energy of the opening shots has spread.
void BM_SpanAgainstScenes(benchmark::State& state) {
    const bool spanning = state.range(0) == 1;
    const double tick = StepLength(7);
    const auto none = [](int, double) -> ASpriteHandle { return nullptr; };
    const auto keep = [](ASpriteHandle) {};
    std::vector<std::unique_ptr<ABallEnvironment>> worlds;
    if (spanning) {
        worlds.push_back(std::make_unique<ABallEnvironment>());
        const ARegion region({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
        BuildRegionScene(*worlds.back(), region, {0, 0, 1920, 1080}, 50, 12345, none, keep);
    } else {
        for (unsigned seed : {12345u, 12346u}) {
            worlds.push_back(std::make_unique<ABallEnvironment>());
            SetSceneBox(*worlds.back(), 1920, 1080);
            BuildBallScene(*worlds.back(), 1920, 1080, 25, seed, none, keep);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        for (auto& world : worlds) {
            world->Step(tick);
        }
    }
    for (auto _ : state) {
        for (auto& world : worlds) {
            world->Step(tick);
        }
    }
    state.SetLabel(spanning ? "one world of 50 over both" : "two worlds of 25");
}
BENCHMARK(BM_SpanAgainstScenes)->Arg(0)->Arg(1)->Iterations(100000);

void BM_BuildCollidingGroups(benchmark::State& state) {
    ABallEnvironment world;
    BuildRunningScene(world, static_cast<int>(state.range(0)), 20000, StepLength(7));
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.BuildCollidingGroups());
    }
}
BENCHMARK(BM_BuildCollidingGroups)->Arg(21)->Arg(50);

void BM_Resolve(benchmark::State& state) {
    ABall a;
    ABall b;
    a.position = AVector(100, 100, 0);
    b.position = AVector(117, 110, 0);
    a.mass = 2.0;
    b.mass = 3.0;
    ACollidingGroup g;
    g.first = &a;
    g.second = &b;
    for (auto _ : state) {
        a.velocity = AVector(3, 1, 0);
        b.velocity = AVector(-2, 0.5, 0);
        g.Resolve();
        benchmark::DoNotOptimize(a.velocity.x);
        benchmark::DoNotOptimize(b.velocity.y);
    }
}
BENCHMARK(BM_Resolve);

void BM_MatrixRotationZ(benchmark::State& state) {
    AMatrix m;
    double angle = 12.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(angle);
        m.SetRotationZ(angle);
        benchmark::DoNotOptimize(m.m[0][0]);
    }
}
BENCHMARK(BM_MatrixRotationZ);

void BM_MatrixProduct(benchmark::State& state) {
    AMatrix a;
    AMatrix b;
    a.SetRotationZ(30.0);
    b.SetRotationY(10.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        AMatrix r = a * b;
        benchmark::DoNotOptimize(r.m[1][1]);
    }
}
BENCHMARK(BM_MatrixProduct);

void BM_MatrixVector(benchmark::State& state) {
    AMatrix a;
    a.SetRotationZ(30.0);
    AVector v(3, 4, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        AVector u = a * v;
        benchmark::DoNotOptimize(u.x);
    }
}
BENCHMARK(BM_MatrixVector);

void BM_MatrixInvert(benchmark::State& state) {
    AMatrix a;
    a.SetRotationZ(30.0);
    for (auto _ : state) {
        AMatrix m(a);
        benchmark::DoNotOptimize(m);
        m.Invert();
        benchmark::DoNotOptimize(m.m[2][2]);
    }
}
BENCHMARK(BM_MatrixInvert);

} // namespace

BENCHMARK_MAIN();
