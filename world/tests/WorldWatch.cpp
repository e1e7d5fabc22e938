/*
 * Checks the world after each step in a fixed order (a NaN, a ball beyond the box or region,
 * overlapping balls, a standstill, energy drift) and returns the first failure as text. Positions
 * remembered after each passing check let the next call tell whether any ball moved, and the
 * energy at construction is the reference for all drift.
 */
#include "world/tests/WorldWatch.h"

#include <algorithm>
#include <cmath>

#include "world/tests/RandomScene.h"

AWorldWatch::AWorldWatch(const ABallEnvironment& world, bool watchStops)
    : world_(world), watchStops_(watchStops), e0_(KineticEnergy(world)) {
    // Remembering here lets the first Check compare against the world as it was handed in.
    Remember();
}

std::string AWorldWatch::Check() {
    const std::string after = " after step " + std::to_string(steps_);
    bool moving = false;
    bool moved = false;
    for (std::size_t i = 0; i < world_.balls.size(); ++i) {
        const ABall& b = world_.balls[i];
        const double p[3] = {b.position.x, b.position.y, b.position.z};
        const double v[3] = {b.velocity.x, b.velocity.y, b.velocity.z};
        const double lo[3] = {world_.boxMin.x, world_.boxMin.y, world_.boxMin.z};
        const double hi[3] = {world_.boxMax.x, world_.boxMax.y, world_.boxMax.z};
        for (int k = 0; k < 3; ++k) {
            if (std::isnan(p[k]) || std::isnan(v[k])) {
                return "NaN" + after;
            }
            // The slack lets a ball sit a rounding error past its contact plane; with a region,
            // its Contains test replaces this box test.
            if (k < 2 && world_.Region() == nullptr) { // z has no extent: the box is flat
                const double slack = ESCAPE_TOLERANCE * b.radius;
                if (p[k] < lo[k] + b.radius - slack || p[k] > hi[k] - b.radius + slack) {
                    return "ball escaped on axis " + std::to_string(k) + " at " +
                           std::to_string(p[k]) + after;
                }
            }
            moving = moving || v[k] != 0.0;
        }
        if (world_.Region() != nullptr &&
            !world_.Region()->Contains(b, ESCAPE_TOLERANCE * b.radius)) {
            return "ball " + std::to_string(i) + " escaped the region at (" +
                   std::to_string(b.position.x) + ", " + std::to_string(b.position.y) + ")" + after;
        }
        moved = moved || b.position.x != last_[i].x || b.position.y != last_[i].y;
    }
    const AClosestPair closest = ClosestPair(world_);
    closestShare_ = std::min(closestShare_, closest.share);
    if (closest.share < 1.0 - OVERLAP_TOLERANCE) {
        return "balls " + std::to_string(closest.first) + " and " + std::to_string(closest.second) +
               " overlap, centres " + std::to_string(closest.share) + " of their radii apart" +
               after;
    }
    ++steps_;
    // Only velocity without any change of position counts; any movement resets the count to zero.
    stillSteps_ = moving && !moved ? stillSteps_ + 1 : 0;
    if (watchStops_ && stillSteps_ >= STOPPED_STEPS) {
        return "the world stopped at step " + std::to_string(steps_);
    }
    const long double e = KineticEnergy(world_);
    // With no initial energy the drift is taken as zero instead of dividing by zero; e0 = 100 and
    // e = 100.000000001 give exactly 1e-11, which still passes.
    const double drift = e0_ > 0.0L ? static_cast<double>(std::fabs(e - e0_) / e0_) : 0.0;
    worstDrift_ = std::max(worstDrift_, drift);
    if (drift > ENERGY_TOLERANCE) {
        return "energy drifted by " + std::to_string(drift) + " after step " +
               std::to_string(steps_);
    }
    Remember();
    return "";
}

void AWorldWatch::Remember() {
    last_.clear();
    for (const ABall& b : world_.balls) {
        last_.push_back(b.position);
    }
}
