// The saver in the desktop's day, on a headless sway 1.7 (its idle protocol is KDE's): with --idle
// it waits holding no buffers, shows after the idle time, hides on input and shows again; the
// saver an idle daemon started ends when the desktop reports the user back wherever the input
// went, and when the session locks (logind, here python3-dbusmock's), unless it was started under
// the lock.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "linux/tests/ProcessHoldings.h"
#include "wayland/tests/DesktopDay.h"
#include "wayland/tests/SaverOnSway.h"
#include "wayland/tests/VirtualPointer.h"

namespace {

using IdleOnSway = SaverOnSway;

constexpr auto PATIENCE = 20s;
constexpr const char* BUFFER_MAPPING = "/memfd:zephirol-wayland";

// With --span each showing forms a new world over the outputs, as each showing lays out new
// scenes without it.
TEST_F(IdleOnSway, IdleShowsTheSaverAfterTheIdleTimeHidesItOnInputAndShowsItAgain) {
    for (const bool span : {false, true}) {
        SCOPED_TRACE(span ? "with --span" : "a scene on each output");
        [&] {
            ASSERT_TRUE(StartSway({{640, 480}}));
            AVirtualPointer pointer(sway->Socket());
            ASSERT_TRUE(pointer.Ready()) << pointer.Failure();
            ASSERT_TRUE(pointer.MoveTo(320, 240, 640, 480));
            std::vector<std::string> arguments{"--idle", "2"};
            if (span) {
                arguments.push_back("--span");
            }
            saver = std::make_unique<ASaverProcess>(sway->Socket(), arguments);
            ASSERT_TRUE(
                WaitFor([&] { return saver->Count("idle", "kde-idle") > 0 || !saver->Running(); },
                        PATIENCE))
                << saver->Said();
            ASSERT_EQ(saver->Count("idle", "kde-idle"), 1) << "the source is sway's idle protocol";
            // Kept busy for a while: no saver.
            for (int i = 0; i < 6; ++i) {
                ASSERT_TRUE(pointer.MoveBy(i % 2 == 0 ? 5 : -5, 0));
                usleep(500 * 1000);
            }
            EXPECT_EQ(saver->Count("saver", "shown"), 0) << "shown while the pointer moved";
            EXPECT_TRUE(saver->LaidOutOutputs().empty());
            EXPECT_TRUE(saver->Spans().empty());
            EXPECT_EQ(MappingsNamed(saver->Process().Pid(), BUFFER_MAPPING), 0)
                << "buffers held while waiting";
            // A figure, not a bound: what the waiting program keeps resident (more under the
            // sanitizers).
            std::printf("resident while --idle waits: %.0f KiB\n",
                        StatusBytes(saver->Process().Pid(), "VmRSS") / 1024.0);

            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                // Idle: the saver shows, with balls.
                ASSERT_TRUE(
                    WaitFor([&] { return saver->Count("saver", "shown") == round; }, PATIENCE))
                    << saver->Said();
                ASSERT_TRUE(saver->WaitForFrameAfter("HEADLESS-1", 1, PATIENCE)) << saver->Said();
                ASSERT_TRUE(Balls("HEADLESS-1").has_value());
                EXPECT_EQ(saver->Spans().size(), span ? static_cast<std::size_t>(round) : 0u);
                // Input: it hides, gives its buffers back and runs on.
                ASSERT_TRUE(pointer.MoveBy(30, 20));
                ASSERT_TRUE(
                    WaitFor([&] { return saver->Count("saver", "hidden") == round; }, PATIENCE))
                    << saver->Said();
                EXPECT_TRUE(WaitFor(
                    [&] { return MappingsNamed(saver->Process().Pid(), BUFFER_MAPPING) == 0; },
                    PATIENCE))
                    << "the hidden saver holds buffers";
                EXPECT_TRUE(saver->Running());
            }
            const auto layouts = saver->Layouts("HEADLESS-1");
            ASSERT_GE(layouts.size(), 2u);
            EXPECT_NE(layouts.front().seed, layouts.back().seed)
                << "shown again, the saver shows the scene it showed before";
            saver->Process().Signal(SIGTERM);
            EXPECT_EQ(saver->WaitForExitCode(PATIENCE), 0) << saver->Said();
        }();
        StopAll();
    }
}

// Input that never reached the saver (here on an output it does not cover, as a key typed into
// a lock screen over it) still tells the desktop that the user is back: the saver ends.
TEST_F(IdleOnSway, TheSaverEndsWhenTheDesktopSeesTheUserBackWhereverTheInputWent) {
    ASSERT_TRUE(StartSway({{640, 480}, {800, 600}}));
    AVirtualPointer pointer(sway->Socket());
    ASSERT_TRUE(pointer.Ready()) << pointer.Failure();
    ASSERT_TRUE(pointer.MoveTo(1000, 300, 1440, 600)); // on HEADLESS-2
    ASSERT_TRUE(StartSaver({"--output", "HEADLESS-1"}, {"HEADLESS-1"}));
    EXPECT_EQ(saver->Count("idle", "kde-idle"), 1) << saver->Said();
    // The desktop counts the user idle after a second of no input, then the pointer moves
    // where the saver is not.
    usleep(1500 * 1000);
    ASSERT_TRUE(saver->Running());
    ASSERT_TRUE(pointer.MoveBy(0, 40));
    EXPECT_EQ(saver->WaitForExitCode(PATIENCE), 0)
        << "it ran on after the user came back; it said:\n"
        << saver->Said();
}

TEST_F(IdleOnSway, ALockEndsASaverStartedUnlockedButNotOneStartedUnderIt) {
    struct ACase {
        const char* what;
        bool startedLocked;
        const char* how; // Lock, or the locked hint
    };
    const ACase cases[] = {
        {"started unlocked, then Lock", false, "Lock"},
        {"started unlocked, then the locked hint", false, "hint"},
        {"started under the lock, then Lock again", true, "Lock"},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        AMockLogind logind;
        [&] {
            ASSERT_TRUE(logind.Ready()) << logind.Log();
            ASSERT_TRUE(StartSway({{640, 480}}));
            if (c.startedLocked) {
                ASSERT_TRUE(logind.SetLockedHint(true));
            }
            ASSERT_TRUE(StartSaver({}, {"HEADLESS-1"}, logind.Environment()));
            ASSERT_TRUE(c.how == std::string("Lock") ? logind.Call("Lock")
                                                     : logind.SetLockedHint(true));
            if (c.startedLocked) {
                ExpectRunsOn("HEADLESS-1");
                EXPECT_TRUE(saver->WaitForFrameAfter("HEADLESS-1", saver->LastFrame("HEADLESS-1"),
                                                     PATIENCE));
                EXPECT_TRUE(saver->Running());
            } else {
                EXPECT_EQ(saver->WaitForExitCode(PATIENCE), 0)
                    << "it ran on over the lock; it said:\n"
                    << saver->Said();
            }
        }();
        StopAll();
    }
}

// --idle hides while the session is locked, and shows again when it is idle after the unlock.
TEST_F(IdleOnSway, IdleHidesWhileTheSessionIsLocked) {
    AMockLogind logind;
    ASSERT_TRUE(logind.Ready()) << logind.Log();
    ASSERT_TRUE(StartSway({{640, 480}}));
    saver = std::make_unique<ASaverProcess>(sway->Socket(), std::vector<std::string>{"--idle", "1"},
                                            logind.Environment());
    ASSERT_TRUE(WaitFor([&] { return saver->Count("saver", "shown") == 1; }, PATIENCE))
        << saver->Said();
    ASSERT_TRUE(logind.SetLockedHint(true));
    ASSERT_TRUE(WaitFor([&] { return saver->Count("saver", "hidden") == 1; }, PATIENCE))
        << "it stayed over the lock; it said:\n"
        << saver->Said();
    // Idle under the lock: it stays hidden.
    usleep(2500 * 1000);
    EXPECT_EQ(saver->Count("saver", "shown"), 1) << "shown over the lock";
    ASSERT_TRUE(logind.SetLockedHint(false));
    EXPECT_TRUE(saver->Running());
}

// A window that keeps the desktop from idling (a video playing: here sway's inhibit_idle on a
// window) keeps the saver away as it keeps the lock away; once it goes, the saver shows.
TEST_F(IdleOnSway, AnIdleInhibitorKeepsTheSaverAway) {
    ASSERT_TRUE(StartSway({{640, 480}}));
    ASaverProcess player(sway->Socket(), {"--window"});
    ASSERT_TRUE(player.WaitForFirstFrame("window", PATIENCE).has_value()) << player.Said();
    ASSERT_TRUE(sway->Command("[app_id=\"zephirol-wayland\"] inhibit_idle open"));
    saver =
        std::make_unique<ASaverProcess>(sway->Socket(), std::vector<std::string>{"--idle", "1"});
    ASSERT_TRUE(WaitFor([&] { return saver->Count("idle", "kde-idle") > 0; }, PATIENCE))
        << saver->Said();
    usleep(3000 * 1000);
    EXPECT_EQ(saver->Count("saver", "shown"), 0) << "shown while the desktop was kept awake";

    player.Process().Signal(SIGTERM);
    ASSERT_EQ(player.WaitForExitCode(PATIENCE), 0) << player.Said();
    EXPECT_TRUE(WaitFor([&] { return saver->Count("saver", "shown") == 1; }, PATIENCE))
        << "not shown once nothing kept the desktop awake; it said:\n"
        << saver->Said();
}

} // namespace
