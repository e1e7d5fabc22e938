// Lines for the on-screen tests: with ZEPHIROL_WAYLAND_TRACE=1 in the environment, each event that
// a test waits for is one line on stderr (surface, layout, frame, gone, keyboard and pointer
// focus, and the outputs' rectangles each time --span forms its world: span), and so is the tally
// of the areas frames changed, damaged and drew (areas); without it nothing is written.
#pragma once

#include <string>

bool Tracing();
// Writes `line` and a newline when tracing.
void Trace(const std::string& line);
