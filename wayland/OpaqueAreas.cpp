/*
 * Sets the padding byte to opaque in each requested rectangle of the buffer, clipped to the frame.
 */
#include "wayland/OpaqueAreas.h"

#include <cstddef>

void MakeOpaque(std::uint32_t* pixels, int width, int height, int stride,
                const std::vector<AScreenRect>& areas) {
    const AScreenRect frame{0, 0, width, height};
    for (const AScreenRect& wanted : areas) {
        // Clipping keeps indices inside the buffer, and an area wholly outside becomes empty and
        // is skipped.
        const AScreenRect area = Intersection(wanted, frame);
        for (int y = area.top; y < area.bottom && !area.IsEmpty(); ++y) {
            std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
            for (int x = area.left; x < area.right; ++x) {
                row[x] |= OPAQUE_BITS;
            }
        }
    }
}
