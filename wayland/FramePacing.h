// How far the world moves for each frame the compositor asks for. The Windows saver moves the
// world by one Update's step length every UPDATE_INTERVAL_MS; here the frames come when the output
// is ready for one (60, 144 Hz or any other rate), so each frame moves the world by the time that
// really passed at that same rate, and the balls cross the screen in the same time everywhere.
// Portable: the frame times are the compositor's millisecond stamps.
#pragma once

#include <cstdint>

// The longest time one frame may account for. A surface that got no frames for a while (its
// output off, the surface hidden) resumes where it stopped, as the Windows saver does after it
// was hidden, instead of jumping ahead.
inline constexpr std::uint32_t MAX_FRAME_GAP_MS = 100;

class AFramePacing {
public:
    explicit AFramePacing(int speed);

    // The world time to move on for the frame stamped `timeMs` (a 32-bit millisecond clock that
    // may wrap): 0 for the first frame, then the milliseconds since the last frame (at most
    // MAX_FRAME_GAP_MS) at the rate of one Update's step length per UPDATE_INTERVAL_MS.
    double WorldTimeFor(std::uint32_t timeMs);
    // The same for a world that several surfaces show, each with frames of its own on the one
    // clock: the world time that brings it to the frame stamped `timeMs` from the latest stamp
    // any of them was given. A stamp at or before that one moves nothing (another surface's
    // frame took the world there already); a later one moves it as WorldTimeFor does. Stamps
    // are compared on the wrapping clock: one less than half its range ahead is later.
    double WorldTimeTo(std::uint32_t timeMs);

    // The next frame counts as the first (a new scene).
    void Restart() { started = false; }

    // World time units per millisecond at this speed.
    double Rate() const { return rate; }

private:
    double rate;
    bool started = false;
    std::uint32_t lastTime = 0;
};
