// Seeded random scenes for the world's tests, benchmarks and soak tool: balls of the scene's four
// size classes, placed without overlap in a box, with random velocities. Every number comes from
// std::mt19937 (whose output the language fixes) through explicit arithmetic, so a seed gives the
// same scene on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "world/BallEnvironment.h"

struct ARandomSceneParams {
    double width = 1920.0; // box, pixels
    double height = 1080.0;
    int count = 21; // balls asked for; placement may leave out a few in a crowded box
    std::uint32_t seed = 1;
    double restingShare = 0.2; // share of balls that start at rest
};

// Uniform double in [0, 1) from one generator output.
double UnitRandom(std::mt19937& rng);

// Fills an empty world: box, balls (largest first so that they find room), velocities, and the
// first wall times. Returns the number of balls placed.
int BuildRandomScene(ABallEnvironment& world, const ARandomSceneParams& params);

// Total kinetic energy, summed in long double so that the sum adds no error of its own.
long double KineticEnergy(const ABallEnvironment& world);

// FNV-1a hash over the bits of every ball's position and velocity, in list order.
std::uint64_t StateHash(const ABallEnvironment& world);

// The two balls whose centres are closest relative to their size: share is the centre distance
// divided by the sum of the radii (1 for touching balls, below 1 for overlapping ones), first and
// second their indices in the ball list. share is +infinity when the world has fewer than two
// balls.
struct AClosestPair {
    double share;
    std::size_t first;
    std::size_t second;
};
AClosestPair ClosestPair(const ABallEnvironment& world);
