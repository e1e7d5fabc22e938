// On a headless Mutter, GNOME's compositor, which has no layer-shell: the saver says once that
// there is none and falls back to a full-screen window on the output, --window is a window, each
// drawing frames and ending with status 0 on SIGTERM; --background, which needs layer-shell, fails
// with status 1 and says so; a key, a button or the pointer moving (Mutter's remote-desktop
// input) end the saver. Mutter gives no pictures of its screen without a screen cast over
// PipeWire, so these cases read the program's trace only.
#include <gtest/gtest.h>

#include <thread>

#include <linux/input-event-codes.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "wayland/tests/HeadlessMutter.h"
#include "wayland/tests/MutterRemoteDesktop.h"
#include "wayland/tests/InputCases.h"
#include "wayland/tests/SaverProcess.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
// The virtual monitor.
constexpr const char* OUTPUT = "Meta-0";
// How long a case waits for what a slow, shared machine still does.
constexpr auto PATIENCE = 20s;

// Mutter takes the remote-desktop session's input on D-Bus and moves the pointer a little later
// (later still on a loaded machine): a move sent just before the program's window appears may
// land after it, as a move over it. The pointer is left to come to rest first.
void SettleInput() {
    std::this_thread::sleep_for(1s);
}

class SaverOnMutter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mutter.Ready()) << mutter.Log(); }
    void TearDown() override {
        StopSaver();
        EXPECT_TRUE(mutter.Stop()) << "Mutter left something behind";
    }
    void StopSaver() {
        if (saver && saver->Running()) {
            saver->Process().Signal(SIGTERM);
            saver->Process().WaitForExit(5s);
        }
        saver.reset();
    }

    // Starts the program and waits until `output` ("window" for --window) has traced its first
    // frame; false, with a failure, when it does not.
    bool StartSaver(const std::vector<std::string>& arguments, const std::string& output) {
        saver = std::make_unique<ASaverProcess>(mutter.Socket(), arguments);
        if (!saver->WaitForFirstFrame(output, PATIENCE)) {
            ADD_FAILURE() << "no first frame on " << output << "; the program said:\n"
                          << saver->Said() << "\nMutter said:\n"
                          << mutter.Log();
            return false;
        }
        return true;
    }

    // The lines the program wrote that hold `text`.
    int Saying(const std::string& text) {
        int n = 0;
        for (const std::string& line : saver->Messages()) {
            n += line.find(text) != std::string::npos;
        }
        return n;
    }

    AHeadlessMutter mutter{WIDTH, HEIGHT};
    std::unique_ptr<ASaverProcess> saver;
};

TEST_F(SaverOnMutter, TheSaverFallsBackToAFullScreenWindowAndEachModeDrawsAndEndsOnSigterm) {
    struct ACase {
        const char* what;
        std::vector<std::string> arguments;
        const char* output;
        const char* kind;
        int width, height;
        int saysNoLayerShell;
        std::string decoration; // who draws a window's title bar (none on the stand-in window)
    };
    const ACase cases[] = {
        {"the saver", {}, OUTPUT, "fullscreen", WIDTH, HEIGHT, 1, "none"},
        // Its output placed by xdg-output before it is covered.
        {"the saver with --span", {"--span"}, OUTPUT, "fullscreen", WIDTH, HEIGHT, 1, "none"},
        // Mutter draws no title bars: the program does, through libdecor.
        {"--window", {"--window"}, "window", "window", 640, 480, 0, "client"},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            ASSERT_TRUE(StartSaver(c.arguments, c.output));
            EXPECT_EQ(saver->SurfaceKind(c.output), c.kind);
            EXPECT_EQ(saver->Decoration(c.output), c.decoration);
            const auto layouts = saver->Layouts(c.output);
            ASSERT_EQ(layouts.size(), 1u) << saver->Said();
            EXPECT_EQ(layouts[0].width, c.width) << "the window does not cover the output";
            EXPECT_EQ(layouts[0].height, c.height);
            EXPECT_EQ(layouts[0].scale, "1");
            EXPECT_EQ(saver->LaidOutOutputs(), std::vector<std::string>{c.output});
            // --span forms its world once, over the one output.
            const bool spanning =
                std::find(c.arguments.begin(), c.arguments.end(), "--span") != c.arguments.end();
            EXPECT_EQ(saver->Spans().size(), spanning ? 1u : 0u) << saver->Said();
            EXPECT_TRUE(saver->WaitForFrameAfter(c.output, 1, PATIENCE))
                << "it draws no more frames; it said:\n"
                << saver->Said();
            EXPECT_EQ(Saying("the compositor offers no layer-shell: a full-screen window on each "
                             "output instead"),
                      c.saysNoLayerShell)
                << saver->Said();

            ASSERT_TRUE(saver->WaitForSignalCaught(SIGTERM, PATIENCE)) << saver->Said();
            saver->Process().Signal(SIGTERM);
            EXPECT_EQ(saver->WaitForExitCode(PATIENCE), 0) << saver->Said();
        }();
        StopSaver();
    }
}

TEST_F(SaverOnMutter, BackgroundFailsWithStatusOneAndSaysThatItNeedsLayerShell) {
    saver =
        std::make_unique<ASaverProcess>(mutter.Socket(), std::vector<std::string>{"--background"});
    EXPECT_EQ(saver->WaitForExitCode(PATIENCE), 1) << saver->Said();
    EXPECT_EQ(Saying("the compositor offers no layer-shell: --background needs it"), 1)
        << saver->Said();
    EXPECT_TRUE(saver->LaidOutOutputs().empty()) << "it drew all the same";
}

// No nudge here: right after a window appears, Mutter reports its remote-desktop pointer at a
// stale place and then, a report or two later, where it is, tens of pixels away, which no rule
// can tell from a move (sway and KWin show the nudge). Mutter gives its seat the remote-desktop
// session's keyboard and pointer when they are first used: a key and a move before the program
// starts give it both, as a real session has them, so that the program's full-screen window gets
// the keyboard and the pointer when it appears.
TEST_F(SaverOnMutter, AKeyAButtonOrAPointerMoveEndsTheSaverWithStatusZero) {
    struct ACase {
        const char* what;
        const char* device; // what Mutter must have given the program first
        std::function<bool(AMutterRemoteDesktop&)> act;
        bool ends;
    };
    const auto moves = PointerMoves<AMutterRemoteDesktop>;
    const ACase cases[] = {
        {"Escape", "keyboard", [](AMutterRemoteDesktop& i) { return i.Type(KEY_ESC); }, true},
        {"the left button", "pointer", [](AMutterRemoteDesktop& i) { return i.Click(BTN_LEFT); },
         true},
        {"three pixels", "pointer", moves(3, 1, 0), true},
        {"a move across the output, in two reports", "pointer", moves(2, 20, 12), true},
    };
    AMutterRemoteDesktop input(mutter.BusAddress());
    ASSERT_TRUE(input.Ready()) << input.Failure() << "\nMutter said:\n" << mutter.Log();
    ASSERT_TRUE(input.Type(KEY_LEFTSHIFT));
    ASSERT_TRUE(input.MoveBy(-1000, -1000)); // to the output's corner
    ASSERT_TRUE(input.MoveBy(300, 200));
    SettleInput();
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            ASSERT_TRUE(StartSaver({}, OUTPUT));
            ASSERT_TRUE(saver->WaitForFocus(c.device, OUTPUT, PATIENCE))
                << "Mutter gave the " << c.device << " to no surface of the program; it said:\n"
                << saver->Said();
            ASSERT_TRUE(c.act(input)) << input.Failure();
            ExpectEndedOrRunning(*saver, OUTPUT, c.ends, PATIENCE);
        }();
        StopSaver();
        // Back to where the pointer rested.
        ASSERT_TRUE(input.MoveBy(-1000, -1000));
        ASSERT_TRUE(input.MoveBy(300, 200));
        SettleInput();
    }
}

// --idle on GNOME: Mutter tells the idle time on the session bus (its idle monitor); the saver's
// full-screen windows show after it and go on input (Mutter's remote-desktop input).
TEST_F(SaverOnMutter, IdleShowsTheSaverAfterTheIdleTimeAndHidesItOnInput) {
    AMutterRemoteDesktop input(mutter.BusAddress());
    ASSERT_TRUE(input.Ready()) << input.Failure() << "\nMutter said:\n" << mutter.Log();
    ASSERT_TRUE(input.Type(KEY_LEFTSHIFT));
    ASSERT_TRUE(input.MoveBy(-1000, -1000));
    ASSERT_TRUE(input.MoveBy(300, 200));
    saver = std::make_unique<ASaverProcess>(
        mutter.Socket(), std::vector<std::string>{"--idle", "2"},
        std::map<std::string, std::string>{{"DBUS_SESSION_BUS_ADDRESS", mutter.BusAddress()}});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(WaitFor([&] { return saver->Count("saver", "shown") == round; }, PATIENCE))
            << saver->Said() << "\nMutter said:\n"
            << mutter.Log();
        EXPECT_EQ(saver->Count("idle", "mutter"), 1) << "Mutter's idle monitor";
        ASSERT_TRUE(saver->WaitForFrameAfter(OUTPUT, 1, PATIENCE)) << saver->Said();
        ASSERT_TRUE(input.MoveBy(30, 20));
        ASSERT_TRUE(WaitFor([&] { return saver->Count("saver", "hidden") == round; }, PATIENCE))
            << saver->Said();
    }
    EXPECT_TRUE(saver->Running());
}

} // namespace
