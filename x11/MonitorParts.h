// Which parts of the window the display mode draws on get a scene of their own: one per monitor
// when the window spans several (the root window over two monitors, or a window across the seam),
// else one scene over the whole window (the daemon's window on one monitor, a preview). The parts
// follow the Windows saver's monitor rules (host/MonitorLayout.h): mirrored monitors share one
// scene, the primary's comes first. Portable: the window and the monitors come in as rectangles
// in root coordinates.
#pragma once

#include <vector>

#include "host/MonitorLayout.h"

// The scenes' areas in window coordinates; a single area of the whole window when fewer than two
// monitors reach into it.
std::vector<ASceneArea> MonitorPartsOfWindow(const AScreenRect& window,
                                             const std::vector<AMonitor>& monitors);
