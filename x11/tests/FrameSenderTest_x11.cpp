// The frame sender against a real server: a frame sent through shared memory arrives, the wait
// for the server to read it ends as soon as the server has refused the put with an error (no
// completion ever comes for it), not at the end of its bound, and a display reached over the
// network gets plain images.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdlib>

#include "x11/FrameSender_x11.h"
#include "x11/XErrors_x11.h"
#include "x11/tests/ScreenKit_x11.h"

namespace {

constexpr int WIDTH = 200, HEIGHT = 150;
constexpr std::uint32_t GREEN = 0x00FF00;
// Far longer than any wait under load: a wait that runs to it has missed its end.
constexpr std::chrono::milliseconds LONG_BOUND{60000};

class FrameSender : public ::testing::Test {
protected:
    void SetUp() override {
        InstallXErrorHandlers();
        window = screen.MakeWindow(WIDTH, HEIGHT, 0x000000);
        frame.Resize(WIDTH, HEIGHT);
        for (std::uint32_t& p : frame.Pixels()) {
            p = GREEN;
        }
    }
    void TearDown() override { XDestroyWindow(screen.Connection(), window); }

    // Sends the whole frame and times the wait for the server to read it.
    std::chrono::milliseconds SendAndWait(AFrameSender& sender) {
        sender.Send(frame, {AScreenRect{0, 0, WIDTH, HEIGHT}});
        XFlush(screen.Connection());
        const auto start = AClock::now();
        sender.BeforeDrawing();
        return std::chrono::duration_cast<std::chrono::milliseconds>(AClock::now() - start);
    }

    ATestScreen screen;
    Window window = 0;
    APixelFrame frame;
};

TEST_F(FrameSender, ASharedFrameArrives) {
    Display* display = screen.Connection();
    const int number = DefaultScreen(display);
    AFrameSender sender(display, window, DefaultVisual(display, number),
                        DefaultDepth(display, number), LONG_BOUND);
    std::string error;
    ASSERT_TRUE(sender.Resize(WIDTH, HEIGHT, error)) << error;
    EXPECT_LT(SendAndWait(sender).count(), LONG_BOUND.count() / 2);
    const auto census = screen.ReadUntil(
        window, [](const ACensus& c) { return c.CountRaw(GREEN) == WIDTH * HEIGHT; }, 5s);
    EXPECT_TRUE(census.has_value()) << "the frame did not arrive whole";
}

// A put the server refuses: an image of 32 bits depth on a window of 24 (BadMatch).
TEST_F(FrameSender, StopsWaitingForAPutTheServerRefused) {
    Display* display = screen.Connection();
    XVisualInfo deep;
    if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &deep) ||
        DefaultDepth(display, DefaultScreen(display)) == 32) {
        GTEST_SKIP() << "no 32-bit visual beside a default of another depth";
    }
    AFrameSender sender(display, window, deep.visual, 32, LONG_BOUND);
    std::string error;
    ASSERT_TRUE(sender.Resize(WIDTH, HEIGHT, error)) << error;
    if (!sender.UsesSharedMemory()) {
        GTEST_SKIP() << "the server shares no memory: nothing is waited for";
    }
    const auto waited = SendAndWait(sender);
    RecordProperty("ms_waited", static_cast<int>(waited.count()));
    EXPECT_LT(waited.count(), LONG_BOUND.count() / 2)
        << "it waited for the completion of a put that the server refused";
}

// A display reached over the network gets no shared memory, and the sender does not even try:
// a server on another machine may attach a segment of the same id of its own. (A server on this
// machine reached over TCP refuses the segment, for it cannot tell who asks; that refusal, an
// error, is what would show an attempt here.) Needs a server that listens on TCP: the ctest
// entry gives one and sets ZEPHIROL_TEST_TCP=1; elsewhere the case is skipped.
TEST_F(FrameSender, TriesNoSharedMemoryOverTheNetwork) {
    const std::string given = DisplayString(screen.Connection());
    const std::string overTcp = "localhost:" + given.substr(given.rfind(':') + 1);
    Display* remote = XOpenDisplay(overTcp.c_str());
    if (remote == nullptr) {
        ASSERT_EQ(std::getenv("ZEPHIROL_TEST_TCP"), nullptr)
            << "the server does not take TCP connections at " << overTcp;
        GTEST_SKIP() << "the server does not listen on TCP";
    }
    const unsigned long errorsBefore = LastXErrorSerial();
    {
        const int number = DefaultScreen(remote);
        AFrameSender sender(remote, window, DefaultVisual(remote, number),
                            DefaultDepth(remote, number), LONG_BOUND);
        std::string error;
        ASSERT_TRUE(sender.Resize(WIDTH, HEIGHT, error)) << error;
        EXPECT_FALSE(sender.UsesSharedMemory());
        SendAndWait(sender);
        XSync(remote, False);
        EXPECT_EQ(LastXErrorSerial(), errorsBefore) << "a shared segment was offered and refused";
    }
    XCloseDisplay(remote);
    EXPECT_TRUE(
        screen
            .ReadUntil(
                window, [](const ACensus& c) { return c.CountRaw(GREEN) == WIDTH * HEIGHT; }, 5s)
            .has_value())
        << "the frame did not arrive whole";
}

} // namespace
