#include "wayland/BufferFrame.h"

#include <algorithm>

#include "wayland/AreaCopy.h"
#include "wayland/OpaqueAreas.h"

const std::vector<AScreenRect>& DrawIntoBuffer(APixelScene& scene, const ABufferCatchUp& catchUp,
                                               const std::uint32_t* sentLast, std::uint32_t* memory,
                                               int stride) {
    const int width = scene.Width();
    const int height = scene.Height();
    if (catchUp.from) {
        CopyAreas(sentLast, memory, width, height, stride, catchUp.areas);
    }
    scene.Lend(memory, stride);
    // Drawn opaque: cheaper than setting the padding byte in a pass of its own.
    scene.SetBackground(OPAQUE_BITS);
    const std::vector<AScreenRect>& changed = scene.Draw();
    if (changed.empty()) {
        return changed;
    }
    const AScreenRect whole{0, 0, width, height};
    if (!catchUp.from && std::find(changed.begin(), changed.end(), whole) == changed.end()) {
        scene.Redraw(catchUp.areas); // nothing to copy from
    }
    return changed;
}
