// The scale a surface is drawn at and the size of its buffers: the compositor's preferred
// fractional scale where it offers one (in 120ths, shown through a viewport at the surface's
// size), else the output's whole-number scale. The buffers hold the output's physical pixels, so
// the balls are sharp and sized from the physical height. Portable.
#pragma once

#include <string>

inline constexpr int SCALE_DENOMINATOR = 120; // fractional scales come in 120ths

struct ABufferSize {
    int width = 0;
    int height = 0;
};

// The buffer of a surface of logicalWidth x logicalHeight at scale / 120: each side scaled and
// rounded half away from zero, as the fractional scale's rules ask.
ABufferSize ScaledBufferSize(int logicalWidth, int logicalHeight, int scale120);

// A scale in 120ths as the trace writes it: "1", "2", "1.5", "1.25".
std::string ScaleText(int scale120);
