// The four ball pictures as pixels: the BMP files that the Windows saver carries as resources,
// compiled into this program and decoded once. Portable.
#pragma once

#include <cstddef>
#include <optional>

#include "scene/PixelSprite.h"

// The picture of a 24-bit uncompressed BMP file (rows bottom-up or top-down). Empty when the
// bytes are no such file or are cut short.
std::optional<APixelPicture> DecodeBmp24(const unsigned char* bytes, std::size_t size);

// The picture of a resource number (ORANGE_PICTURE_ID ...); null when the program holds no
// picture of that number.
const APixelPicture* BallPicture(int resourceId);
