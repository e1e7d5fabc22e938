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
