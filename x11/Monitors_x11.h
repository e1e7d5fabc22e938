// The monitors of the X screen, in root-window coordinates: the RandR monitors where the server
// lists more than one, else the Xinerama heads (older servers, and those that join several
// screens into one). Empty when neither names any.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "host/MonitorLayout.h"

std::vector<AMonitor> ScreenMonitors(Display* display, Window root);
