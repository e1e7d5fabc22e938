// How the next frame goes into a buffer that the compositor does not hold: the buffer first
// catches up with the frame before (the areas it missed copied from the buffer sent last, or drawn
// when there is none), then the scene draws only what the frame changed, and every pixel drawn
// gets its padding byte set (see OpaqueAreas.h). Portable: the buffers are memory.
#pragma once

#include <cstdint>
#include <vector>

#include "linux/PixelScene.h"
#include "wayland/BufferPool.h"

// Draws the scene's next frame into `memory` (rows `stride` pixels apart, the scene's size) after
// it caught up as `catchUp` says; `sentLast` is the memory of the buffer catchUp.from names (null
// when none does). Gives the areas the frame changed: none when nothing moved by a whole pixel,
// and then the buffer need not be sent.
const std::vector<AScreenRect>& DrawIntoBuffer(APixelScene& scene, const ABufferCatchUp& catchUp,
                                               const std::uint32_t* sentLast, std::uint32_t* memory,
                                               int stride);
