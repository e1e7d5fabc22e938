/*
 * Buffer sizes from logical sizes at a scale in 120ths, and the scale as text.
 */
#include "wayland/SurfaceScale.h"

#include <cstdio>

namespace {

int Scaled(int length, int scale120) {
    // Widened so the product cannot overflow; adding 60 rounds halves up: 1001 at 150 gives 150210
    // / 120 = 1251.
    const long long product = static_cast<long long>(length) * scale120;
    return static_cast<int>((product + SCALE_DENOMINATOR / 2) / SCALE_DENOMINATOR);
}

} // namespace

ABufferSize ScaledBufferSize(int logicalWidth, int logicalHeight, int scale120) {
    if (logicalWidth <= 0 || logicalHeight <= 0 || scale120 <= 0) {
        return {};
    }
    return {Scaled(logicalWidth, scale120), Scaled(logicalHeight, scale120)};
}

std::string ScaleText(int scale120) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(scale120) / SCALE_DENOMINATOR);
    return text;
}
