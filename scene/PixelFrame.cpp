#include "scene/PixelFrame.h"

#include <algorithm>

void APixelFrame::Resize(int newWidth, int newHeight) {
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    if (width == 0 || height == 0) {
        width = height = 0;
    }
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
}

void APixelFrame::Draw(const std::vector<ASpritePlacement>& placements,
                       const std::vector<AScreenRect>& areas) {
    const AScreenRect all{0, 0, width, height};
    for (const AScreenRect& wanted : areas) {
        const AScreenRect area = Intersection(wanted, all);
        if (area.IsEmpty()) {
            continue;
        }
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint32_t* row = &pixels[static_cast<std::size_t>(y) * width];
            std::fill(row + area.left, row + area.right, 0u);
        }
        for (const ASpritePlacement& p : placements) {
            const auto* sprite = static_cast<const APixelSprite*>(p.sprite);
            // Never past the sprite's own pixels, whatever the square says.
            const AScreenRect own{p.square.left, p.square.top, p.square.left + sprite->side,
                                  p.square.top + sprite->side};
            const AScreenRect part = Intersection(Intersection(p.square, own), area);
            if (part.IsEmpty()) {
                continue;
            }
            const int spriteX = part.left - p.square.left;
            for (int y = part.top; y < part.bottom; ++y) {
                const std::uint32_t* from =
                    &sprite->pixels[static_cast<std::size_t>(y - p.square.top) * sprite->side +
                                    spriteX];
                std::uint32_t* to = &pixels[static_cast<std::size_t>(y) * width + part.left];
                for (int x = 0; x < part.Width(); ++x) {
                    to[x] ^= from[x];
                }
            }
        }
    }
}
