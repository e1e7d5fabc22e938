// Watches a running world after each step: a value that is not a number, a ball beyond its
// contact plane (beyond a region's outline), two balls overlapping, drift of the kinetic energy, and (when asked) a world that
// stands still while some ball has a velocity. Shared by the reliability tests and the world's
// fuzz target, so that both hold the world to the same tolerances.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "world/BallEnvironment.h"

// How far a ball may lie beyond its contact plane, as a share of its radius.
constexpr double ESCAPE_TOLERANCE = 1e-9;
// How much closer than the sum of their radii two balls may come, as a share of that sum: room
// for rounding only. A pair that passes through each other goes far beyond it.
constexpr double OVERLAP_TOLERANCE = 1e-9;
// Relative drift of the total kinetic energy allowed over a whole run.
constexpr double ENERGY_TOLERANCE = 1e-11;
// Steps in a row without any ball moving, while some ball has a velocity, that count as a stop.
// Legitimate bursts of zero-length events (a light ball wedged between a wall and a heavy one)
// use a few capped steps; a stopped world uses them all.
constexpr int STOPPED_STEPS = 20;

class AWorldWatch {
public:
    // watchStops: report a standstill. Steps too short to move a ball by one ulp look the same,
    // so a caller that makes such steps leaves it off.
    explicit AWorldWatch(const ABallEnvironment& world, bool watchStops = true);

    // Call after each step: what went wrong first, naming the step; empty while all is well.
    std::string Check();

    double worstDrift() const { return worstDrift_; }
    // Smallest centre distance of any pair seen, as a share of the sum of their radii.
    double closestShare() const { return closestShare_; }

private:
    void Remember();

    // Positions are compared by list index: a reorder alone counts as movement, which errs on the
    // side of not reporting a stop.
    const ABallEnvironment& world_;
    bool watchStops_;
    long double e0_;
    std::vector<AVector> last_;
    int steps_ = 0;
    int stillSteps_ = 0;
    double worstDrift_ = 0.0;
    double closestShare_ = std::numeric_limits<double>::infinity();
};
