// The display mode's frame clock, asked on each pass of its loop: how many Updates and whether a
// Draw are due, and how long the loop may sleep until the next. Without a cap on the frame
// interval (on mains) it is the Windows saver's rule (host/FrameTiming.h): an Update every
// UPDATE_INTERVAL_MS and a Draw every DRAW_INTERVAL_MS, each on the pass on which it comes due.
// Under a cap (on battery, linux/PowerRule.h) the loop wakes only to draw, at most once a cap, and
// first makes the Updates of the time that passed since the last ones: the world takes the same
// steps at the same times as on mains (each Update moves it by one step length), so the balls
// keep their speed and their paths, and only fewer of the steps are shown. Portable: the stamps
// are the frame timing's 32-bit millisecond clock.
#pragma once

#include <cstdint>

// The longest time one capped Draw makes up with Updates. After a longer gap (the window was
// hidden, the machine suspended) the world goes on from where it stopped, as on mains, instead of
// jumping ahead.
inline constexpr double MAX_CATCH_UP_MS = 100.0;

struct AHackPass {
    int updates = 0; // Updates to make, before the Draw
    bool draw = false;
};

class AHackPacing {
public:
    // Starts at `now`: the first pass draws, the first Update comes an interval later.
    explicit AHackPacing(std::uint32_t now) { Resume(now); }

    // The shortest time between two Draws, ms; 0 for none (then DRAW_INTERVAL_MS as always).
    void SetFrameIntervalCap(double milliseconds) { cap = milliseconds; }

    // What is due at `now`; it counts as done then.
    AHackPass Take(std::uint32_t now);
    // Whole milliseconds from `now` until a pass has something to do; 0 when one has now.
    std::uint32_t Wait(std::uint32_t now) const;
    // Starts again at `now` (after a rest): the world goes on from where it stopped, and the next
    // pass draws.
    void Resume(std::uint32_t now);

private:
    double DrawInterval() const;

    std::uint32_t lastUpdate = 0;
    std::uint32_t lastDraw = 0;
    bool drawNow = true; // the first pass after Resume draws, whatever the cap
    double cap = 0.0;
};
