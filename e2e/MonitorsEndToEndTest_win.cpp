// The real .scr in full screen on two monitors, a 1920 x 1080 primary and a 1280 x 1024 monitor
// beside it (run through tools/monitors-run.sh): both monitors show moving balls on black, nothing
// is drawn outside them, and input on either monitor ends the run by the usual rules.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2e/ScreenProbe_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

constexpr const char* kSaverClass = "BallsSaverWndClass";
constexpr DWORD kStartMs = 8000; // Wine can be slow to show a first window

// The layout this program runs under (in Windows coordinates).
constexpr RECT kPrimary{0, 0, 1920, 1080};
constexpr RECT kSecond{1920, 0, 3200, 1024};
// The corner of the virtual screen below the second monitor, which no monitor shows.
constexpr RECT kGap{1920, 1024, 3200, 1080};

DEVMODEA CurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

// Mouse moves that go back and forth between the two monitors.
void MoveAcross(int moves) {
    for (int i = 0; i < moves; ++i) {
        if (i % 2 == 0) {
            SendMouseMoveTo(1700 + 10 * i, 500);
        } else {
            SendMouseMoveTo(2100 + 10 * i, 500);
        }
        PumpFor(60);
    }
}

struct EndingInput {
    const char* name;
    void (*send)();
    bool ends;
};

class MonitorsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        ASSERT_EQ(GetSystemMetrics(SM_CMONITORS) >= 2, true) << "run through tools/monitors-run.sh";
    }
    void TearDown() override { DeleteSettingsKey(); }
};

TEST_F(MonitorsEndToEnd, BothMonitorsShowMovingBallsAndInputOnEitherEndsTheRun) {
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 50}}));
    const EndingInput inputs[] = {
        {"key press", [] { SendKey(VK_SPACE); }, true},
        {"click on the second monitor", [] { SendClick(2600, 400); }, true},
        {"six moves across the monitors' edge", [] { MoveAcross(6); }, true},
        // The platform's own move when the window appears under the pointer counts as the first.
        {"four moves across the monitors' edge", [] { MoveAcross(4); }, false},
    };
    const DEVMODEA before = CurrentMode();
    bool checkedPicture = false;
    for (const EndingInput& input : inputs) {
        SCOPED_TRACE(input.name);
        SetCursorPos(960, 540);
        SaverProcess saver;
        ASSERT_TRUE(StartSaver("/s", saver));
        HWND window = WaitForWindow(saver, kSaverClass, nullptr, kStartMs);
        ASSERT_NE(window, nullptr);
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 3200);
        EXPECT_EQ(r.bottom, 1080);
        PumpFor(700);

        if (!checkedPicture) {
            for (const RECT& monitor : {kPrimary, kSecond}) {
                SCOPED_TRACE(monitor.left == 0 ? "primary" : "second monitor");
                const Capture first = CaptureScreen(monitor);
                PumpFor(400);
                const Capture second = CaptureScreen(monitor);
                EXPECT_GT(LitFraction(first), 0.005) << "no balls";
                EXPECT_LT(LitFraction(first), 0.6) << "not on black";
                EXPECT_GE(CountBlobs(first), 10) << "too few balls";
                EXPECT_GT(DifferentPixels(first, second), 100) << "nothing moves";
            }
            EXPECT_EQ(LitFraction(CaptureScreen(kGap), 0), 0.0) << "drawn outside the monitors";
            checkedPicture = true;
        }

        SetForegroundWindow(window);
        PumpFor(100);
        input.send();
        DWORD exitCode = 1234;
        bool ended = saver.WaitForExit(input.ends ? 3000 : 1500, &exitCode);
        EXPECT_EQ(ended, input.ends);
        if (!ended) {
            SendKey(VK_SPACE); // a key still ends it
            ended = saver.WaitForExit(3000, &exitCode);
            EXPECT_TRUE(ended);
        }
        EXPECT_EQ(exitCode, 0u);
    }
    const DEVMODEA after = CurrentMode();
    EXPECT_EQ(after.dmPelsWidth, before.dmPelsWidth);
    EXPECT_EQ(after.dmPelsHeight, before.dmPelsHeight);
    EXPECT_EQ(after.dmBitsPerPel, before.dmBitsPerPel);
    EXPECT_EQ(after.dmDisplayFrequency, before.dmDisplayFrequency);
}

} // namespace
