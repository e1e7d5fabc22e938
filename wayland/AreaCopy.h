// Copying areas of one frame's pixels into another of the same size: how a buffer catches up
// with the frame in the buffer sent before it. Portable.
#pragma once

#include <cstdint>
#include <vector>

#include "host/ScreenRect.h"

// Copies `areas` (clipped to width x height) from `from` into `to`; rows are `stride` pixels
// apart in both.
void CopyAreas(const std::uint32_t* from, std::uint32_t* to, int width, int height, int stride,
               const std::vector<AScreenRect>& areas);
