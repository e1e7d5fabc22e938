// The run of zephirol-wayland: the connection to the compositor, its globals and outputs, one
// surface per output (or the one window), the input that ends a saver, and the loop that waits on
// the connection and the stop signals.
#pragma once

#include "wayland/WaylandOptions.h"

// Runs until the end the options call for; the program's exit status.
int RunWayland(const AWaylandOptions& options);
