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

ATickPoint Advanced(const ATickPoint& point, double milliseconds) {
    const double whole = std::floor(point.fraction + milliseconds);
    ATickPoint later;
    later.tick = point.tick + static_cast<std::uint32_t>(whole);
    later.fraction = point.fraction + milliseconds - whole;
    return later;
}

std::uint32_t WholeWait(double wait) {
    if (wait >= LONGEST_FRAME_WAIT) {
        return LONGEST_FRAME_WAIT;
    }
    return static_cast<std::uint32_t>(wait);
}

} // namespace

std::uint32_t MillisecondsToNextCall(std::uint32_t now, std::uint32_t lastUpdate,
                                     std::uint32_t lastDraw, double updateInterval,
                                     double drawInterval) {
    const double update = MillisecondsLeft(now, lastUpdate, updateInterval);
    const double draw = MillisecondsLeft(now, lastDraw, drawInterval);
    return WholeWait(update < draw ? update : draw);
}

double ElapsedSince(std::uint32_t now, const ATickPoint& point) {
    return ElapsedTicks(now, point.tick) - point.fraction;
}

ASpacedCalls SpacedCallsDue(std::uint32_t now, ATickPoint& lastUpdate, ATickPoint& lastDraw,
                            double updateInterval, double drawInterval) {
    const double sinceDraw = ElapsedSince(now, lastDraw);
    if (sinceDraw < drawInterval) {
        return {0, false}; // not yet (a NaN interval counts as due, as in the usual rule)
    }
    const double sinceUpdate = ElapsedSince(now, lastUpdate);
    if (!(sinceDraw < 2.0 * drawInterval)) {
        // Late by a whole frame or more: the time is lost, not caught up in a burst.
        lastDraw = {now, 0.0};
        if (!(sinceUpdate >= updateInterval)) {
            return {0, true};
        }
        lastUpdate = {now, 0.0};
        return {1, true};
    }
    // The grid is kept through the lag of a coarse tick; a loop held up for longer starts it anew
    // rather than making up for the lag with frames in quick succession.
    const bool onGrid = sinceDraw - drawInterval < MOST_SPACED_DRAW_LAG_MS;
    lastDraw = onGrid ? Advanced(lastDraw, drawInterval) : ATickPoint{now};
    const double steps = std::floor(sinceUpdate / updateInterval);
    if (!(steps >= 1.0)) {
        return {0, true}; // none due (or an interval that is no number)
    }
    if (!(steps <= MOST_UPDATES_PER_SPACED_DRAW)) {
        lastUpdate = {now, 0.0};
        return {MOST_UPDATES_PER_SPACED_DRAW, true};
    }
    lastUpdate = Advanced(lastUpdate, steps * updateInterval);
    return {static_cast<std::uint32_t>(steps), true};
}

std::uint32_t MillisecondsToSpacedDraw(std::uint32_t now, const ATickPoint& lastDraw,
                                       double drawInterval) {
    const double elapsed = ElapsedSince(now, lastDraw);
    if (!(elapsed < drawInterval)) {
        return 0;
    }
    return WholeWait(std::ceil(drawInterval - elapsed));
}
