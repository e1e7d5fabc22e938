// The display mode's run: the window, the scene and the frame loop. Update and Draw come every
// 13 ms by the rule that the Windows saver follows (host/FrameTiming.h), on a monotonic clock;
// between them the program sleeps on the X connection and the stop signals, and while its
// window is unmapped or wholly covered it draws nothing and sleeps until that changes.
#pragma once

#include "x11/HackOptions.h"

// Runs until a stop signal, q, Esc or the window manager's close (0), or until the window is
// destroyed or the display cannot be used (1, with a message on stderr).
int RunHack(const AHackOptions& options);
