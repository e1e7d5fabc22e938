// On a headless weston, which has xdg-shell and no layer-shell (as GNOME): the saver says once
// that there is no layer-shell and falls back to a full-screen window on the output, which shows
// moving balls over the whole screen; it still ends on a signal with status 0. The window mode
// draws its own title bar, as weston draws none.
#include <gtest/gtest.h>

#include <signal.h>

#include "wayland/tests/HeadlessWeston.h"
#include "wayland/tests/PortablePixmap.h"
#include "wayland/tests/SaverProcess.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// Pixels that show weston's desktop where it was: not black, and as in `desktop`.
int DesktopPixels(const ACensus& picture, const ACensus& desktop) {
    if (picture.rgb.size() != desktop.rgb.size()) {
        return static_cast<int>(picture.rgb.size());
    }
    int n = 0;
    for (size_t i = 0; i < picture.rgb.size(); ++i) {
        n += picture.rgb[i] != 0 && picture.rgb[i] == desktop.rgb[i];
    }
    return n;
}

class SaverOnWeston : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(weston.Ready()) << weston.Log();
        // weston's own desktop, to tell it from the program's window.
        desktop = CensusUntil(
            [&] { return weston.Picture(); },
            [](const ACensus& c) { return c.NotBlack() > c.width * c.height / 2; }, 20s);
        ASSERT_TRUE(desktop.has_value()) << "weston's desktop did not appear";
    }

    // Starts the program with `arguments` and waits for its first frame; false, with a failure,
    // when it does not come.
    bool StartSaver(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment = {}) {
        saver = std::make_unique<ASaverProcess>(weston.Socket(), arguments, environment);
        if (!WaitFor([&] { return !saver->LaidOutOutputs().empty() || !saver->Running(); },
                     20s) ||
            saver->LaidOutOutputs().empty()) {
            ADD_FAILURE() << "nothing laid out; it said:\n" << saver->Said();
            return false;
        }
        output = saver->LaidOutOutputs().front();
        layout = saver->WaitForFirstFrame(output, 20s);
        if (!layout) {
            ADD_FAILURE() << "no first frame; it said:\n" << saver->Said();
        }
        return layout.has_value();
    }

    void TearDown() override {
        if (saver && saver->Running()) {
            saver->Process().Signal(SIGTERM);
            saver->Process().WaitForExit(5s);
        }
        saver.reset();
        EXPECT_TRUE(weston.Stop()) << "weston left something behind";
    }

    AHeadlessWeston weston{WIDTH, HEIGHT};
    std::optional<ACensus> desktop;
    std::unique_ptr<ASaverProcess> saver;
    std::string output;
    std::optional<ATraceEvent> layout;
};

TEST_F(SaverOnWeston, SaysOnceThatThereIsNoLayerShellAndFallsBackToAFullScreenWindow) {
    ASSERT_TRUE(StartSaver({}));
    EXPECT_EQ(output, "headless") << "the output by its name";
    EXPECT_EQ(layout->width, WIDTH) << "the window does not cover the screen";
    EXPECT_EQ(layout->height, HEIGHT);
    EXPECT_EQ(saver->LaidOutOutputs().size(), 1u) << "one output, one window";
    EXPECT_TRUE(saver->WaitForFrameAfter(output, 1, 20s)) << "it draws no more frames";

    int saying = 0;
    for (const std::string& line : saver->Messages()) {
        saying += line.find("no layer-shell") != std::string::npos;
    }
    EXPECT_EQ(saying, 1) << "it should say once that there is no layer-shell; it said:\n"
                         << saver->Said();

    saver->Process().Signal(SIGTERM);
    EXPECT_EQ(saver->WaitForExitCode(10s), 0) << saver->Said();
}

TEST_F(SaverOnWeston, TheFallbackWindowShowsMovingBallsOverTheWholeScreen) {
    ASSERT_TRUE(StartSaver({}));
    // Balls of all four colours over the whole screen, panel included, moving.
    const auto picture =
        CensusUntil([&] { return weston.Picture(); },
                    [&](const ACensus& c) {
                        return c.ShowsBalls() && DesktopPixels(c, *desktop) * 100 < WIDTH * HEIGHT;
                    },
                    20s);
    if (!picture) {
        const auto last = weston.Picture();
        ASSERT_TRUE(last.has_value()) << "no picture of weston's screen";
        FAIL() << "no balls of all four colours over the whole screen; "
               << DesktopPixels(*last, *desktop) << " pixels show the desktop, " << last->NotBlack()
               << " are not black, " << last->OffHue()
               << " of these of no ball's hue (the picture: "
               << KeepPicture(*last, "failed-weston-fallback") << "); it said:\n"
               << saver->MessageText();
    }
    KeepPicture(*picture, "weston-fallback");
    EXPECT_TRUE(CensusUntil([&] { return weston.Picture(); },
                            [&](const ACensus& c) {
                                return c.ShowsBalls() && c.DifferencesFrom(*picture) > 100;
                            },
                            20s)
                    .has_value())
        << "the balls stand still";
}

// weston draws no title bars (it offers no xdg-decoration): the program draws its own through
// libdecor, in subsurfaces around the balls.
TEST_F(SaverOnWeston, AWindowHasATitleBarTheProgramDraws) {
    ASSERT_TRUE(StartSaver({"--window"}, {{"WAYLAND_DEBUG", "client"}}));
    EXPECT_EQ(output, "window");
    EXPECT_EQ(saver->Decoration("window"), "client") << saver->MessageText();
    EXPECT_NE(saver->Said().find("get_subsurface("), std::string::npos)
        << "no subsurface was made for the decorations";
    EXPECT_TRUE(saver->WaitForFrameAfter(output, 1, 20s)) << "it draws no more frames";
    const auto picture = CensusUntil([&] { return weston.Picture(); },
                                     [](const ACensus& c) { return c.ShowsBalls(); }, 20s);
    ASSERT_TRUE(picture.has_value()) << "no balls in the window";
    KeepPicture(*picture, "weston-window");
}

} // namespace
