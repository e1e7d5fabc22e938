// Writing the frame's pixels into an image of the window's own pixel format: what the X server's
// image for that window's visual holds (bits per pixel, bytes per row, byte order, the masks of
// red, green and blue). Only the given areas are written, so a frame costs what changed.
// Portable: plain memory in both directions.
#pragma once

#include <cstdint>

#include "host/ScreenRect.h"
#include "scene/PixelFrame.h"

struct AImageFormat {
    int bitsPerPixel = 32;             // 16, 24 or 32
    int bytesPerLine = 0;              // the image's row length, padding included
    bool mostSignificantFirst = false; // the image's byte order
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0x00FF00;
    std::uint32_t blueMask = 0x0000FF;
    // Bits set in every pixel: the alpha of a 32-bit-deep visual, so that a compositing manager
    // shows the window opaque.
    std::uint32_t opaqueMask = 0;
};

// Whether the format holds a frame's pixels as they are (32 bits, 0x00RRGGBB in the host's byte
// order, nothing to set): then the frame can be drawn straight into the image.
bool HoldsFramePixels(const AImageFormat& format);

// Whether the format can be written: 16, 24 or 32 bits per pixel, three disjoint masks of one
// run of bits each, all within the pixel, and opaque bits apart from them.
bool CanTransfer(const AImageFormat& format);

// The image pixel of a frame pixel (0x00RRGGBB): each channel scaled to its mask's width, and
// the opaque bits set.
std::uint32_t ImagePixel(const AImageFormat& format, std::uint32_t framePixel);

// Writes the frame's pixels of `area` (clipped to the frame) into the image, at the same place.
// The image is at least as large as the frame. The format must be one CanTransfer accepts.
void TransferArea(const APixelFrame& frame, const AScreenRect& area, const AImageFormat& format,
                  unsigned char* image);
