// The ball pictures compiled into the display mode: the same files as the Windows resources,
// decoded row by row, and sprites of the Windows saver's sizes and colours made from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scene/SceneLayout.h"
#include "scene/SpriteSource.h"
#include "linux/BallPictures.h"
#include "linux/EmbeddedPictures.h"
#include "linux/PixelScene.h"
#include "settings/SettingsReaders.h"
#include "linux/tests/ColourClass.h"

namespace {

// A 24-bit BMP file of a width x height picture, rows bottom-up unless topDown, each pixel
// given top row first.
std::vector<unsigned char> Bmp(int width, int height, const std::vector<std::uint32_t>& pixels,
                               bool topDown = false) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = stride * height, fileSize = 54 + dataSize;
    std::vector<unsigned char> b(fileSize, 0);
    auto put32 = [&b](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
        }
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, topDown ? static_cast<std::uint32_t>(-height) : height);
    b[26] = 1;  // planes
    b[28] = 24; // bits per pixel
    put32(34, dataSize);
    for (int y = 0; y < height; ++y) {
        const int fileRow = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[y * width + x];
            unsigned char* to = &b[54 + fileRow * stride + x * 3];
            to[0] = p & 0xFF;
            to[1] = (p >> 8) & 0xFF;
            to[2] = (p >> 16) & 0xFF;
        }
    }
    return b;
}

TEST(DecodeBmp24, ReadsRowsInEitherOrderWithPadding) {
    // Three pixels a row: nine bytes and three of padding.
    const std::vector<std::uint32_t> pixels{0x102030, 0x405060, 0x708090,
                                            0xA0B0C0, 0xD0E0F0, 0x010203};
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const std::vector<unsigned char> file = Bmp(3, 2, pixels, topDown);
        const auto picture = DecodeBmp24(file.data(), file.size());
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, 3);
        EXPECT_EQ(picture->height, 2);
        EXPECT_EQ(picture->pixels, pixels);
    }
}

TEST(DecodeBmp24, RefusesWhatIsNoUncompressed24BitFile) {
    const std::vector<unsigned char> good = Bmp(3, 2, std::vector<std::uint32_t>(6, 0x808080));
    struct ACase {
        const char* what;
        size_t at;           // byte to change (or the length to cut to, with cut)
        unsigned char value; // its new value
        bool cut;
    };
    const ACase cases[] = {
        {"not BM", 0, 'X', false},
        {"32 bits a pixel", 28, 32, false},
        {"8 bits a pixel", 28, 8, false},
        {"compressed", 30, 1, false},
        {"two planes", 26, 2, false},
        {"no width", 18, 0, false},
        {"an old, shorter header", 14, 12, false},
        {"pixels beyond the file", 10, 60, false},
        {"the last row cut short", 54 + 12 + 11, 0, true},
        {"only the headers", 54, 0, true},
        {"less than the headers", 30, 0, true},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> file = good;
        if (c.cut) {
            file.resize(c.at);
        } else {
            file[c.at] = c.value;
        }
        EXPECT_FALSE(DecodeBmp24(file.data(), file.size()).has_value());
    }
    ASSERT_TRUE(DecodeBmp24(good.data(), good.size()).has_value()) << "the unchanged file";
}

// The decoded pictures are the files of resources/ (BMP rows are bottom-up: the first file row
// is the picture's last).
TEST(BallPicture, HoldsTheFourResourcePicturesDecoded) {
    ASSERT_EQ(EMBEDDED_PICTURE_COUNT, 4u);
    for (int id : {ORANGE_PICTURE_ID, GREEN_PICTURE_ID, BLUE_PICTURE_ID, RED_PICTURE_ID}) {
        SCOPED_TRACE(id);
        const APixelPicture* picture = BallPicture(id);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, 342);
        EXPECT_EQ(picture->height, 342);
        for (const auto& corner : {std::pair{0, 0}, {341, 0}, {0, 341}, {341, 341}}) {
            EXPECT_EQ(picture->At(corner.first, corner.second), 0u) << "a shaded ball on black";
        }
    }
    EXPECT_EQ(BallPicture(MAIN_ICON_ID), nullptr);
    EXPECT_EQ(BallPicture(0), nullptr);
}

// A laid-out scene, as the display mode makes it: every ball's sprite is SpriteSide(diameter)
// on a side and shows its size class's colour (classes told apart by their disjoint radii).
TEST(PixelSceneSprites, HaveTheWindowsSizesAndColoursOfEachClass) {
    constexpr int WIDTH = 1280, HEIGHT = 720, BALLS = 50;
    APixelScene scene(BALLS, DEFAULT_SPEED, BallPicture);
    scene.Layout(WIDTH, HEIGHT, 77);
    struct AClassRange {
        double low, high; // radius, pixels
        ABallColour colour;
    };
    std::vector<AClassRange> ranges;
    const ABallColour colours[] = {bcNone, bcOrange, bcGreen, bcBlue, bcRed};
    for (int i = 0; i < BALLS; ++i) {
        const ASizeClass& c = SizeClassOf(i, BALLS);
        ranges.push_back({c.fixedFraction * HEIGHT, (c.fixedFraction + c.randomFraction) * HEIGHT,
                          colours[c.number]});
    }
    int seen[5] = {};
    ASSERT_EQ(scene.World().balls.size(), static_cast<size_t>(BALLS));
    for (const ABall& ball : scene.World().balls) {
        SCOPED_TRACE(ball.radius);
        const auto* sprite = static_cast<const APixelSprite*>(ball.sprite);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->side, SpriteSide(ball.diameter));
        ABallColour expected = bcNone;
        for (const AClassRange& range : ranges) {
            if (range.low <= ball.radius && ball.radius <= range.high) {
                expected = range.colour;
            }
        }
        ASSERT_NE(expected, bcNone) << "a radius of no class";
        // Most of the pixels around the middle of the ball show its colour.
        int matching = 0, total = 0;
        for (int y = sprite->side / 4; y < sprite->side * 3 / 4; ++y) {
            for (int x = sprite->side / 4; x < sprite->side * 3 / 4; ++x) {
                matching += ColourClassOf(sprite->pixels[y * sprite->side + x]) == expected;
                ++total;
            }
        }
        EXPECT_GT(matching, total * 3 / 4);
        ++seen[expected];
    }
    for (ABallColour c : {bcOrange, bcGreen, bcBlue, bcRed}) {
        EXPECT_GT(seen[c], 0) << "colour " << c;
    }
}

} // namespace
