// A ball's sprite as pixels, made from its picture the way the Windows saver stretches its
// bitmaps: the picture's source square (SpriteSource.h) laid onto side x side pixels, each sprite
// pixel the mean of the part of the square under it (area averaging), so small sprites stay
// smooth and the shading is kept. What the square holds past the picture's edges is black.
// Portable: the X11 front end draws with these sprites.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/PixelFrame.h"

// A picture: 32-bit pixels (0x00RRGGBB), rows from the top.
struct APixelPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The sprite of a ball of the given diameter: SpriteSide(diameter) pixels on a side (no pixels
// when that is 0 or less). Rounded to the nearest whole value per channel.
APixelSprite MakePixelSprite(const APixelPicture& picture, double diameter);
