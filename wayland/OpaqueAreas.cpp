#include "wayland/OpaqueAreas.h"

#include <algorithm>
#include <cstddef>

void MakeOpaque(std::uint32_t* pixels, int width, int height, int stride,
                const std::vector<AScreenRect>& areas) {
    for (const AScreenRect& wanted : areas) {
        const int left = std::max(wanted.left, 0);
        const int right = std::min(wanted.right, width);
        const int top = std::max(wanted.top, 0);
        const int bottom = std::min(wanted.bottom, height);
        for (int y = top; y < bottom && left < right; ++y) {
            std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
            for (int x = left; x < right; ++x) {
                row[x] |= OPAQUE_BITS;
            }
        }
    }
}
