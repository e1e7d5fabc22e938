#include "scene/PixelSprite.h"

#include <algorithm>

#include "scene/SceneLayout.h"
#include "scene/SpriteSource.h"

namespace {

// What one sprite pixel takes from the source square along one axis: the picture pixels it covers
// and how much of each. Lengths are counted in units that make both pixel sizes whole: a picture
// pixel is `side` units long, a sprite pixel SPRITE_SOURCE_SIDE units, so the shares of one sprite
// pixel add up to SPRITE_SOURCE_SIDE and the arithmetic stays exact.
struct AShare {
    int picturePixel; // index along the axis, in the picture
    std::uint32_t units;
};

// The shares of every sprite pixel of one axis, one pixel's after another: pixel j's are
// shares[first[j]] up to shares[first[j + 1]].
struct AAxisShares {
    std::vector<std::size_t> first;
    std::vector<AShare> shares;
};

AAxisShares AxisShares(int side, int pictureLength) {
    AAxisShares axis;
    for (int j = 0; j < side; ++j) {
        axis.first.push_back(axis.shares.size());
        const long long begin = static_cast<long long>(j) * SPRITE_SOURCE_SIDE;
        const long long end = begin + SPRITE_SOURCE_SIDE;
        for (long long i = begin / side; i * side < end; ++i) {
            const int picturePixel = SPRITE_SOURCE_ORIGIN + static_cast<int>(i);
            if (picturePixel >= pictureLength) {
                break; // past the picture's edge: black, adds nothing
            }
            const long long units = std::min(end, (i + 1) * side) - std::max(begin, i * side);
            axis.shares.push_back({picturePixel, static_cast<std::uint32_t>(units)});
        }
    }
    axis.first.push_back(axis.shares.size());
    return axis;
}

} // namespace

APixelSprite MakePixelSprite(const APixelPicture& picture, double diameter) {
    APixelSprite sprite;
    const int side = SpriteSide(diameter);
    if (side <= 0) {
        return sprite;
    }
    sprite.side = side;
    const AAxisShares columns = AxisShares(side, picture.width);
    const AAxisShares rows = AxisShares(side, picture.height);

    // A picture row summed along x into side sprite columns, three channels each: at most
    // 255 · 346 a sum, and 255 · 346 · 346 once summed along y, which 32 bits hold. Sprite rows
    // come in order and each takes a few picture rows that follow on from the last ones, so the
    // sums of the last few picture rows are all that need keeping.
    const std::size_t rowLength = static_cast<std::size_t>(side) * 3;
    std::size_t kept = 2;
    for (int y = 0; y < side; ++y) {
        kept = std::max(kept, rows.first[y + 1] - rows.first[y] + 1);
    }
    std::vector<std::uint32_t> rowSums(kept * rowLength);
    std::vector<int> keptRow(kept, -1); // which picture row each slot holds
    auto sumsOfRow = [&](int pictureRow) -> const std::uint32_t* {
        const std::size_t slot = static_cast<std::size_t>(pictureRow) % kept;
        std::uint32_t* sums = &rowSums[slot * rowLength];
        if (keptRow[slot] == pictureRow) {
            return sums;
        }
        keptRow[slot] = pictureRow;
        const std::uint32_t* source =
            &picture.pixels[static_cast<std::size_t>(pictureRow) * picture.width];
        for (int x = 0; x < side; ++x) {
            std::uint32_t red = 0, green = 0, blue = 0;
            for (std::size_t k = columns.first[x]; k < columns.first[x + 1]; ++k) {
                const std::uint32_t pixel = source[columns.shares[k].picturePixel];
                const std::uint32_t units = columns.shares[k].units;
                red += (pixel >> 16 & 0xFFu) * units;
                green += (pixel >> 8 & 0xFFu) * units;
                blue += (pixel & 0xFFu) * units;
            }
            sums[x * 3] = red;
            sums[x * 3 + 1] = green;
            sums[x * 3 + 2] = blue;
        }
        return sums;
    };

    // Then along y, and the mean over the sprite pixel's whole area, rounded.
    constexpr std::uint32_t WHOLE = SPRITE_SOURCE_SIDE * SPRITE_SOURCE_SIDE;
    sprite.pixels.resize(static_cast<std::size_t>(side) * side);
    std::vector<std::uint32_t> sums(rowLength);
    for (int y = 0; y < side; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::size_t k = rows.first[y]; k < rows.first[y + 1]; ++k) {
            const std::uint32_t* row = sumsOfRow(rows.shares[k].picturePixel);
            const std::uint32_t units = rows.shares[k].units;
            for (std::size_t i = 0; i < rowLength; ++i) {
                sums[i] += row[i] * units;
            }
        }
        std::uint32_t* out = &sprite.pixels[static_cast<std::size_t>(y) * side];
        for (int x = 0; x < side; ++x) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                pixel = pixel << 8 | (sums[x * 3 + c] + WHOLE / 2) / WHOLE;
            }
            out[x] = pixel;
        }
    }
    return sprite;
}
