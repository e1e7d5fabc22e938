/*
 * Keeps two stamps, the last Update and the last Draw, plus the drawNow flag that Resume sets.
 * Without a cap, Take and Wait defer to the shared CallsDue and MillisecondsToNextCall. Under a
 * cap they work out the Draw and its catch-up Updates themselves.
 */
#include "x11/HackPacing.h"

#include <algorithm>
#include <cmath>

#include "host/FrameTiming.h"

double AHackPacing::DrawInterval() const {
    // A cap only lengthens the interval; a cap below DRAW_INTERVAL_MS has no effect.
    return std::max(cap, DRAW_INTERVAL_MS);
}

void AHackPacing::Resume(std::uint32_t now) {
    lastUpdate = now;
    lastDraw = now;
    drawNow = true;
}

AHackPass AHackPacing::Take(std::uint32_t now) {
    if (cap <= 0.0) {
        // On this path a pass makes at most one Update.
        const DueCalls due =
            CallsDue(now, lastUpdate, lastDraw, UPDATE_INTERVAL_MS, DRAW_INTERVAL_MS);
        const bool draw = due.draw || drawNow;
        if (due.update) {
            lastUpdate = now;
        }
        if (draw) {
            lastDraw = now;
            drawNow = false;
        }
        return {due.update ? 1 : 0, draw};
    }
    if (!drawNow && ElapsedTicks(now, lastDraw) < DrawInterval()) {
        return {};
    }
    lastDraw = now;
    drawNow = false;
    // For example, with 13 ms Updates, being 40 ms behind gives 3 Updates; lastUpdate moves by 39,
    // and the 1 ms left counts towards the next. Being 250 ms behind gives 100 / 13 = 7 Updates,
    // lastUpdate jumps to now, and the other 150 ms are dropped.
    const double behind = ElapsedTicks(now, lastUpdate);
    const int updates = static_cast<int>(std::min(behind, MAX_CATCH_UP_MS) / UPDATE_INTERVAL_MS);
    if (behind > MAX_CATCH_UP_MS) {
        lastUpdate = now;
    } else {
        // The Updates' own times, not the Draw's: the part of an interval left over counts
        // towards the next Update.
        lastUpdate += static_cast<std::uint32_t>(std::lround(updates * UPDATE_INTERVAL_MS));
    }
    return {updates, true};
}

std::uint32_t AHackPacing::Wait(std::uint32_t now) const {
    if (drawNow) {
        return 0;
    }
    if (cap <= 0.0) {
        return MillisecondsToNextCall(now, lastUpdate, lastDraw, UPDATE_INTERVAL_MS,
                                      DRAW_INTERVAL_MS);
    }
    const double left = DrawInterval() - ElapsedTicks(now, lastDraw);
    // Rounding up keeps the loop from waking just before the Draw is due and finding nothing to
    // do.
    return left > 0.0 ? static_cast<std::uint32_t>(std::ceil(left)) : 0u;
}
