// How the next frame goes into a buffer that the compositor does not hold: the scene draws what
// the frame changed and what the buffer missed of the frames before, in one pass, and every pixel
// drawn gets its padding byte set (see OpaqueBits.h). Portable: the buffers are memory.
#pragma once

#include <cstdint>
#include <vector>

#include "linux/PixelScene.h"

// Draws the scene's next frame into `memory` (rows `stride` pixels apart, the scene's size),
// which lacks `missing` of the frame before (ABufferPool::Missing). Gives the areas the frame
// changed: none when nothing moved by a whole pixel, and then the buffer need not be sent.
const std::vector<AScreenRect>& DrawIntoBuffer(APixelScene& scene,
                                               const std::vector<AScreenRect>& missing,
                                               std::uint32_t* memory, int stride);
