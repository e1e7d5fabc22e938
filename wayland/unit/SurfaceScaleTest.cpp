// Buffers at the output's physical pixels: whole and fractional scales, rounded as the fractional
// scale's rules ask, and the scale as the trace writes it.
#include <gtest/gtest.h>

#include "wayland/SurfaceScale.h"

namespace {

TEST(ScaledBufferSize, GivesThePhysicalPixels) {
    struct ACase {
        int width, height, scale120;
        int bufferWidth, bufferHeight;
    };
    const ACase cases[] = {
        {1920, 1080, 120, 1920, 1080}, // 1
        {1920, 1080, 240, 3840, 2160}, // 2
        {1280, 720, 180, 1920, 1080},  // 1.5
        {1536, 864, 150, 1920, 1080},  // 1.25
        {1097, 617, 210, 1920, 1080},  // 1.75: 1919.75 and 1079.75 round up
        {683, 384, 270, 1537, 864},    // 2.25: 1536.75 rounds up
        {1, 1, 180, 2, 2},             // 1.5 rounds half away from zero
        {0, 1080, 120, 0, 0},          // no surface yet
        {1920, 1080, 0, 0, 0},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale120);
        const ABufferSize size = ScaledBufferSize(c.width, c.height, c.scale120);
        EXPECT_EQ(size.width, c.bufferWidth);
        EXPECT_EQ(size.height, c.bufferHeight);
    }
}

TEST(ScaleText, WritesTheScaleShortest) {
    struct ACase {
        int scale120;
        const char* text;
    };
    const ACase cases[] = {{120, "1"},   {240, "2"},    {360, "3"},
                           {180, "1.5"}, {150, "1.25"}, {210, "1.75"}};
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.scale120);
        EXPECT_EQ(ScaleText(c.scale120), c.text);
    }
}

} // namespace
