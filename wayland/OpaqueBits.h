// The padding byte of the buffers' pixels, set in every pixel drawn. The frame is drawn as
// 0x00RRGGBB, and the formats sent (XRGB8888, BGRX8888) leave that byte unused, but a compositor
// may keep it as it is: weston 10's pixman renderer takes it into its picture of the screen as
// alpha, so that a zero byte shows the surface as transparent black, opaque region or not. The
// scene draws it as part of its background (APixelFrame::SetBackground). Portable.
#pragma once

#include <cstdint>

// The bits set in every pixel sent: the padding byte of 0x00RRGGBB.
inline constexpr std::uint32_t OPAQUE_BITS = 0xFF000000u;
