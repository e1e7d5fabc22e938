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
    int units;
};

std::vector<std::vector<AShare>> AxisShares(int side, int pictureLength) {
    std::vector<std::vector<AShare>> shares(side);
    for (int j = 0; j < side; ++j) {
        const long long begin = static_cast<long long>(j) * SPRITE_SOURCE_SIDE;
        const long long end = begin + SPRITE_SOURCE_SIDE;
        for (long long i = begin / side; i * side < end; ++i) {
            const int picturePixel = SPRITE_SOURCE_ORIGIN + static_cast<int>(i);
            if (picturePixel >= pictureLength) {
                break; // past the picture's edge: black, adds nothing
            }
            const long long units = std::min(end, (i + 1) * side) - std::max(begin, i * side);
            shares[j].push_back({picturePixel, static_cast<int>(units)});
        }
    }
    return shares;
}

std::uint32_t Channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

} // namespace

APixelSprite MakePixelSprite(const APixelPicture& picture, double diameter) {
    APixelSprite sprite;
    const int side = SpriteSide(diameter);
    if (side <= 0) {
        return sprite;
    }
    sprite.side = side;
    const std::vector<std::vector<AShare>> columns = AxisShares(side, picture.width);
    const std::vector<std::vector<AShare>> rows = AxisShares(side, picture.height);

    // First along x: every picture row the square reaches, as sums of side sprite columns,
    // three channels each.
    const int firstRow = SPRITE_SOURCE_ORIGIN;
    const int lastRow = std::min(SPRITE_SOURCE_ORIGIN + SPRITE_SOURCE_SIDE, picture.height);
    const int rowCount = std::max(lastRow - firstRow, 0);
    std::vector<std::uint32_t> rowSums(static_cast<std::size_t>(rowCount) * side * 3, 0);
    for (int r = 0; r < rowCount; ++r) {
        std::uint32_t* sums = &rowSums[static_cast<std::size_t>(r) * side * 3];
        for (int x = 0; x < side; ++x) {
            for (const AShare& share : columns[x]) {
                const std::uint32_t pixel = picture.At(share.picturePixel, firstRow + r);
                sums[x * 3] += Channel(pixel, 16) * share.units;
                sums[x * 3 + 1] += Channel(pixel, 8) * share.units;
                sums[x * 3 + 2] += Channel(pixel, 0) * share.units;
            }
        }
    }

    // Then along y, and the mean over the sprite pixel's whole area, rounded.
    constexpr std::uint64_t WHOLE =
        static_cast<std::uint64_t>(SPRITE_SOURCE_SIDE) * SPRITE_SOURCE_SIDE;
    sprite.pixels.assign(static_cast<std::size_t>(side) * side, 0);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(side) * 3);
    for (int y = 0; y < side; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (const AShare& share : rows[y]) {
            const std::uint32_t* row =
                &rowSums[static_cast<std::size_t>(share.picturePixel - firstRow) * side * 3];
            for (int i = 0; i < side * 3; ++i) {
                sums[i] += static_cast<std::uint64_t>(row[i]) * share.units;
            }
        }
        std::uint32_t* out = &sprite.pixels[static_cast<std::size_t>(y) * side];
        for (int x = 0; x < side; ++x) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                pixel = (pixel << 8) |
                        static_cast<std::uint32_t>((sums[x * 3 + c] + WHOLE / 2) / WHOLE);
            }
            out[x] = pixel;
        }
    }
    return sprite;
}
