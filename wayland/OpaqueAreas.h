// The padding byte of the buffers' pixels set in the areas drawn. The frame is drawn as
// 0x00RRGGBB, and the formats sent (XRGB8888, BGRX8888) leave that byte unused, but a compositor
// may keep it as it is: weston 10's pixman renderer takes it into its picture of the screen as
// alpha, so that a zero byte shows the surface as transparent black, opaque region or not.
// Portable.
#pragma once

#include <cstdint>
#include <vector>

#include "host/ScreenRect.h"

// The bits set in every pixel sent: the padding byte of 0x00RRGGBB.
inline constexpr std::uint32_t OPAQUE_BITS = 0xFF000000u;

// Sets OPAQUE_BITS in the pixels of `areas` (clipped to width x height); rows are `stride` pixels
// apart.
void MakeOpaque(std::uint32_t* pixels, int width, int height, int stride,
                const std::vector<AScreenRect>& areas);
