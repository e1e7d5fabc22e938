// The frame's pixels written into images of the pixel formats X servers use: each channel in its
// mask, in the image's byte order, only within the area, and nothing the format cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "x11/ImageTransfer.h"

namespace {

// Builds a format from its pixel size, byte order and channel masks. The opaque mask defaults to
// 0, so no bits are set for alpha, and bytesPerLine is left for each test to set.
AImageFormat Format(int bits, bool msbFirst, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                    std::uint32_t opaque = 0) {
    AImageFormat f;
    f.bitsPerPixel = bits;
    f.mostSignificantFirst = msbFirst;
    f.redMask = r;
    f.greenMask = g;
    f.blueMask = b;
    f.opaqueMask = opaque;
    return f;
}

TEST(ImageTransfer, WritesEachFormatsBytesInTheAreaOnly) {
    struct ACase {
        const char* what;
        AImageFormat format;
        // The bytes one pixel takes in the image, in image order.
        std::vector<unsigned char> bytes; // of the frame pixel 0x12F680
    };
    const ACase cases[] = {
        {"32 bits, 8-8-8, least significant byte first",
         Format(32, false, 0xFF0000, 0xFF00, 0xFF),
         {0x80, 0xF6, 0x12, 0x00}},
        {"32 bits, 8-8-8, most significant first",
         Format(32, true, 0xFF0000, 0xFF00, 0xFF),
         {0x00, 0x12, 0xF6, 0x80}},
        {"32 bits, blue in the high bits",
         Format(32, false, 0xFF, 0xFF00, 0xFF0000),
         {0x12, 0xF6, 0x80, 0x00}},
        {"32 bits deep: alpha opaque",
         Format(32, false, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
         {0x80, 0xF6, 0x12, 0xFF}},
        // 10 bits a channel: 0x12 -> 0x048, 0xF6 -> 0x3DB, 0x80 -> 0x202.
        {"32 bits, 10-10-10",
         Format(32, false, 0x3FF00000, 0xFFC00, 0x3FF),
         {0x02, 0x6E, 0x8F, 0x04}},
        {"24 bits packed, least significant first",
         Format(24, false, 0xFF0000, 0xFF00, 0xFF),
         {0x80, 0xF6, 0x12}},
        {"24 bits packed, most significant first",
         Format(24, true, 0xFF0000, 0xFF00, 0xFF),
         {0x12, 0xF6, 0x80}},
        // 5-6-5: 0x12 >> 3 = 2, 0xF6 >> 2 = 61, 0x80 >> 3 = 16: 0x17B0.
        {"16 bits, 5-6-5", Format(16, false, 0xF800, 0x7E0, 0x1F), {0xB0, 0x17}},
        {"16 bits, 5-6-5, most significant first",
         Format(16, true, 0xF800, 0x7E0, 0x1F),
         {0x17, 0xB0}},
        // 5-5-5: 2, 0xF6 >> 3 = 30, 16: 0x0BD0.
        {"15 bits in 16", Format(16, false, 0x7C00, 0x3E0, 0x1F), {0xD0, 0x0B}},
    };
    // The area runs from (left, top) up to but not including (right, bottom), so it covers columns
    // 1–2 of rows 1–2 in the 4×3 frame. Every other byte must keep the UNTOUCHED value.
    constexpr int WIDTH = 4, HEIGHT = 3, UNTOUCHED = 0xEE;
    APixelFrame frame;
    frame.Resize(WIDTH, HEIGHT);
    std::fill(frame.Pixels().begin(), frame.Pixels().end(), 0x12F680u);
    const AScreenRect area{1, 1, 3, 3};
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        AImageFormat format = c.format;
        ASSERT_TRUE(CanTransfer(format));
        const int bytesPerPixel = format.bitsPerPixel / 8;
        // The 5 padding bytes keep a row from being a multiple of the pixel size, so rows must be
        // found through bytesPerLine and not through the width. For 24 bits, for example, a row is
        // 4 × 3 + 5 = 17 bytes.
        format.bytesPerLine = WIDTH * bytesPerPixel + 5; // padding at the end of every row
        std::vector<unsigned char> image(format.bytesPerLine * HEIGHT, UNTOUCHED);
        TransferArea(frame, area, format, image.data());
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < format.bytesPerLine; ++x) {
                // Padding bytes also get a pixel column, such as 4 or 5 here, so the width check
                // on the next line is what marks them as outside.
                const int pixelX = x / bytesPerPixel;
                const bool inside = x < WIDTH * bytesPerPixel && area.Contains(pixelX, y);
                // x % bytesPerPixel picks the byte within one pixel. For example, 16-bit byte 3 is
                // byte 1 of pixel 1, which should be 0x17.
                const int expected = inside ? c.bytes[x % bytesPerPixel] : UNTOUCHED;
                ASSERT_EQ(image[y * format.bytesPerLine + x], expected) << "byte " << x << "," << y;
            }
        }
    }
}

// The frame's pixels are numbered 1 to 6. bytesPerLine of 12 is exactly 3 pixels of 4 bytes with
// no padding, so the image compares directly with Pixels(). Only bytesPerLine is set, and the test
// expects the default format to store each pixel unchanged.
TEST(ImageTransfer, ClipsTheAreaToTheFrame) {
    APixelFrame frame;
    frame.Resize(3, 2);
    for (size_t i = 0; i < frame.Pixels().size(); ++i) {
        frame.Pixels()[i] = static_cast<std::uint32_t>(i + 1);
    }
    AImageFormat format;
    format.bytesPerLine = 3 * 4;
    std::vector<std::uint32_t> image(6, 0xDEADBEEF);
    TransferArea(frame, AScreenRect{-5, -5, 50, 50}, format,
                 reinterpret_cast<unsigned char*>(image.data()));
    EXPECT_EQ(image, frame.Pixels());
    std::vector<std::uint32_t> untouched(6, 0xDEADBEEF);
    // Left 3 is the frame's right edge, so clipping leaves nothing to write.
    TransferArea(frame, AScreenRect{3, 0, 9, 2}, format,
                 reinterpret_cast<unsigned char*>(untouched.data()));
    EXPECT_EQ(untouched, std::vector<std::uint32_t>(6, 0xDEADBEEF)) << "an area beside the frame";
}

// A full channel must fill every bit of its mask, even where a mask is wider than 8 bits. Examples
// are the 10-bit channels, or the 16-bit red in 0xFFFF0000.
TEST(ImageTransfer, FullScaleStaysFullScaleInEveryWidth) {
    for (const AImageFormat& format :
         {Format(16, false, 0xF800, 0x7E0, 0x1F), Format(32, false, 0x3FF00000, 0xFFC00, 0x3FF),
          Format(32, false, 0xFFFF0000, 0xFF00, 0xFF)}) {
        // The red mask is different in all three formats, so it identifies the failing one.
        SCOPED_TRACE(format.redMask);
        EXPECT_EQ(ImagePixel(format, 0xFFFFFF),
                  format.redMask | format.greenMask | format.blueMask);
        EXPECT_EQ(ImagePixel(format, 0), 0u);
    }
}

// Each refused case breaks one rule. The pixel size is not 16 or 32 bits, a channel is empty,
// masks overlap, or a mask has two runs. A mask may also lie beyond the pixel's bits, like
// 0xFF0000 in 16 bits, or the opaque bits may reach into red, as 0x800000 does.
TEST(ImageTransfer, RefusesFormatsItCannotWrite) {
    struct ACase {
        const char* what;
        AImageFormat format;
        bool writable;
    };
    const ACase cases[] = {
        {"32 bits 8-8-8", Format(32, false, 0xFF0000, 0xFF00, 0xFF), true},
        {"16 bits 5-6-5", Format(16, false, 0xF800, 0x7E0, 0x1F), true},
        {"8 bits a pixel", Format(8, false, 0xE0, 0x1C, 0x03), false},
        {"1 bit a pixel", Format(1, false, 1, 0, 0), false},
        {"no red", Format(32, false, 0, 0xFF00, 0xFF), false},
        {"masks that overlap", Format(32, false, 0xFFFF00, 0xFF00, 0xFF), false},
        {"a mask of two runs", Format(32, false, 0xF0F000, 0xF00, 0xFF), false},
        {"a mask past the pixel", Format(16, false, 0xFF0000, 0xFF00, 0xFF), false},
        {"opaque bits over a colour", Format(32, false, 0xFF0000, 0xFF00, 0xFF, 0xFF800000), false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CanTransfer(c.format), c.writable);
    }
}

} // namespace
