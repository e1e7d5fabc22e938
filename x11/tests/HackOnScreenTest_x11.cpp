// The display mode on a virtual screen, started as the daemon and the settings tool start it: it
// draws on the window it is given at that window's size, shows moving balls of all four colours,
// lays out again after a resize, repaints after Expose, sleeps while hidden, ends on the stop
// signals within 100 ms, ends with a message when its window is destroyed or the server drops it,
// and draws in a window of its own.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "x11/tests/ScreenKit_x11.h"

namespace {

// An odd colour no ball shows: what the window holds before the hack draws on it.
constexpr unsigned long BACKGROUND = 0x2B4A6C;
// The hack draws the whole window: at most a stray pixel of a ball may match the background.
constexpr int STRAY = 16;

class HackOnScreen : public ::testing::Test {
protected:
    // Starts the hack on a window, waits until the window shows all four colours and none of the
    // background, and gives the census.
    std::optional<ACensus> StartOn(Window window, std::vector<std::string> arguments,
                                   const std::map<std::string, std::string>& environment = {}) {
        hack = std::make_unique<AChildProcess>(HackProgram(), arguments, Environment(environment));
        if (!hack->Started()) {
            ADD_FAILURE() << "the hack did not start";
            return std::nullopt;
        }
        return WaitUntilDrawn(window);
    }

    std::optional<ACensus> WaitUntilDrawn(Window window) {
        auto census = screen.ReadUntil(window, Drawn, 10s);
        if (!census) {
            ADD_FAILURE() << "no balls of all four colours over the whole window within 10 s; "
                          << "the hack said: " << hack->ErrorOutput();
        }
        return census;
    }

    static bool Drawn(const ACensus& c) {
        return c.CountRaw(BACKGROUND) < STRAY && c.ShowsAllFourColours();
    }

    // The daemon's environment: no XSCREENSAVER_WINDOW unless the case gives one.
    static std::map<std::string, std::string> Environment(std::map<std::string, std::string> env) {
        env.emplace("XSCREENSAVER_WINDOW", "");
        return env;
    }

    // Waits for the hack to end by itself; it must end within 2 s, with success or failure as
    // `succeeds` says, and say `saying` on stderr.
    void ExpectEnds(bool succeeds, const std::string& saying = "") {
        const auto status = hack->WaitForExit(2s);
        ASSERT_TRUE(status.has_value()) << "still running 2 s later";
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status) == 0, succeeds) << hack->ErrorOutput();
        EXPECT_NE(hack->ErrorOutput().find(saying), std::string::npos) << hack->ErrorOutput();
    }

    void ExpectEndsCleanly() {
        hack->Signal(SIGTERM);
        ExpectEnds(true);
    }

    ATestScreen screen;
    std::unique_ptr<AChildProcess> hack;
};

struct AGivenWindowCase {
    const char* what;
    bool decimal;                   // the id in decimal rather than hex
    bool inEnvironment;             // the id in XSCREENSAVER_WINDOW rather than --window-id
    std::vector<std::string> extra; // further arguments
};

TEST_F(HackOnScreen, DrawsMovingBallsOnTheGivenWindowAtItsSize) {
    const AGivenWindowCase cases[] = {
        {"--window-id in hex", false, false, {}},
        {"--window-id in decimal", true, false, {}},
        {"the daemon: --root and XSCREENSAVER_WINDOW", false, true, {"--root"}},
        {"the settings tool's preview: --root --window-id", false, false, {"--root"}},
        {"XSCREENSAVER_WINDOW in decimal with leading spaces", true, true, {"--root"}},
    };
    for (const AGivenWindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Far smaller than the screen: a scene laid out for the screen would lie outside it.
        const Window window = screen.MakeWindow(420, 300, BACKGROUND);
        const std::string id = c.decimal ? std::to_string(window) : HexId(window);
        std::vector<std::string> arguments = c.extra;
        std::map<std::string, std::string> environment;
        if (c.inEnvironment) {
            environment["XSCREENSAVER_WINDOW"] = c.decimal ? "  " + id : id;
        } else {
            arguments.insert(arguments.end(), {"--window-id", id});
        }
        const auto first = StartOn(window, arguments, environment);
        ASSERT_TRUE(first.has_value());
        std::this_thread::sleep_for(300ms);
        const auto later = screen.Read(window);
        ASSERT_TRUE(later.has_value());
        EXPECT_GT(later->DifferencesFrom(*first), 100) << "the balls do not move";
        ExpectEndsCleanly();
        XDestroyWindow(screen.Connection(), window);
    }
}

// The scene follows the window: sizes from its height, so four times the area when it grows
// twice as high, a quarter when it shrinks to half.
TEST_F(HackOnScreen, LaysTheSceneOutAgainAfterAResize) {
    struct ACase {
        const char* what;
        int fromWidth, fromHeight, toWidth, toHeight;
        double lowRatio, highRatio; // of the balls' pixels after to before
    };
    const ACase cases[] = {
        {"twice as large", 320, 240, 640, 480, 2.5, 6.0},
        {"half as large", 640, 480, 320, 240, 0.15, 0.4},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        const Window window = screen.MakeWindow(c.fromWidth, c.fromHeight, BACKGROUND);
        const auto before = StartOn(window, {"--window-id", HexId(window)});
        ASSERT_TRUE(before.has_value());
        XResizeWindow(screen.Connection(), window, c.toWidth, c.toHeight);
        screen.Sync();
        const auto after = screen.ReadUntil(
            window,
            [&](const ACensus& census) {
                return census.width == c.toWidth && Drawn(census) &&
                       census.NotBlack() >= before->NotBlack() * c.lowRatio &&
                       census.NotBlack() <= before->NotBlack() * c.highRatio;
            },
            10s);
        EXPECT_TRUE(after.has_value())
            << "balls of " << before->NotBlack() << " pixels before; last seen "
            << (screen.Read(window) ? screen.Read(window)->NotBlack() : -1);
        ExpectEndsCleanly();
        XDestroyWindow(screen.Connection(), window);
    }
}

TEST_F(HackOnScreen, RepaintsTheWholeWindowAfterExpose) {
    const Window window = screen.MakeWindow(400, 300, BACKGROUND);
    ASSERT_TRUE(StartOn(window, {"--window-id", HexId(window)}).has_value());
    for (int exposure = 0; exposure < 3; ++exposure) {
        SCOPED_TRACE(exposure);
        // Back to the background everywhere, and an Expose: only a repaint covers it all again
        // (within seconds the balls sweep a small part of the window).
        XClearArea(screen.Connection(), window, 0, 0, 0, 0, True);
        screen.Sync();
        EXPECT_TRUE(screen.ReadUntil(window, Drawn, 2s).has_value());
    }
    ExpectEndsCleanly();
}

TEST_F(HackOnScreen, DrawsNothingWhileHiddenAndGoesOnWhenShown) {
    struct ACase {
        const char* what;
        bool cover; // a window over it rather than unmapping it
    };
    for (const ACase& c : {ACase{"unmapped", false}, ACase{"covered by another window", true}}) {
        SCOPED_TRACE(c.what);
        const Window window = screen.MakeWindow(400, 300, BACKGROUND);
        ASSERT_TRUE(StartOn(window, {"--window-id", HexId(window)}).has_value());
        const long shownStart = hack->VoluntarySwitches();
        std::this_thread::sleep_for(500ms);
        const long shownWakes = hack->VoluntarySwitches() - shownStart;
        EXPECT_GT(shownWakes, 20) << "a frame every 13 ms wakes it some 38 times in 500 ms";

        Window cover = 0;
        if (c.cover) {
            cover = screen.MakeWindow(500, 400, 0x000000);
        } else {
            XUnmapWindow(screen.Connection(), window);
            screen.Sync();
        }
        std::this_thread::sleep_for(200ms); // the hack hears of it
        const long hiddenStart = hack->VoluntarySwitches();
        std::this_thread::sleep_for(1s);
        EXPECT_LE(hack->VoluntarySwitches() - hiddenStart, 3) << "it must sleep while hidden";

        if (c.cover) {
            XDestroyWindow(screen.Connection(), cover);
        } else {
            XMapWindow(screen.Connection(), window);
        }
        screen.Sync();
        EXPECT_TRUE(WaitUntilDrawn(window).has_value()) << "shown again";
        ExpectEndsCleanly();
        XDestroyWindow(screen.Connection(), window);
    }
}

TEST_F(HackOnScreen, EndsWithin100MillisecondsOfAStopSignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const Window window = screen.MakeWindow(400, 300, BACKGROUND);
        ASSERT_TRUE(StartOn(window, {"--window-id", HexId(window), "--count", "50"}).has_value());
        const auto sent = AClock::now();
        hack->Signal(signal);
        const auto status = hack->WaitForExit(2s);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(AClock::now() - sent);
        ASSERT_TRUE(status.has_value()) << "still running 2 s after the signal";
        EXPECT_LT(took.count(), 100);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << hack->ErrorOutput();
        RecordProperty(std::string("ms_to_end_after_") + strsignal(signal), took.count());
        XDestroyWindow(screen.Connection(), window);
    }
}

TEST_F(HackOnScreen, EndsWithAMessageWhenItsWindowIsDestroyed) {
    const Window window = screen.MakeWindow(400, 300, BACKGROUND);
    ASSERT_TRUE(StartOn(window, {"--window-id", HexId(window)}).has_value());
    XDestroyWindow(screen.Connection(), window);
    screen.Sync();
    ExpectEnds(false, "the window was destroyed");
}

// The server drops its connection (as xkill does): an X I/O error, which must end it with a
// message rather than leave it running or end it without a word.
TEST_F(HackOnScreen, EndsWithAMessageWhenItLosesTheServer) {
    hack = std::make_unique<AChildProcess>(HackProgram(), std::vector<std::string>{"--window"},
                                           Environment({}));
    Window own = 0;
    ASSERT_TRUE(WaitFor([&] { return (own = screen.FindByName("Zephirol")) != 0; }, 5s))
        << hack->ErrorOutput();
    XKillClient(screen.Connection(), own);
    screen.Sync();
    ExpectEnds(false, "lost the connection to the X server");
}

TEST_F(HackOnScreen, RefusesAWindowThatDoesNotExist) {
    const Window window = screen.MakeWindow(50, 50, BACKGROUND);
    XDestroyWindow(screen.Connection(), window);
    screen.Sync();
    hack = std::make_unique<AChildProcess>(
        HackProgram(), std::vector<std::string>{"--window-id", HexId(window)}, Environment({}));
    ExpectEnds(false, "there is no window " + HexId(window));
}

// The picture goes through shared memory when the server has MIT-SHM, and still arrives when it
// has not (the same program runs on a server without it).
TEST_F(HackOnScreen, UsesSharedMemoryWhereTheServerHasIt) {
    const Window window = screen.MakeWindow(400, 300, BACKGROUND);
    ASSERT_TRUE(StartOn(window, {"--window-id", HexId(window)}).has_value());
    const bool serverHasIt = XShmQueryExtension(screen.Connection());
    const bool attached = hack->MemoryMaps().find("SYSV") != std::string::npos;
    EXPECT_EQ(attached, serverHasIt) << (serverHasIt ? "MIT-SHM offered" : "no MIT-SHM");
    ExpectEndsCleanly();
}

// A 32-bit-deep window (a visual with alpha): the hack takes the window's visual, not the
// screen's, and makes every pixel opaque.
TEST_F(HackOnScreen, DrawsOnAWindowOfAnotherVisual) {
    const Window window = screen.MakeWindow(400, 300, BACKGROUND, 32);
    if (window == 0) {
        GTEST_SKIP() << "the server offers no 32-bit true-colour visual";
    }
    const auto census = StartOn(window, {"--window-id", HexId(window)});
    ASSERT_TRUE(census.has_value());
    for (std::uint32_t p : census->raw) {
        ASSERT_EQ(p >> 24, 0xFFu) << "a pixel that is not opaque";
    }
    ExpectEndsCleanly();
}

struct AOwnWindowEnd {
    const char* what;
    KeySym key; // NoSymbol: the window manager's close
};

TEST_F(HackOnScreen, DrawsInAWindowOfItsOwnThatQEscAndClosingEnd) {
    const AOwnWindowEnd ends[] = {
        {"q", XK_q}, {"Esc", XK_Escape}, {"the window manager's close", NoSymbol}};
    for (const AOwnWindowEnd& end : ends) {
        SCOPED_TRACE(end.what);
        hack = std::make_unique<AChildProcess>(HackProgram(), std::vector<std::string>{},
                                               Environment({}));
        Window own = 0;
        ASSERT_TRUE(WaitFor([&] { return (own = screen.FindByName("Zephirol")) != 0; }, 5s))
            << hack->ErrorOutput();
        const auto census = screen.ReadUntil(
            own, [](const ACensus& c) { return c.ShowsAllFourColours(); }, 10s);
        ASSERT_TRUE(census.has_value());
        EXPECT_EQ(census->width, 640);
        EXPECT_EQ(census->height, 480);

        XEvent event{};
        if (end.key != NoSymbol) {
            event.xkey.type = KeyPress;
            event.xkey.display = screen.Connection();
            event.xkey.window = own;
            event.xkey.root = DefaultRootWindow(screen.Connection());
            event.xkey.keycode = XKeysymToKeycode(screen.Connection(), end.key);
            event.xkey.same_screen = True;
            XSendEvent(screen.Connection(), own, True, KeyPressMask, &event);
        } else {
            event.xclient.type = ClientMessage;
            event.xclient.window = own;
            event.xclient.message_type = XInternAtom(screen.Connection(), "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = XInternAtom(screen.Connection(), "WM_DELETE_WINDOW", False);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(screen.Connection(), own, False, NoEventMask, &event);
        }
        screen.Sync();
        ExpectEnds(true);
        EXPECT_TRUE(WaitFor([&] { return screen.FindByName("Zephirol") == 0; }, 2s))
            << "its window is left behind";
    }
}

} // namespace
