// What the power supply asks of the frame loop. On battery (or on a short-term source such as a
// UPS) the loop draws at most one frame per BATTERY_FRAME_INTERVAL_MS, the balls keeping their
// speed; while battery saver is on it rests as it does while the display is off. Portable: the
// values are the platform's numbers as its notifications carry them.
#pragma once

#include <cstdint>

enum APowerSource : std::uint8_t {
    psMains = 0,     // the mains, or the like (a car adapter)
    psBattery = 1,   // the machine's own battery
    psShortTerm = 2, // a short-term source such as a UPS: the mains are gone
};

// Milliseconds between two frames at least while not on the mains: about 30 frames a second.
inline constexpr double BATTERY_FRAME_INTERVAL_MS = 33.0;

struct APowerState {
    APowerSource source = psMains;
    bool batterySaver = false;

    // The power source as the platform numbers it (0 mains, 1 battery, 2 short-term); any other
    // value leaves the source as it was.
    void NoteSource(std::uint32_t value);
    // Battery saver as the platform tells it (0 off, 1 on); any other value leaves it as it was.
    void NoteBatterySaver(std::uint32_t value);

    // No frames at all: the loop waits for messages alone.
    bool Resting() const { return batterySaver; }
    // Frames spaced out: Draw no more often than DrawInterval, with the Updates of the time passed
    // before each (SpacedCallsDue in host/FrameTiming.h).
    bool SpacesFrames() const { return source != psMains; }
    // Milliseconds between two Draws: `usual` on the mains, at least BATTERY_FRAME_INTERVAL_MS
    // otherwise.
    double DrawInterval(double usual) const;
};
