// The monitors that tools/monitors-run.sh promises for a layout, as Windows will list them: the
// heads of the layout in its order, moved so that the first head (the primary) has its top-left
// corner at (0,0), with repeated rectangles (mirrored heads) listed once. Portable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/ScreenRect.h"

// Empty when the layout is not a comma-separated list of WIDTHxHEIGHT+X+Y.
std::optional<std::vector<AScreenRect>> PromisedMonitors(const std::string& layout);
