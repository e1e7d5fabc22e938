// How a saver counts the pointer's moves before it ends. A report of the pointer where it already
// was is no move (a window that appears under a still pointer gets one), and the saver ends on the
// move after MAX_MOUSE_MOVES, so a nudge of the desk does not end it. Portable: positions are
// plain numbers in whatever unit the platform reports.
#pragma once

inline constexpr int MAX_MOUSE_MOVES = 5;

// Counts a pointer report at (x, y) against the last position seen, which it then updates.
// True when this move ends the saver.
bool CountMouseMove(int x, int y, int& lastX, int& lastY, int& moves);
