// The frame loop's clock. On each pass that finds the message queue empty the loop asks which
// calls are due (Update, Draw) and, when none is, how long it may sleep before one comes due.
// Tick stamps are the platform's 32-bit millisecond counter; the elapsed time is taken modulo 2^32
// (so the counter's wrap-around after 49.7 days does not stall the loop) and compared with the
// interval as a double, greater-or-equal.
#pragma once

#include <cstdint>

inline double ElapsedTicks(std::uint32_t now, std::uint32_t since) {
    return static_cast<double>(static_cast<std::uint32_t>(now - since));
}

// Milliseconds between two Update calls and between two Draw calls, in every front end.
inline constexpr double UPDATE_INTERVAL_MS = 13.0;
inline constexpr double DRAW_INTERVAL_MS = 13.0;

struct DueCalls {
    bool update; // call Update (it comes first when both are due)
    bool draw;   // call Draw
};

inline DueCalls CallsDue(std::uint32_t now, std::uint32_t lastUpdate, std::uint32_t lastDraw,
                         double updateInterval, double drawInterval) {
    return {ElapsedTicks(now, lastUpdate) >= updateInterval,
            ElapsedTicks(now, lastDraw) >= drawInterval};
}

// The longest wait the loop asks for; far below the platform's "wait for ever" value.
inline constexpr std::uint32_t LONGEST_FRAME_WAIT = 0x7FFFFFFFu;

// Whole milliseconds from `now` until the earlier of the next Update and the next Draw is due by
// the rule of CallsDue: 0 when one is due now. Rounded up, so a wait of this length never wakes
// the loop before the call is due.
std::uint32_t MillisecondsToNextCall(std::uint32_t now, std::uint32_t lastUpdate,
                                     std::uint32_t lastDraw, double updateInterval,
                                     double drawInterval);

// Spaced frames (the loop on battery): Draw comes due on a grid of whole draw intervals, and each
// Draw is preceded by the Updates of every whole update interval that passed since the last ones.
// The world so goes through the very steps it takes at the usual rule, only seen less often, and
// a tick coarser than a millisecond (Windows' 15.6 ms) still gives one frame per interval on
// average. A Draw later than its grid point by MOST_SPACED_DRAW_LAG_MS or more starts the grid
// anew from `now`, so no two Draws come closer than the interval less that lag. A Draw that comes
// a whole interval late or more (a busy machine, or a loop that rested) also loses the time as the
// usual rule does: at most one Update, and the update grid starts again from `now` too.

// A point on the tick counter to a fraction of a tick: where a grid of fractional intervals lies.
struct ATickPoint {
    std::uint32_t tick = 0;
    double fraction = 0.0; // of a tick, 0 <= fraction < 1
};

// Milliseconds from `point` to `now`, modulo 2^32 as ElapsedTicks; `point` is not after `now`.
double ElapsedSince(std::uint32_t now, const ATickPoint& point);

struct ASpacedCalls {
    std::uint32_t updates; // Update calls due, all before the Draw
    bool draw;             // call Draw
};

// The most lag behind its grid point that a spaced Draw may have and keep the grid: one step of
// Windows' tick (15.6 ms), the coarsest a GetTickCount counts in.
inline constexpr double MOST_SPACED_DRAW_LAG_MS = 16.0;

// The most Updates one Draw brings, whatever the intervals: a frame never stalls the loop for
// long. More than that are dropped, and the update grid starts again from `now`.
inline constexpr std::uint32_t MOST_UPDATES_PER_SPACED_DRAW = 64;

// The calls due at `now`; when a Draw is due, lastUpdate and lastDraw move on to the grid points
// of the calls made. Nothing is due between two Draws.
ASpacedCalls SpacedCallsDue(std::uint32_t now, ATickPoint& lastUpdate, ATickPoint& lastDraw,
                            double updateInterval, double drawInterval);

// Whole milliseconds from `now` until the next spaced Draw is due: 0 when it is due now; rounded
// up as MillisecondsToNextCall.
std::uint32_t MillisecondsToSpacedDraw(std::uint32_t now, const ATickPoint& lastDraw,
                                       double drawInterval);
