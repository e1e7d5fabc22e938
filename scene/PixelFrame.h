// A frame drawn in plain memory: 32-bit pixels (0x00RRGGBB), rows from the top. The X11 front end
// draws its frames here and hands the changed areas to the X server; the tests use it as the
// reference for what a frame must look like. A ball's sprite handle points to its APixelSprite.
// Portable.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/FrameDamage.h"

// A ball's square picture, side x side pixels, rows from the top.
struct APixelSprite {
    int side = 0;
    std::vector<std::uint32_t> pixels;
};

class APixelFrame {
public:
    // A black frame of width x height pixels (nothing when either is 0 or less).
    void Resize(int width, int height);

    // Redraws the frame's areas: each turned black, then every sprite that reaches into it laid
    // on by exclusive-or, clipped to the area. Gives the same pixels whatever the areas, as long
    // as they cover every pixel that changed.
    void Draw(const std::vector<ASpritePlacement>& placements,
              const std::vector<AScreenRect>& areas);
    void Draw(const AFrameDamage& damage) { Draw(damage.Placements(), damage.Areas()); }

    int Width() const { return width; }
    int Height() const { return height; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const std::vector<std::uint32_t>& Pixels() const { return pixels; }
    std::vector<std::uint32_t>& Pixels() { return pixels; }

private:
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
