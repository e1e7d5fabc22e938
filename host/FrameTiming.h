// The frame loop's decision for one pass that found the message queue empty: is an Update due,
// is a Draw due? Tick stamps are the platform's 32-bit millisecond counter; the elapsed time is
// taken modulo 2^32 (so the counter's wrap-around after 49.7 days does not stall the loop) and
// compared with the interval as a double, greater-or-equal.
#pragma once

#include <cstdint>

inline double ElapsedTicks(std::uint32_t now, std::uint32_t since) {
    return static_cast<double>(static_cast<std::uint32_t>(now - since));
}

struct FrameDue {
    bool update; // call Update (it comes first when both are due)
    bool draw;   // call Draw
};

inline FrameDue FramesDue(std::uint32_t now, std::uint32_t lastUpdate, std::uint32_t lastDraw,
                          double updateInterval, double drawInterval) {
    return {ElapsedTicks(now, lastUpdate) >= updateInterval,
            ElapsedTicks(now, lastDraw) >= drawInterval};
}
