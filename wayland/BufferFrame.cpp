#include "wayland/BufferFrame.h"

#include "wayland/OpaqueBits.h"

const std::vector<AScreenRect>& DrawIntoBuffer(APixelScene& scene,
                                               const std::vector<AScreenRect>& missing,
                                               std::uint32_t* memory, int stride) {
    scene.Lend(memory, stride);
    // Drawn opaque: cheaper than setting the padding byte in a pass of its own.
    scene.SetBackground(OPAQUE_BITS);
    return scene.Draw(missing);
}
