// The display mode's run: the window, the scene and the frame loop. Update and Draw come every
// 13 ms by the rule that the Windows saver follows (host/FrameTiming.h), on a monotonic clock;
// between them the program sleeps on the X connection, the stop signals and the watch on the power
// supply, and while its window is unmapped or wholly covered it draws nothing and sleeps until
// that changes. On battery it spares the battery as --on-battery says (linux/PowerRule.h): at most
// a frame every 33 ms, the world still moving by the time that passed (x11/HackPacing.h), or at
// rest the window black and nothing drawn until the supply changes.
#pragma once

#include "x11/HackOptions.h"

// Runs until a stop signal, q, Esc or the window manager's close (0), or until the window is
// destroyed or the display cannot be used (1, with a message on stderr).
int RunHack(const AHackOptions& options);
