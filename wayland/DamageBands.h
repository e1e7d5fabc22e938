// The damage a frame sends, in few rectangles. A compositor built on wlroots (sway, river, ...)
// keeps an output's damage as a region, rows of bands each holding its spans side by side, and
// once that region takes more than 20 rectangles it repaints the region's bounding box instead:
// with fifty balls on the screen, most of the screen, every frame. So the areas a frame changed
// go out as a region of at most that many rectangles that covers them, and covers as few other
// pixels as the joins below find. Portable.
#pragma once

#include <cstddef>
#include <vector>

#include "host/ScreenRect.h"

// The most rectangles a frame's damage takes.
inline constexpr std::size_t MAX_DAMAGE_RECTANGLES = 20;

// Rectangles that cover every pixel of `areas` (which may overlap), at most `most` of them (at
// least one when there are areas), none overlapping another, laid out in bands as a region holds
// them. While there are more, the join that adds the fewest pixels for each rectangle it saves is
// made: two neighbouring spans of a band become one, or two bands become one with their spans
// joined.
std::vector<AScreenRect> DamageBands(const std::vector<AScreenRect>& areas, std::size_t most);
