// What ends the saver on a headless sway and what does not: a key, a button, the wheel end it
// with status 0, on any seat; the pointer ends it when it goes beyond a nudge, however many
// reports the nudge takes; --background takes no input at all; --window ends on q, Esc or being
// closed, has a title bar of the compositor's and an arrow over it.
#include <linux/input-event-codes.h>

#include <regex>
#include <sstream>

#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/SaverOnSway.h"
#include "wayland/tests/VirtualPointer.h"

namespace {

using InputOnSway = SaverOnSway;

// The layout of these tests: two outputs side by side, 1440 logical pixels wide.
constexpr int LAYOUT_WIDTH = 640 + 800;
constexpr int LAYOUT_HEIGHT = 600;

// Puts the pointer on the first output before the program starts, so that its surface appears
// under a pointer at rest: every move after it is a move to a new place.
std::unique_ptr<AVirtualPointer> PointerAtRest(AHeadlessSway& sway) {
    auto pointer = std::make_unique<AVirtualPointer>(sway.Socket());
    EXPECT_TRUE(pointer->Ready()) << pointer->Failure();
    EXPECT_TRUE(pointer->MoveTo(320, 240, LAYOUT_WIDTH, LAYOUT_HEIGHT));
    return pointer;
}

// Moves the pointer `times` times, each to a new place on the first output.
void Move(AVirtualPointer& pointer, int times) {
    for (int i = 1; i <= times; ++i) {
        ASSERT_TRUE(pointer.MoveTo(320 + 13 * i, 240 + 7 * i, LAYOUT_WIDTH, LAYOUT_HEIGHT));
    }
}

TEST_F(InputOnSway, AKeyAButtonOrTheWheelEndsTheSaverWithStatusZero) {
    struct ACase {
        const char* what;
        const char* device; // what the compositor must have given the program first
        std::function<bool(AHeadlessSway&, AVirtualPointer&)> act;
    };
    const ACase cases[] = {
        {"Escape", "keyboard",
         [](AHeadlessSway& s, AVirtualPointer&) { return s.TypeKey("Escape"); }},
        {"the key a", "keyboard",
         [](AHeadlessSway& s, AVirtualPointer&) { return s.TypeKey("a"); }},
        {"the space bar", "keyboard",
         [](AHeadlessSway& s, AVirtualPointer&) { return s.TypeKey("space"); }},
        {"the left button", "pointer",
         [](AHeadlessSway&, AVirtualPointer& p) { return p.Click(BTN_LEFT); }},
        {"the right button", "pointer",
         [](AHeadlessSway&, AVirtualPointer& p) { return p.Click(BTN_RIGHT); }},
        {"the wheel", "pointer", [](AHeadlessSway&, AVirtualPointer& p) { return p.Scroll(1); }},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AVirtualPointer> pointer;
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
            pointer = PointerAtRest(*sway);
            ASSERT_TRUE(StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}));
            // The keyboard goes to one of the two surfaces; the pointer rests on the first.
            ASSERT_TRUE(Focused(c.device, c.device == std::string("pointer") ? "HEADLESS-1" : ""));
            ASSERT_TRUE(c.act(*sway, *pointer));
            ExpectEndsWith(0);
        }();
        pointer.reset();
        StopAll();
    }
}

TEST_F(InputOnSway, ANudgeOfThePointerLeavesTheSaverAndAMoveEndsIt) {
    struct ACase {
        const char* what;
        std::vector<std::pair<double, double>> moves; // by, in logical pixels
        bool ends;
    };
    const ACase cases[] = {
        {"a 1000 Hz mouse's one-pixel nudge, six reports",
         {{1 / 6.0, 0}, {1 / 6.0, 0}, {1 / 6.0, 0}, {1 / 6.0, 0}, {1 / 6.0, 0}, {1 / 6.0, 0}},
         false},
        {"two pixels each way and back, twelve reports",
         {{1, 0}, {1, 0}, {0, 1}, {0, 1}, {-1, -1}, {-1, -1}, {-1, 0}, {-1, 0}, {0, -1}, {0, -1},
          {1, 1}, {1, 1}},
         false},
        {"three pixels to the right", {{1, 0}, {1, 0}, {1, 0}}, true},
        {"a move across the output, in two reports", {{20, 12}, {20, 13}}, true},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<AVirtualPointer> pointer;
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
            pointer = PointerAtRest(*sway);
            ASSERT_TRUE(StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}));
            ASSERT_TRUE(Focused("pointer", "HEADLESS-1"));
            for (const auto& [dx, dy] : c.moves) {
                ASSERT_TRUE(pointer->MoveBy(dx, dy));
            }
            if (c.ends) {
                ExpectEndsWith(0);
            } else {
                ExpectRunsOn("HEADLESS-1");
            }
        }();
        pointer.reset();
        StopAll();
    }
}

// A second seat (a second keyboard and mouse set apart, a remote desktop's) reaches the saver:
// its button ends it.
TEST_F(InputOnSway, InputOnASecondSeatEndsTheSaver) {
    ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
    ASSERT_TRUE(sway->Command("seat second fallback false"));
    auto pointer = std::make_unique<AVirtualPointer>(sway->Socket(), "second");
    ASSERT_TRUE(pointer->Ready()) << pointer->Failure();
    ASSERT_TRUE(pointer->MoveTo(320, 240, LAYOUT_WIDTH, LAYOUT_HEIGHT));
    ASSERT_TRUE(StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}));
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const ATraceEvent& event : saver->Trace()) {
                if (event.kind == "pointer" && event.seat == "second") {
                    return true;
                }
            }
            return false;
        },
        20s))
        << "the second seat's pointer never came over the saver; it said:\n"
        << saver->Said();
    ASSERT_TRUE(pointer->Click(BTN_LEFT));
    ExpectEndsWith(0);
}

TEST_F(InputOnSway, TheBackgroundTakesNoInput) {
    ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
    auto pointer = PointerAtRest(*sway);
    ASSERT_TRUE(StartSaver({"--background"}, {"HEADLESS-1", "HEADLESS-2"}));
    for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
        const auto picture = Balls(output);
        ASSERT_TRUE(picture.has_value());
        KeepPicture(*picture, std::string("background-") + output);
    }

    EXPECT_TRUE(sway->TypeKey("Escape"));
    EXPECT_TRUE(sway->TypeKey("q"));
    EXPECT_TRUE(sway->TypeKey("a"));
    Move(*pointer, 10);
    EXPECT_TRUE(pointer->Click(BTN_LEFT));
    EXPECT_TRUE(pointer->Scroll(1));
    ExpectRunsOn("HEADLESS-1");

    // It ends on a signal.
    saver->Process().Signal(SIGTERM);
    ExpectEndsWith(0);
}

TEST_F(InputOnSway, AWindowEndsOnQOrEscapeOrBeingClosed) {
    struct ACase {
        const char* what;
        std::vector<std::string> arguments;
        std::function<bool(AHeadlessSway&)> end;
    };
    const ACase cases[] = {
        {"q", {"--window"}, [](AHeadlessSway& s) { return s.TypeKey("q"); }},
        {"Escape", {"--window"}, [](AHeadlessSway& s) { return s.TypeKey("Escape"); }},
        {"closed", {"--window"}, [](AHeadlessSway& s) { return s.Command("kill"); }},
        {"full screen, Escape",
         {"--window", "--fullscreen"},
         [](AHeadlessSway& s) { return s.TypeKey("Escape"); }},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}}));
            ASSERT_TRUE(StartSaver(c.arguments, {"window"}));
            const auto layout = saver->Layouts("window").at(0);
            if (c.arguments.size() == 2) {
                EXPECT_EQ(layout.width, 640) << "a full-screen window covers the output";
                EXPECT_EQ(layout.height, 480);
                const auto picture = Balls("HEADLESS-1");
                ASSERT_TRUE(picture.has_value());
                KeepPicture(*picture, "window-fullscreen");
            } else {
                // sway tiles the window over the output, less its border and title.
                EXPECT_GT(layout.width, 320);
                EXPECT_LE(layout.width, 640);
                EXPECT_GT(layout.height, 240);
                EXPECT_LE(layout.height, 480);
                const auto picture =
                    CensusUntil([&] { return sway->Picture("HEADLESS-1"); },
                                [](const ACensus& p) { return p.ShowsBalls(); }, 20s);
                ASSERT_TRUE(picture.has_value()) << "no balls in the window";
                KeepPicture(*picture, "window-tiled");
            }
            // Keys and sway's kill go to the focused window.
            ASSERT_TRUE(Focused("keyboard", "window"));
            ASSERT_TRUE(c.end(*sway));
            ExpectEndsWith(0);
        }();
        StopAll();
    }
}

// The window looks like one: the compositor draws its title bar and close button where it offers
// to (sway does), and the pointer shows an arrow over it, where over the saver it shows none.
TEST_F(InputOnSway, AWindowHasTheCompositorsTitleBarAndAnArrowOverIt) {
    const std::regex arrow(R"(wl_pointer@\d+\.set_cursor\(\d+, wl_surface@\d+, )");
    const std::regex none(R"(wl_pointer@\d+\.set_cursor\(\d+, nil, )");
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "--window" : "the saver");
        std::unique_ptr<AVirtualPointer> pointer;
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}}));
            pointer = std::make_unique<AVirtualPointer>(sway->Socket());
            ASSERT_TRUE(pointer->Ready()) << pointer->Failure();
            ASSERT_TRUE(pointer->MoveTo(320, 240, 640, 480));
            const std::string surface = window ? "window" : "HEADLESS-1";
            ASSERT_TRUE(StartSaver(window ? std::vector<std::string>{"--window"}
                                          : std::vector<std::string>{},
                                   {surface}, {{"WAYLAND_DEBUG", "client"}}));
            ASSERT_TRUE(Focused("pointer", surface));
            // The request goes out as the entry is handled; the next frame's trace comes after.
            ASSERT_TRUE(saver->WaitForFrameAfter(surface, saver->LastFrame(surface), 20s));
            const std::string log = saver->Said();
            bool arrowShown = false;
            bool noneShown = false;
            std::istringstream lines(log);
            for (std::string line; std::getline(lines, line);) {
                arrowShown = arrowShown || std::regex_search(line, arrow);
                noneShown = noneShown || std::regex_search(line, none);
            }
            EXPECT_EQ(arrowShown, window) << "the arrow over the window, none over the saver";
            EXPECT_EQ(noneShown, !window);
            if (window) {
                EXPECT_EQ(saver->Decoration("window"), "server")
                    << "sway offers to draw the title bar";
            }
        }();
        pointer.reset();
        StopAll();
    }
}

} // namespace
