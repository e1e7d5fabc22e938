// On a headless KWin, KDE's compositor: the saver lies on layer-shell's overlay layer,
// --background on its background layer and --window is a window, each drawing frames and ending
// with status 0 on SIGTERM; at scale 1.5 the buffers are of the output's physical pixels, shown
// through a viewport at its logical size, and the change to that scale keeps the scene; on KWin's
// screen the saver hides a window under moving balls and the background lies beneath it; a key,
// a button or the pointer going beyond a nudge (KWin's fake input) end the saver.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

#include "wayland/tests/HeadlessKwin.h"
#include "wayland/tests/KwinFakeInput.h"
#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/InputCases.h"
#include "wayland/tests/SaverProcess.h"

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
// The virtual backend's one output.
constexpr const char* OUTPUT = "Virtual-0";
// How long a case waits for what a slow, shared machine still does.
constexpr auto PATIENCE = 20s;

class SaverOnKwin : public ::testing::Test {
protected:
    void TearDown() override { StopAll(); }

    // Ends the program if it still runs, then KWin, which must leave nothing behind.
    void StopAll() {
        StopSaver();
        if (kwin) {
            EXPECT_TRUE(kwin->Stop()) << "KWin left something behind";
        }
        kwin.reset();
    }
    void StopSaver() {
        if (saver && saver->Running()) {
            saver->Process().Signal(SIGTERM);
            saver->Process().WaitForExit(5s);
        }
        saver.reset();
    }

    // Starts KWin with an output of `width` × `height` logical pixels at `scale`; false, with a
    // failure, when it cannot.
    bool StartKwin(int width, int height, double scale = 1,
                   AHeadlessKwin::ARenderer renderer = AHeadlessKwin::krQPainter) {
        kwin = std::make_unique<AHeadlessKwin>(width, height, scale, renderer);
        if (!kwin->Ready()) {
            ADD_FAILURE() << "KWin did not start: " << kwin->Log();
            return false;
        }
        return true;
    }

    // Starts the program and waits until `output` ("window" for --window) has traced its first
    // frame; false, with a failure, when it does not.
    bool StartSaver(const std::vector<std::string>& arguments, const std::string& output,
                    const std::map<std::string, std::string>& environment = {}) {
        saver = std::make_unique<ASaverProcess>(kwin->Socket(), arguments, environment);
        if (!saver->WaitForFirstFrame(output, PATIENCE)) {
            ADD_FAILURE() << "no first frame on " << output << "; the program said:\n"
                          << saver->Said() << "\nKWin said:\n"
                          << kwin->Log();
            return false;
        }
        return true;
    }

    // Sends SIGTERM once the program catches it and expects it to end with status 0.
    void ExpectSignalEndsItWithStatusZero() {
        ASSERT_TRUE(saver->WaitForSignalCaught(SIGTERM, PATIENCE)) << saver->Said();
        saver->Process().Signal(SIGTERM);
        EXPECT_EQ(saver->WaitForExitCode(PATIENCE), 0) << saver->Said();
    }

    std::unique_ptr<AHeadlessKwin> kwin;
    std::unique_ptr<ASaverProcess> saver;
};

TEST_F(SaverOnKwin, EachModeMakesItsKindOfSurfaceDrawsFramesAndEndsWithStatusZeroOnSigterm) {
    struct ACase {
        const char* what;
        std::vector<std::string> arguments;
        const char* output;
        const char* kind;
        int width, height;
        std::string decoration; // who draws a window's title bar; empty: no window
    };
    const ACase cases[] = {
        {"the saver", {}, OUTPUT, "overlay", WIDTH, HEIGHT, ""},
        // Its output placed by xdg-output before it is covered.
        {"the saver with --span", {"--span"}, OUTPUT, "overlay", WIDTH, HEIGHT, ""},
        {"--background", {"--background"}, OUTPUT, "background", WIDTH, HEIGHT, ""},
        // KWin draws the title bar and the close button.
        {"--window", {"--window"}, "window", "window", 640, 480, "server"},
    };
    ASSERT_TRUE(StartKwin(WIDTH, HEIGHT));
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            ASSERT_TRUE(StartSaver(c.arguments, c.output));
            EXPECT_EQ(saver->SurfaceKind(c.output), c.kind);
            EXPECT_EQ(saver->Decoration(c.output), c.decoration);
            const auto layouts = saver->Layouts(c.output);
            ASSERT_EQ(layouts.size(), 1u) << saver->Said();
            EXPECT_EQ(layouts[0].width, c.width);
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
            ExpectSignalEndsItWithStatusZero();
        }();
        StopSaver();
    }
}

// A 1920 × 1080 logical output at 1.5 (KWin's mode: 2880 × 1620): the program takes the
// compositor's fractional scale and draws buffers of the physical pixels, which a viewport shows
// at the logical size, so that nothing is stretched.
TEST_F(SaverOnKwin, AtScaleOneAndAHalfItsBuffersAreOfThePhysicalPixels) {
    struct ACase {
        const char* what;
        std::vector<std::string> arguments;
        const char* output;
        int logicalWidth, logicalHeight;
    };
    const ACase cases[] = {
        {"the saver", {}, OUTPUT, 1920, 1080},
        // Its part of the world, the output's 1920 x 1080 logical pixels, in the same buffers.
        {"the saver with --span", {"--span"}, OUTPUT, 1920, 1080},
        {"--window", {"--window"}, "window", 640, 480},
    };
    ASSERT_TRUE(StartKwin(1920, 1080, 1.5));
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            const int width = c.logicalWidth * 3 / 2;
            const int height = c.logicalHeight * 3 / 2;
            saver = std::make_unique<ASaverProcess>(
                kwin->Socket(), c.arguments,
                std::map<std::string, std::string>{{"WAYLAND_DEBUG", "client"}});
            const auto layout = saver->WaitForLayoutOf(c.output, width, height, PATIENCE);
            ASSERT_TRUE(layout.has_value())
                << "no layout of " << width << " x " << height << "; it said:\n"
                << saver->Said();
            EXPECT_EQ(layout->scale, "1.5");
            // Its log up to here is enough (the log of every frame at this size is long).
            saver->Process().Signal(SIGTERM);
            saver->Process().WaitForExit(PATIENCE);

            const std::string size = std::to_string(width) + ", " + std::to_string(height) + ", ";
            const std::string destination = "set_destination(" + std::to_string(c.logicalWidth) +
                                            ", " + std::to_string(c.logicalHeight) + ")";
            bool physicalBuffer = false;
            bool logicalDestination = false;
            std::istringstream lines(saver->Said());
            for (std::string line; std::getline(lines, line);) {
                physicalBuffer = physicalBuffer || (line.find("create_buffer(new id wl_buffer@") !=
                                                        std::string::npos &&
                                                    line.find(size) != std::string::npos);
                logicalDestination =
                    logicalDestination || line.find(destination) != std::string::npos;
            }
            EXPECT_TRUE(physicalBuffer) << "no buffer of the physical pixels was made";
            EXPECT_TRUE(logicalDestination) << "the viewport does not show it at the logical size";
        }();
        StopSaver();
    }
}

// The output's scale comes to the program after its first layout (KWin gives the fractional
// scale once the surface is on the output): a change of scale alone keeps the scene (or the
// world of --span), so every layout of the output has the seed of the first.
TEST_F(SaverOnKwin, TheChangeToScaleOneAndAHalfKeepsTheScene) {
    ASSERT_TRUE(StartKwin(1920, 1080, 1.5));
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--span"}}) {
        SCOPED_TRACE(arguments.empty() ? "a scene of its own" : "--span");
        [&] {
            saver = std::make_unique<ASaverProcess>(kwin->Socket(), arguments);
            ASSERT_TRUE(saver->WaitForLayoutOf(OUTPUT, 2880, 1620, PATIENCE).has_value())
                << saver->Said();
            const auto layouts = saver->Layouts(OUTPUT);
            for (size_t i = 1; i < layouts.size(); ++i) {
                EXPECT_EQ(layouts[i].seed, layouts[0].seed)
                    << "layout " << i + 1 << " (" << layouts[i].width << " x " << layouts[i].height
                    << " at " << layouts[i].scale << ") made a new scene; the first was "
                    << layouts[0].width << " x " << layouts[0].height << " at " << layouts[0].scale;
            }
        }();
        StopSaver();
    }
}

// KWin's screen with a window on it (weston's image viewer showing a purple picture, a hue no ball
// has): the saver's overlay hides it under moving balls, the background lies beneath it.
TEST_F(SaverOnKwin, TheSaverCoversAWindowWithMovingBallsAndTheBackgroundLiesBeneathIt) {
    ASSERT_TRUE(StartKwin(WIDTH, HEIGHT, 1, AHeadlessKwin::krOpenGl));
    // KWin alone shows a black screen (no desktop shell draws on it).
    const auto empty = kwin->Picture();
    ASSERT_TRUE(empty.has_value()) << "no picture of KWin's screen; KWin said:\n" << kwin->Log();
    EXPECT_EQ(empty->width, WIDTH);
    EXPECT_EQ(empty->height, HEIGHT);
    EXPECT_EQ(empty->NotBlack(), 0) << "KWin's empty screen is not black";

    const std::string purple = kwin->RuntimeDir() + "/purple.png";
    ASSERT_EQ(RunToEnd({"/usr/bin/convert", "-size", "320x240", "xc:#a020f0", purple}), 0);
    AChildProcess window("/usr/bin/weston-image", {purple},
                         {{"WAYLAND_DISPLAY", kwin->Socket()}, {"DISPLAY", ""}});
    const auto withWindow =
        CensusUntil([&] { return kwin->Picture(); },
                    [](const ACensus& c) { return c.OffHue() > 300 * 200; }, PATIENCE);
    ASSERT_TRUE(withWindow.has_value()) << "the window does not show; it said:\n"
                                        << window.ErrorOutput();
    KeepPicture(*withWindow, "kwin-window");

    struct ACase {
        const char* what;
        std::vector<std::string> arguments;
        // Whether the window shows: a share of its pixels of no ball's hue.
        bool windowShows;
    };
    const ACase cases[] = {
        {"overlay", {}, false},
        {"background", {"--background"}, true},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            ASSERT_TRUE(StartSaver(c.arguments, OUTPUT));
            const auto shows = [&](const ACensus& picture) {
                if (c.windowShows) {
                    return picture.ShowsAllFourColours() &&
                           picture.OffHue() * 2 > withWindow->OffHue();
                }
                return picture.ShowsBalls();
            };
            const auto picture = CensusUntil([&] { return kwin->Picture(); }, shows, PATIENCE);
            if (!picture) {
                const auto last = kwin->Picture();
                ASSERT_TRUE(last.has_value()) << "no picture of KWin's screen";
                FAIL() << (c.windowShows ? "no balls of all four colours around the window"
                                         : "no balls of all four colours over the whole screen")
                       << "; " << last->NotBlack() << " pixels are not black, " << last->OffHue()
                       << " of these of no ball's hue, " << withWindow->OffHue()
                       << " with the window alone (the picture: "
                       << KeepPicture(*last, std::string("failed-kwin-") + c.what)
                       << "); it said:\n"
                       << saver->MessageText();
            }
            KeepPicture(*picture, std::string("kwin-") + c.what);
            ASSERT_TRUE(window.Running()) << "the window went: " << window.ErrorOutput();
            EXPECT_TRUE(CensusUntil([&] { return kwin->Picture(); },
                                    [&](const ACensus& p) {
                                        return shows(p) && p.DifferencesFrom(*picture) > 100;
                                    },
                                    PATIENCE)
                            .has_value())
                << "the balls stand still";
        }();
        StopSaver();
    }
}

// KWin's virtual backend has no input devices: the fake input device, made before the program
// starts, is the seat's keyboard and pointer, as a real session has them.
TEST_F(SaverOnKwin, AKeyAButtonOrAPointerMoveBeyondANudgeEndsTheSaverWithStatusZero) {
    struct ACase {
        const char* what;
        const char* device; // what KWin must have given the program first
        std::function<bool(AKwinFakeInput&)> act;
        bool ends;
    };
    const auto moves = PointerMoves<AKwinFakeInput>;
    const ACase cases[] = {
        {"Escape", "keyboard", [](AKwinFakeInput& i) { return i.Type(KEY_ESC); }, true},
        {"the key a", "keyboard", [](AKwinFakeInput& i) { return i.Type(KEY_A); }, true},
        {"the left button", "pointer", [](AKwinFakeInput& i) { return i.Click(BTN_LEFT); }, true},
        {"a nudge: six reports of a third of a pixel", "pointer", moves(6, 1 / 3.0, 0), false},
        {"three pixels", "pointer", moves(3, 1, 0), true},
        {"a move across the output, in two reports", "pointer", moves(2, 20, 12), true},
    };
    ASSERT_TRUE(StartKwin(WIDTH, HEIGHT));
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AKwinFakeInput> input;
        [&] {
            input = std::make_unique<AKwinFakeInput>(kwin->Socket());
            ASSERT_TRUE(input->Ready()) << input->Failure();
            ASSERT_TRUE(StartSaver({}, OUTPUT));
            ASSERT_TRUE(saver->WaitForFocus(c.device, OUTPUT, PATIENCE))
                << "KWin gave the " << c.device << " to no surface of the program; it said:\n"
                << saver->Said();
            ASSERT_TRUE(c.act(*input));
            ExpectEndedOrRunning(*saver, OUTPUT, c.ends, PATIENCE);
        }();
        StopSaver();
        input.reset();
    }
}

// --idle on KWin: its idle time comes from ext-idle-notify; the saver shows after it, hides on
// input (KWin's fake input) and shows again.
TEST_F(SaverOnKwin, IdleShowsTheSaverAfterTheIdleTimeAndHidesItOnInput) {
    ASSERT_TRUE(StartKwin(WIDTH, HEIGHT));
    AKwinFakeInput input(kwin->Socket());
    ASSERT_TRUE(input.Ready()) << input.Failure();
    ASSERT_TRUE(input.MoveBy(1, 1));
    saver =
        std::make_unique<ASaverProcess>(kwin->Socket(), std::vector<std::string>{"--idle", "2"});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(WaitFor([&] { return saver->Count("saver", "shown") == round; }, PATIENCE))
            << saver->Said() << "\nKWin said:\n"
            << kwin->Log();
        EXPECT_EQ(saver->Count("idle", "ext-idle-notify"), 1) << "KWin's idle source";
        ASSERT_TRUE(saver->WaitForFrameAfter(OUTPUT, 1, PATIENCE)) << saver->Said();
        ASSERT_TRUE(input.MoveBy(30, 20));
        ASSERT_TRUE(WaitFor([&] { return saver->Count("saver", "hidden") == round; }, PATIENCE))
            << saver->Said();
    }
    EXPECT_TRUE(saver->Running());
}

} // namespace
