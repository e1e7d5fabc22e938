// Sprites as pixels: their side by SpriteSide, the source square from (2, 2) with black past the
// picture's edges, and area averaging that keeps every sprite pixel the exact mean of what it
// covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "scene/PixelSprite.h"
#include "scene/SceneLayout.h"
#include "scene/SpriteSource.h"

namespace {

constexpr int PICTURE_SIDE = 342; // as the ball pictures are

APixelPicture PictureOf(const std::function<std::uint32_t(int x, int y)>& colour) {
    APixelPicture picture;
    picture.width = picture.height = PICTURE_SIDE;
    for (int y = 0; y < PICTURE_SIDE; ++y) {
        for (int x = 0; x < PICTURE_SIDE; ++x) {
            picture.pixels.push_back(colour(x, y));
        }
    }
    return picture;
}

std::uint32_t Distinct(int x, int y) {
    return static_cast<std::uint32_t>(x) << 12 | static_cast<std::uint32_t>(y);
}

// The diameter cut to whole pixels, as the Windows saver sizes its bitmaps.
TEST(PixelSprite, SideIsSpriteSideOfTheDiameter) {
    const APixelPicture picture = PictureOf([](int, int) { return 0x808080u; });
    const std::pair<double, int> cases[] = {{0.0, 0},     {0.99, 0},    {1.0, 1},    {2.5, 2},
                                            {20.999, 20}, {346.0, 346}, {600.7, 600}};
    for (const auto& [diameter, side] : cases) {
        SCOPED_TRACE(diameter);
        const APixelSprite sprite = MakePixelSprite(picture, diameter);
        EXPECT_EQ(SpriteSide(diameter), side);
        EXPECT_EQ(sprite.side, side);
        EXPECT_EQ(sprite.pixels.size(), static_cast<size_t>(side) * side);
    }
}

TEST(PixelSprite, AtFullSizeItIsTheSourceSquareWithBlackPastTheEdges) {
    const APixelPicture picture = PictureOf(Distinct);
    const APixelSprite sprite = MakePixelSprite(picture, SPRITE_SOURCE_SIDE);
    ASSERT_EQ(sprite.side, SPRITE_SOURCE_SIDE);
    for (int y = 0; y < sprite.side; ++y) {
        for (int x = 0; x < sprite.side; ++x) {
            const int px = x + SPRITE_SOURCE_ORIGIN, py = y + SPRITE_SOURCE_ORIGIN;
            const std::uint32_t expected =
                px < PICTURE_SIDE && py < PICTURE_SIDE ? Distinct(px, py) : 0u;
            ASSERT_EQ(sprite.pixels[y * sprite.side + x], expected) << x << "," << y;
        }
    }
}

TEST(PixelSprite, TwiceAsLargeDoublesEveryPixel) {
    const APixelPicture picture = PictureOf(Distinct);
    const APixelSprite sprite = MakePixelSprite(picture, 2 * SPRITE_SOURCE_SIDE);
    ASSERT_EQ(sprite.side, 2 * SPRITE_SOURCE_SIDE);
    for (int y = 0; y < sprite.side; ++y) {
        for (int x = 0; x < sprite.side; ++x) {
            const int px = x / 2 + SPRITE_SOURCE_ORIGIN, py = y / 2 + SPRITE_SOURCE_ORIGIN;
            const std::uint32_t expected =
                px < PICTURE_SIDE && py < PICTURE_SIDE ? Distinct(px, py) : 0u;
            ASSERT_EQ(sprite.pixels[y * sprite.side + x], expected) << x << "," << y;
        }
    }
}

// Halving: every sprite pixel is the mean of a 2 x 2 block of a checkerboard, the blocks that lie
// past the picture's edge (the last 3 of 173) are black.
TEST(PixelSprite, HalfSizeIsTheMeanOfEachBlock) {
    const std::uint32_t a = 0x10F0C8, b = 0xFE0233;
    const APixelPicture picture = PictureOf([=](int x, int y) { return (x + y) % 2 ? a : b; });
    const APixelSprite sprite = MakePixelSprite(picture, SPRITE_SOURCE_SIDE / 2);
    // Per channel (a + b) / 2, rounded half up: 0x87, 0x79, 0x7E.
    const std::uint32_t mean = 0x87797E;
    const int inside = (PICTURE_SIDE - SPRITE_SOURCE_ORIGIN) / 2; // 170 blocks within the picture
    for (int y = 0; y < sprite.side; ++y) {
        for (int x = 0; x < sprite.side; ++x) {
            const std::uint32_t expected = x < inside && y < inside ? mean : 0u;
            ASSERT_EQ(sprite.pixels[y * sprite.side + x], expected) << x << "," << y;
        }
    }
}

// At any side, a pixel wholly over the picture keeps a plain colour exactly, and the last pixel
// (which reaches past the edges) is darker by the share of black it covers.
TEST(PixelSprite, PlainColourStaysExactAtEverySide) {
    const std::uint32_t grey = 0xC8C8C8;
    const APixelPicture picture = PictureOf([=](int, int) { return grey; });
    struct ASideCase {
        int side;
        std::uint32_t last; // the bottom-right pixel
    };
    const ASideCase cases[] = {
        // One pixel covers the whole square: 200 · (340 / 346)² = 193.13.
        {1, 0xC1C1C1},
        // 346 / 7 units a pixel; the last covers 340 − 6 · 346 / 7 = 43.43 of 49.43 each way.
        {7, 0x9A9A9A},
        {100, 0},
        {345, 0},
        {700, 0},
    };
    for (const ASideCase& c : cases) {
        SCOPED_TRACE(c.side);
        const APixelSprite sprite = MakePixelSprite(picture, c.side);
        ASSERT_EQ(sprite.side, c.side);
        // Sprite pixels whose source area ends within the picture.
        const int wholly = (PICTURE_SIDE - SPRITE_SOURCE_ORIGIN) * c.side / SPRITE_SOURCE_SIDE;
        for (int y = 0; y < wholly; ++y) {
            for (int x = 0; x < wholly; ++x) {
                ASSERT_EQ(sprite.pixels[y * c.side + x], grey) << x << "," << y;
            }
        }
        EXPECT_EQ(sprite.pixels.back(), c.last);
    }
}

} // namespace
