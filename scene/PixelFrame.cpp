#include "scene/PixelFrame.h"

#include <algorithm>

void APixelFrame::Resize(int newWidth, int newHeight) {
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    if (width == 0 || height == 0) {
        width = height = 0;
    }
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    data = pixels.data();
    stride = width;
}

void APixelFrame::Lend(std::uint32_t* memory, int newWidth, int newHeight, int newStride) {
    pixels.clear();
    pixels.shrink_to_fit();
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    data = memory;
    stride = newStride;
}

namespace {

// The part of a sprite's square that lies in an area, and where that part starts in the sprite.
struct ASpritePart {
    const APixelSprite* sprite;
    AScreenRect part; // frame pixels
    int spriteX;      // the part's left column in the sprite
    int spriteTop;    // the square's top row in the frame
};

} // namespace

void APixelFrame::Draw(const std::vector<ASpritePlacement>& placements,
                       const std::vector<AScreenRect>& areas) {
    const AScreenRect all{0, 0, width, height};
    std::vector<ASpritePart> parts;
    for (const AScreenRect& wanted : areas) {
        const AScreenRect area = Intersection(wanted, all);
        if (area.IsEmpty()) {
            continue;
        }
        parts.clear();
        for (const ASpritePlacement& p : placements) {
            const auto* sprite = static_cast<const APixelSprite*>(p.sprite);
            // Never past the sprite's own pixels, whatever the square says.
            const AScreenRect own{p.square.left, p.square.top, p.square.left + sprite->side,
                                  p.square.top + sprite->side};
            const AScreenRect part = Intersection(Intersection(p.square, own), area);
            if (!part.IsEmpty()) {
                parts.push_back({sprite, part, part.left - p.square.left, p.square.top});
            }
        }
        // Row by row: the background, then each sprite by exclusive-or. The first sprite in a row
        // lands on the background, so it is copied (with the background's bits), which spares a
        // pass over most of the pixels (an area seldom holds more than the one ball that moved).
        // The loops read the width and the background from locals: through the frame's or the
        // part's fields the compiler must assume each pixel written may change them, and keeps
        // the loops a pixel at a time.
        const std::uint32_t fill = background;
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint32_t* row = Row(y);
            bool first = true;
            for (const ASpritePart& p : parts) {
                if (y < p.part.top || y >= p.part.bottom) {
                    continue;
                }
                const std::uint32_t* from =
                    &p.sprite->pixels[static_cast<std::size_t>(y - p.spriteTop) * p.sprite->side +
                                      p.spriteX];
                std::uint32_t* to = row + p.part.left;
                const int partWidth = p.part.Width();
                if (first) {
                    std::fill(row + area.left, to, fill);
                    if (fill == 0) {
                        std::copy_n(from, partWidth, to);
                    } else {
                        for (int x = 0; x < partWidth; ++x) {
                            to[x] = from[x] ^ fill;
                        }
                    }
                    std::fill(to + partWidth, row + area.right, fill);
                    first = false;
                    continue;
                }
                for (int x = 0; x < partWidth; ++x) {
                    to[x] ^= from[x];
                }
            }
            if (first) {
                std::fill(row + area.left, row + area.right, fill);
            }
        }
    }
}
