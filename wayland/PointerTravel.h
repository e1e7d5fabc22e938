// When the pointer's moves end the saver. A mouse that reports a thousand times a second sends
// several motion events for a nudge of the desk, each a pixel or less: counting events would end
// the saver on any touch. What counts is how far the pointer went from where it was first seen
// over the saver: NUDGE_PIXELS in either direction is a nudge, one more a move. The place a
// compositor gives with the pointer's entry may be stale (Mutter gives where the pointer was
// before its latest moves): a first report already beyond a nudge from it is taken as where the
// pointer is, and the travel is measured from there; a deliberate move sends more reports.
// Portable: surface coordinates in pixels (fractions where the compositor reports them).
#pragma once

inline constexpr double NUDGE_PIXELS = 2.0;

class APointerTravel {
public:
    // The pointer came over one of the saver's surfaces at (x, y): no move, the place it is
    // measured from.
    void Enter(double x, double y);
    // The pointer is now at (x, y) on that surface; true when it has gone beyond a nudge from
    // where it came in (a report with no entry first counts from itself).
    bool Moved(double x, double y);

private:
    bool entered = false;
    bool firstReport = false; // the next report is the first since the entry
    double fromX = 0.0;
    double fromY = 0.0;
};
