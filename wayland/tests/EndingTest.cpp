// How the saver ends on a headless sway without input: SIGTERM and SIGINT end it with status 0,
// quickly (the goal is 100 ms; the figures are printed); the compositor going ends it with a
// message and status 1.
#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "wayland/tests/SaverOnSway.h"

namespace {

using EndingOnSway = SaverOnSway;

// The bound asserted from the signal to the program's end. The goal is 100 ms; a test on a busy
// machine shared by several builds allows more, and prints what it measured.
constexpr auto SIGNAL_BOUND = 1000ms;
constexpr int RUNS = 3;

TEST_F(EndingOnSway, ASignalEndsItWithStatusZeroQuickly) {
    struct ACase {
        const char* what;
        int signal;
        std::vector<std::string> arguments;
    };
    const ACase cases[] = {
        {"SIGTERM to the saver", SIGTERM, {}},
        {"SIGINT to the saver", SIGINT, {}},
        {"SIGTERM to the background", SIGTERM, {"--background"}},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> milliseconds;
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
            for (int run = 0; run < RUNS; ++run) {
                ASSERT_TRUE(StartSaver(c.arguments, {"HEADLESS-1", "HEADLESS-2"}));
                // In full flight: a frame traced after the first.
                ASSERT_TRUE(saver->WaitForFrameAfter("HEADLESS-1", 1, 20s));

                const auto sent = AClock::now();
                saver->Process().Signal(c.signal);
                const auto status = saver->Process().WaitForExit(10s);
                const auto took =
                    std::chrono::duration<double, std::milli>(AClock::now() - sent).count();
                ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal";
                ASSERT_TRUE(WIFEXITED(*status)) << "it died of the signal instead of ending";
                EXPECT_EQ(WEXITSTATUS(*status), 0) << saver->Said();
                EXPECT_LT(took, SIGNAL_BOUND.count()) << "it took " << took << " ms to end";
                milliseconds.push_back(took);
            }
        }();
        StopAll();
        if (milliseconds.size() < RUNS) {
            continue;
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        std::printf("%s: signal to end %.1f / %.1f / %.1f ms (least / middle / most of %d)\n",
                    c.what, milliseconds.front(), milliseconds[RUNS / 2], milliseconds.back(),
                    RUNS);
    }
}

TEST_F(EndingOnSway, TheCompositorGoingEndsItWithAMessageAndStatusOne) {
    ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
    ASSERT_TRUE(StartSaver({}, {"HEADLESS-1", "HEADLESS-2"}));
    EXPECT_TRUE(saver->MessageText().empty()) << "it spoke before anything went wrong";

    EXPECT_TRUE(sway->Stop());
    ExpectEndsWith(1);
    EXPECT_FALSE(saver->MessageText().empty()) << "it ended without a word";
}

} // namespace
