// The display mode on a virtual screen, started as the daemon and the settings tool start it: it
// draws on the window it is given at that window's size, shows moving balls of all four colours,
// lays out again after a resize, repaints after Expose, sleeps while hidden, ends on the stop
// signals within 100 ms, ends with a message when its window is destroyed or the server drops it,
// draws in a window of its own, refuses a visual that is not TrueColor, shares memory only with a
// server on this machine, shows a scene per monitor of a window that spans several (or one scene
// across them, spanning), and a scene of its own in each of two hacks started together.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/ScreenRect.h"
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

    // The daemon's environment: no XSCREENSAVER_WINDOW unless the case gives one; and no system
    // bus, so that the machine's power supply never paces these runs (hack_power_tests tests
    // that).
    static std::map<std::string, std::string> Environment(std::map<std::string, std::string> env) {
        env.emplace("XSCREENSAVER_WINDOW", "");
        env.emplace("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zephirol/system_bus_socket");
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
    enum AHiding { hUnmapped, hCovered, hParentUnmapped, hMappedDuringARoundTrip };
    struct ACase {
        const char* what;
        AHiding hiding;
    };
    const ACase cases[] = {
        {"unmapped", hUnmapped},
        {"covered by another window", hCovered},
        // A settings preview started before its dialog shows: the window is mapped but not
        // viewable, and only a VisibilityNotify (no MapNotify) says when it shows.
        {"inside an unmapped parent, then the parent is mapped", hParentUnmapped},
        // Resized while unmapped, and mapped while the hack waits for the server's answer in the
        // new layout (the server is grabbed meanwhile): Xlib reads the MapNotify into its queue
        // during that wait, where a sleep on the socket would never see it.
        {"unmapped, then resized and mapped during the new layout's round trip",
         hMappedDuringARoundTrip},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        Display* display = screen.Connection();
        Window parent = 0;
        Window window = 0;
        Window cover = 0;
        if (c.hiding == hParentUnmapped) {
            const Window root = DefaultRootWindow(display);
            parent = XCreateSimpleWindow(display, root, 0, 0, 400, 300, 0, 0, 0);
            window = XCreateSimpleWindow(display, parent, 0, 0, 400, 300, 0, 0, BACKGROUND);
            XMapWindow(display, window);
            screen.Sync();
            hack = std::make_unique<AChildProcess>(
                HackProgram(), std::vector<std::string>{"--window-id", HexId(window)},
                Environment({}));
            ASSERT_TRUE(hack->Started());
        } else {
            window = screen.MakeWindow(400, 300, BACKGROUND);
            ASSERT_TRUE(StartOn(window, {"--window-id", HexId(window)}).has_value());
            const long shownStart = hack->VoluntarySwitches();
            std::this_thread::sleep_for(500ms);
            const long shownWakes = hack->VoluntarySwitches() - shownStart;
            EXPECT_GT(shownWakes, 20) << "a frame every 13 ms wakes it some 38 times in 500 ms";
            if (c.hiding == hCovered) {
                cover = screen.MakeWindow(500, 400, 0x000000);
            } else { // unmapped, in both other cases
                XUnmapWindow(display, window);
                screen.Sync();
            }
        }
        // The hack hears of it and finishes what it was doing (starting up, in the hidden
        // parent's case): a quarter second in which it wakes at most once. On a loaded machine
        // that takes longer than on an idle one; a hack that goes on drawing never gets there.
        bool settled = false;
        for (const auto deadline = std::chrono::steady_clock::now() + 10s;
             !settled && std::chrono::steady_clock::now() < deadline;) {
            const long before = hack->VoluntarySwitches();
            std::this_thread::sleep_for(250ms);
            settled = hack->VoluntarySwitches() - before <= 1;
        }
        ASSERT_TRUE(settled) << "it went on waking every frame while hidden";
        const long hiddenStart = hack->VoluntarySwitches();
        std::this_thread::sleep_for(1s);
        EXPECT_LE(hack->VoluntarySwitches() - hiddenStart, 3) << "it must sleep while hidden";

        switch (c.hiding) {
        case hCovered:
            XDestroyWindow(display, cover);
            break;
        case hUnmapped:
            XMapWindow(display, window);
            break;
        case hMappedDuringARoundTrip:
            XGrabServer(display);
            XResizeWindow(display, window, 420, 320);
            screen.Sync();
            // Time for the hack to take the ConfigureNotify and ask the grabbed server; were it
            // slower, the MapNotify would come with it and the case would show nothing.
            std::this_thread::sleep_for(300ms);
            XMapWindow(display, window);
            screen.Sync();
            XUngrabServer(display);
            break;
        case hParentUnmapped:
            XMapWindow(display, parent);
            break;
        }
        screen.Sync();
        EXPECT_TRUE(WaitUntilDrawn(window).has_value()) << "shown again";
        ExpectEndsCleanly();
        XDestroyWindow(display, parent != 0 ? parent : window);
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

// The picture goes through shared memory when the server has MIT-SHM and the display is reached
// on this machine, and still arrives otherwise. Over TCP (as ssh -X and -Y forward a display)
// the server may attach a segment of the same id on its own machine: never shared there (that
// no attach is even tried shows in frame_sender_tests). The TCP row needs a server that listens
// on TCP (hack_screen_tests_over_tcp sets ZEPHIROL_TEST_TCP=1 and requires it); elsewhere it is
// skipped.
TEST_F(HackOnScreen, UsesSharedMemoryOnlyWhereTheServerHasItOnThisMachine) {
    const std::string given = DisplayString(screen.Connection());
    const std::string number = given.substr(given.rfind(':') + 1);
    const bool serverHasIt = XShmQueryExtension(screen.Connection());
    const bool tcpRequired = std::getenv("ZEPHIROL_TEST_TCP") != nullptr;
    struct ACase {
        const char* what;
        std::string display;
        bool local;
    };
    const ACase cases[] = {
        {"the display as given", given, true},
        {"unix:N", "unix:" + number, true},
        {"localhost:N, over TCP", "localhost:" + number, false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what + std::string(": ") + c.display);
        if (!c.local) {
            Display* probe = XOpenDisplay(c.display.c_str());
            if (probe == nullptr) {
                EXPECT_FALSE(tcpRequired) << "the server does not take TCP connections";
                continue;
            }
            XCloseDisplay(probe);
        }
        const Window window = screen.MakeWindow(400, 300, BACKGROUND);
        ASSERT_TRUE(
            StartOn(window, {"--window-id", HexId(window)}, {{"DISPLAY", c.display}}).has_value());
        const bool attached = hack->MemoryMaps().find("SYSV") != std::string::npos;
        EXPECT_EQ(attached, serverHasIt && c.local)
            << (serverHasIt ? "MIT-SHM offered" : "no MIT-SHM");
        ExpectEndsCleanly();
        XDestroyWindow(screen.Connection(), window);
    }
}

// Pixel values written into a window of another visual class do not show the frame's colours
// (a DirectColor visual looks them up in its colour map): such a window is refused.
TEST_F(HackOnScreen, RefusesAWindowWhoseVisualIsNotTrueColor) {
    Display* display = screen.Connection();
    const int number = DefaultScreen(display);
    XVisualInfo info;
    if (!XMatchVisualInfo(display, number, DefaultDepth(display, number), DirectColor, &info)) {
        GTEST_SKIP() << "the server offers no DirectColor visual";
    }
    XSetWindowAttributes attributes{};
    attributes.colormap =
        XCreateColormap(display, RootWindow(display, number), info.visual, AllocNone);
    const Window window =
        XCreateWindow(display, RootWindow(display, number), 0, 0, 200, 150, 0, info.depth,
                      InputOutput, info.visual, CWColormap | CWBorderPixel, &attributes);
    XMapWindow(display, window);
    screen.Sync();
    hack = std::make_unique<AChildProcess>(
        HackProgram(), std::vector<std::string>{"--window-id", HexId(window)}, Environment({}));
    ExpectEnds(false, "its visual is DirectColor, not TrueColor");
    XDestroyWindow(display, window);
    XFreeColormap(display, attributes.colormap);
}

// A daemon starts one hack per monitor in the same second: each must show a scene of its own.
// Equal windows, the same settings, started together right after a second begins; with the
// same seed the two would show the same balls in the same places (only the first ball is shot
// off, so they would differ by little more than its path).
TEST_F(HackOnScreen, TwoHacksStartedTogetherShowDifferentScenes) {
    Display* display = screen.Connection();
    const Window windows[2] = {screen.MakeWindow(400, 300, BACKGROUND),
                               screen.MakeWindow(400, 300, BACKGROUND)};
    XMoveWindow(display, windows[1], 420, 0);
    screen.Sync();
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now) + 10ms);
    std::unique_ptr<AChildProcess> hacks[2];
    for (int i = 0; i < 2; ++i) {
        hacks[i] = std::make_unique<AChildProcess>(
            HackProgram(),
            std::vector<std::string>{"--window-id", HexId(windows[i]), "--count", "50", "--speed",
                                     "1"},
            Environment({}));
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(screen.ReadUntil(windows[i], Drawn, 10s).has_value())
            << "hack " << i
            << " drew no balls of all four colours within 10 s: " << hacks[i]->ErrorOutput();
    }
    const auto first = screen.Read(windows[0]);
    const auto second = screen.Read(windows[1]);
    ASSERT_TRUE(first.has_value() && second.has_value());
    const int balls = std::max(first->NotBlack(), second->NotBlack());
    const int differences = first->DifferencesFrom(*second);
    RecordProperty("ball_pixels", balls);
    RecordProperty("pixels_that_differ", differences);
    EXPECT_GT(differences, balls / 2) << "the two windows show the same scene";
    for (auto& h : hacks) {
        h->Signal(SIGTERM);
        const auto status = h->WaitForExit(2s);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << h->ErrorOutput();
    }
    for (Window w : windows) {
        XDestroyWindow(display, w);
    }
}

// The ball pixels (anything not black) of a census inside a rectangle of it.
int BallPixelsIn(const ACensus& census, const AScreenRect& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            count += census.rgb[static_cast<size_t>(y) * census.width + x] != 0 ? 1 : 0;
        }
    }
    return count;
}

// A window that spans several monitors shows one scene per monitor part: its own balls, sized
// from the part's height, that never leave it; what no monitor shows stays black. One ball per
// scene: its pixels tell the scene's height (the smallest class, radius 0.019 H plus up to
// 0.006 H), and a single scene over the whole window would show one ball in one place only.
// Two monitors 80 pixels apart on one screen, given as Xinerama heads by the stand-in library.
TEST_F(HackOnScreen, LaysOutOneScenePerMonitorOfAWindowThatSpansSeveral) {
    const std::string layout = "600x1024+0+0,600x400+680+0";
    const auto ballOfHeight = [](int height) {
        const double smallest = 0.019 * height;
        const double largest = smallest + 0.006 * (height - 1);
        // The drawn disc, with room for the sprite's shaded edge.
        return std::pair<int, int>(static_cast<int>(0.7 * 3.14159 * smallest * smallest),
                                   static_cast<int>(1.3 * 3.14159 * (largest + 1) * (largest + 1)));
    };
    struct APart {
        AScreenRect rect; // in the window
        int height;       // of its scene
    };
    struct ACase {
        const char* what;
        bool root;
        AScreenRect window; // on the screen, when not the root
        std::vector<APart> parts;
        std::vector<AScreenRect> black; // in the window: no monitor there
    };
    const ACase cases[] = {
        {"--root over both monitors",
         true,
         {0, 0, 1280, 1024},
         {{{0, 0, 600, 1024}, 1024}, {{680, 0, 1280, 400}, 400}},
         {{600, 0, 680, 1024}, {680, 400, 1280, 1024}}},
        {"a window across the gap between them",
         false,
         {440, 100, 840, 400},
         {{{0, 0, 160, 300}, 300}, {{240, 0, 400, 300}, 300}},
         {{160, 0, 240, 300}}},
        {"the daemon's window on one monitor: one scene",
         false,
         {680, 0, 1280, 400},
         {{{0, 0, 600, 400}, 400}},
         {}},
    };
    Display* display = screen.Connection();
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        Window window = DefaultRootWindow(display);
        std::vector<std::string> arguments = {"--count", "1", "--speed", "1"};
        if (c.root) {
            arguments.push_back("--root");
        } else {
            window = screen.MakeWindow(c.window.Width(), c.window.Height(), BACKGROUND);
            XMoveWindow(display, window, c.window.left, c.window.top);
            screen.Sync();
            arguments.insert(arguments.end(), {"--window-id", HexId(window)});
        }
        const auto shows = [&](const ACensus& census) {
            for (const APart& part : c.parts) {
                const int pixels = BallPixelsIn(census, part.rect);
                const auto [low, high] = ballOfHeight(part.height);
                if (pixels < low || pixels > high) {
                    return false;
                }
            }
            for (const AScreenRect& gap : c.black) {
                if (BallPixelsIn(census, gap) != 0) {
                    return false;
                }
            }
            return true;
        };
        hack = std::make_unique<AChildProcess>(
            HackProgram(), arguments,
            Environment({{"ZEPHIROL_MONITORS", layout},
                         {"LD_LIBRARY_PATH", ZEPHIROL_XINERAMA_STANDIN_DIR}}));
        const auto census = screen.ReadUntil(window, shows, 10s);
        EXPECT_TRUE(census.has_value())
            << "no read showed one ball of each part's own size in each part and black "
               "elsewhere within 10 s; the hack said: "
            << hack->ErrorOutput();
        // The balls keep to their monitors: nothing ever reaches what no monitor shows.
        for (int read = 0; read < 10 && census && !c.black.empty(); ++read) {
            std::this_thread::sleep_for(100ms);
            const auto later = screen.Read(window);
            ASSERT_TRUE(later.has_value());
            for (const AScreenRect& gap : c.black) {
                EXPECT_EQ(BallPixelsIn(*later, gap), 0) << "read " << read;
            }
        }
        ExpectEndsCleanly();
        if (!c.root) {
            XDestroyWindow(display, window);
        }
    }
}

// --span over the root window of two monitors that meet along part of an edge, the second shorter
// and lower: one world, so a ball is seen on both sides of the seam at once as it crosses, a
// monitor that started with a ball is later seen without one (it left for the other), and the
// strips of the root window above and below the second monitor, which no monitor shows, stay
// black throughout. Two balls: the rule gives each monitor one.
TEST_F(HackOnScreen, SpanningTheRootLetsBallsCrossFromOneMonitorToTheOther) {
    const std::string layout = "640x1024+0+0,640x600+640+200";
    const AScreenRect first{0, 0, 640, 1024};
    const AScreenRect second{640, 200, 1280, 800};
    const AScreenRect strips[] = {{640, 0, 1280, 200}, {640, 800, 1280, 1024}};
    Display* display = screen.Connection();
    const Window root = DefaultRootWindow(display);
    hack = std::make_unique<AChildProcess>(
        HackProgram(),
        std::vector<std::string>{"--root", "--span", "--count", "2", "--speed", "20"},
        Environment(
            {{"ZEPHIROL_MONITORS", layout}, {"LD_LIBRARY_PATH", ZEPHIROL_XINERAMA_STANDIN_DIR}}));
    // Both monitors show their ball, and nothing else was drawn yet.
    const auto started = screen.ReadUntil(
        root,
        [&](const ACensus& c) { return BallPixelsIn(c, first) > 0 && BallPixelsIn(c, second) > 0; },
        10s);
    ASSERT_TRUE(started.has_value()) << hack->ErrorOutput();
    // Seam columns on either side, over the rows both monitors have.
    const AScreenRect seamLeft{636, 200, 640, 800};
    const AScreenRect seamRight{640, 200, 644, 800};
    bool straddled = false;
    bool emptied = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((!straddled || !emptied) && std::chrono::steady_clock::now() < deadline) {
        const auto census = screen.Read(root);
        ASSERT_TRUE(census.has_value());
        for (const AScreenRect& strip : strips) {
            ASSERT_EQ(BallPixelsIn(*census, strip), 0) << "drawn where no monitor is";
        }
        // Lit on both sides of the seam in the same rows: one ball across it.
        for (int y = seamLeft.top; y < seamLeft.bottom && !straddled; ++y) {
            straddled = BallPixelsIn(*census, {seamLeft.left, y, seamLeft.right, y + 1}) > 0 &&
                        BallPixelsIn(*census, {seamRight.left, y, seamRight.right, y + 1}) > 0;
        }
        emptied =
            emptied || BallPixelsIn(*census, first) == 0 || BallPixelsIn(*census, second) == 0;
    }
    EXPECT_TRUE(straddled) << "no ball was seen across the seam within a minute";
    EXPECT_TRUE(emptied) << "neither monitor was ever left without a ball within a minute";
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
