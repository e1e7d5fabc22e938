/*
 * Copies each area's rows from one frame into the other at the same offsets, after clipping the
 * area to the frame's bounds.
 */
#include "wayland/AreaCopy.h"

#include <algorithm>
#include <cstddef>

void CopyAreas(const std::uint32_t* from, std::uint32_t* to, int width, int height, int stride,
               const std::vector<AScreenRect>& areas) {
    for (const AScreenRect& wanted : areas) {
        const int left = std::max(wanted.left, 0);
        const int right = std::min(wanted.right, width);
        const int top = std::max(wanted.top, 0);
        const int bottom = std::min(wanted.bottom, height);
        // An area wholly outside the frame clips to left >= right or top >= bottom and copies
        // nothing; an area from left -5 to right 3 copies columns 0 to 3.
        for (int y = top; y < bottom && left < right; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * stride + left;
            std::copy(from + at, from + at + (right - left), to + at);
        }
    }
}
