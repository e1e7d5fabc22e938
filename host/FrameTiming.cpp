#include "host/FrameTiming.h"

#include <cmath>

namespace {

// Milliseconds until one interval is over, rounded up to the next whole tick.
double MillisecondsLeft(std::uint32_t now, std::uint32_t since, double interval) {
    const double elapsed = ElapsedTicks(now, since);
    if (!(elapsed < interval)) {
        return 0.0; // due (a NaN interval counts as due rather than as a wait for ever)
    }
    return std::ceil(interval - elapsed);
}

} // namespace

std::uint32_t MillisecondsToNextCall(std::uint32_t now, std::uint32_t lastUpdate,
                                     std::uint32_t lastDraw, double updateInterval,
                                     double drawInterval) {
    const double update = MillisecondsLeft(now, lastUpdate, updateInterval);
    const double draw = MillisecondsLeft(now, lastDraw, drawInterval);
    const double wait = update < draw ? update : draw;
    if (wait >= LONGEST_FRAME_WAIT) {
        return LONGEST_FRAME_WAIT;
    }
    return static_cast<std::uint32_t>(wait);
}
