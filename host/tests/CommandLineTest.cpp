#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/CommandLine.h"

namespace {

struct Case {
    const char* args;
    RunMode mode;
    std::uint32_t handle;
};

// The argument texts that the screen-saver machinery and people type, with their results.
const Case kCases[] = {
    {"", rmConfigure, 0},
    {"/s", rmFullScreen, 0},
    {"/S", rmFullScreen, 0},
    {"/x", rmFullScreen, 0},
    {"/", rmFullScreen, 0},
    {"/c", rmConfigure, 0},
    {"/C", rmConfigure, 0},
    {"/c:1234", rmConfigure, 1234},
    {"/c 1234", rmConfigure, 1234},
    {"/p 1234", rmPreview, 1234},
    {"/P 1234", rmPreview, 1234},
    {"/p12ab34", rmPreview, 12},
    {"/p", rmPreview, 0},
    {"/a 5678", rmChangePassword, 5678},
    {"/A 5678", rmChangePassword, 5678},
    {"/t 99", rmTestWindow, 0},
    {"/T", rmTestWindow, 0},
    {"abc /p 12", rmPreview, 12},
    {"abc/p 12", rmPreview, 12},
    {"-s", rmConfigure, 0},
    {"-p 1234", rmConfigure, 0},
    {"x -s", rmFullScreen, 0},
    {"x -p 77", rmPreview, 77},
    {"\"C:\\Program Files\\z.scr\" /t", rmTestWindow, 0},
    {"\"unterminated /p 5", rmConfigure, 0},
    {"/c:-5", rmConfigure, 5},
    {"/p 4294967295", rmPreview, 4294967295u},
    {"/p 4294967296", rmPreview, 0}, // wraps modulo 2^32
    {"/p 4294967297", rmPreview, 1},
    {"/s /p 12", rmFullScreen, 0}, // only the first switch counts
    {"/p 12 /c 34", rmPreview, 12},
    {"x /a", rmChangePassword, 0},
};

TEST(ParseCommandLine, TableOfArgumentTexts) {
    for (const Case& c : kCases) {
        std::uint32_t handle = 0xDEADBEEF;
        RunMode mode = ParseCommandLine(c.args, handle);
        EXPECT_EQ(mode, c.mode) << "args: [" << c.args << "]";
        EXPECT_EQ(handle, c.handle) << "args: [" << c.args << "]";
    }
}

TEST(ParseCommandLine, NullTextIsConfigure) {
    std::uint32_t handle = 7;
    EXPECT_EQ(ParseCommandLine(nullptr, handle), rmConfigure);
    EXPECT_EQ(handle, 0u);
}

// Arbitrary byte strings in exact-size heap buffers: the parser must stop at the terminator and
// always return one of the five modes (run under a sanitizer or Wine's heap to catch overreads).
TEST(ParseCommandLine, ArbitraryBytesGiveAValidMode) {
    std::mt19937 rng(12345);
    const char alphabet[] = "/-\" cCpPaAtTsS0123456789:x\t\xff\x80";
    for (int n = 0; n < 20000; ++n) {
        std::size_t len = rng() % 24;
        std::vector<char> buf(len + 1);
        for (std::size_t i = 0; i < len; ++i) {
            buf[i] = (rng() % 4 == 0) ? static_cast<char>(1 + rng() % 255)
                                      : alphabet[rng() % (sizeof(alphabet) - 1)];
        }
        buf[len] = '\0';
        std::uint32_t handle = 1;
        RunMode mode = ParseCommandLine(buf.data(), handle);
        ASSERT_LE(static_cast<int>(mode), static_cast<int>(rmChangePassword));
        if (mode == rmTestWindow || mode == rmFullScreen) {
            ASSERT_EQ(handle, 0u) << std::string(buf.data());
        }
    }
}

} // namespace
