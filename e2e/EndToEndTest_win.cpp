// The real .scr, started in each mode as the platform's screen-saver machinery starts it.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include <commctrl.h>

#include "e2e/ScreenProbe_win.h"
#include "host/SaverTitle.h"
#include "host/tests/ScreenMonitors_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

constexpr const char* kSaverClass = "BallsSaverWndClass";
constexpr DWORD kStartMs = 8000; // Wine can be slow to show a first window
constexpr DWORD kShowMs = 5000;  // for a shown window to reach the screen, or to become active

DEVMODEA CurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

RECT ClientRectOnScreen(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
};

// The monitors' rectangles, the primary first.
std::vector<RECT> Monitors() {
    std::vector<RECT> rects;
    for (const ScreenMonitor& m : ScreenMonitors()) {
        rects.insert(m.primary ? rects.begin() : rects.end(), m.rect);
    }
    return rects;
}

POINT Centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// How a full-screen run is asked to end, and whether it must end.
struct EndingInput {
    const char* name;
    void (*send)();
    bool ends;
};

void PressKey() {
    SendKey(VK_SPACE);
}
// A click on the last monitor: the primary when there is one monitor.
void ClickMouse() {
    const POINT p = Centre(Monitors().back());
    SendClick(p.x - 160, p.y - 120);
}
// Waits until what `area` shows has changed twice: the second change is a frame that the saver
// began after it had taken every message that came before the wait (its loop takes all waiting
// messages before each frame). Pointer moves that pile up in the queue are merged into one, as on
// Windows, so each move must be taken before the next is sent; a busy machine may take a while.
void WaitForTwoFrames(const RECT& area) {
    Capture before = CaptureScreen(area);
    for (int change = 0; change < 2; ++change) {
        Capture now;
        PumpUntil([&] { return DifferentPixels(before, now = CaptureScreen(area)) > 0; }, kShowMs);
        before = now;
    }
}

// Moves to new positions, by turns on the primary and on the last monitor, so that with several
// monitors every move crosses from one to the other; each move is taken before the next.
void MoveMouse(int moves) {
    const std::vector<RECT> monitors = Monitors();
    const POINT first = Centre(monitors.front()), last = Centre(monitors.back());
    for (int i = 0; i < moves; ++i) {
        const POINT p = i % 2 == 0 ? first : last;
        SendMouseMoveTo(p.x - 300 + 37 * i, p.y - 200 + 23 * i);
        if (i + 1 < moves) {
            WaitForTwoFrames(monitors.front());
        }
    }
}
void MoveSixTimes() {
    MoveMouse(6);
}
void MoveFourTimes() {
    MoveMouse(4);
}

// A capture shows balls on black: some pixels lit, most not.
bool ShowsBalls(const Capture& capture) {
    const double lit = LitFraction(capture);
    return lit > 0.005 && lit < 0.6;
}

// Every monitor shows balls on black that move, and nothing is drawn on the parts of the virtual
// screen that no monitor shows.
void ExpectMovingBallsOnEveryMonitor() {
    const std::vector<RECT> monitors = Monitors();
    for (const RECT& monitor : monitors) {
        SCOPED_TRACE("monitor at " + std::to_string(monitor.left) + "," +
                     std::to_string(monitor.top));
        Capture first;
        PumpUntil([&] { return ShowsBalls(first = CaptureScreen(monitor)); }, kShowMs);
        Capture second;
        PumpUntil([&] { return DifferentPixels(first, second = CaptureScreen(monitor)) > 100; },
                  kShowMs);
        const double lit = LitFraction(first);
        EXPECT_GT(lit, 0.005) << "no balls on screen";
        EXPECT_LT(lit, 0.6) << "the background is not black";
        EXPECT_GT(DifferentPixels(first, second), 100) << "nothing moves";
    }
    const RECT all = VirtualScreen();
    const Capture whole = CaptureScreen(all);
    long litOffMonitors = 0;
    for (int y = 0; y < whole.height; ++y) {
        for (int x = 0; x < whole.width; ++x) {
            const POINT p{all.left + x, all.top + y};
            bool onMonitor = false;
            for (const RECT& monitor : monitors) {
                onMonitor = onMonitor || PtInRect(&monitor, p);
            }
            litOffMonitors += !onMonitor && (whole.At(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(litOffMonitors, 0) << "drawn outside the monitors";
}

// Makes the window the foreground one and waits until it is.
bool BringToFront(HWND window) {
    SetForegroundWindow(window);
    return PumpUntil([window] { return GetForegroundWindow() == window; }, kShowMs);
}

// On several monitors, run with --gtest_filter=EndToEnd.FullScreen* under tools/monitors-run.sh.
TEST_F(EndToEnd, FullScreenShowsMovingBallsAndEndsOnInput) {
    const EndingInput inputs[] = {
        {"key press", PressKey, true},
        {"mouse click", ClickMouse, true},
        {"six mouse moves", MoveSixTimes, true},
        // The platform's own move when the window appears under the pointer counts as the first,
        // so four moves of the user's are the most that never end a run.
        {"four mouse moves", MoveFourTimes, false},
    };
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 50}}));
    const DEVMODEA before = CurrentMode();
    const RECT virtualScreen = VirtualScreen();
    bool checkedPicture = false;
    for (const EndingInput& input : inputs) {
        SCOPED_TRACE(input.name);
        // Park the pointer where the window will appear, so that its arrival is no move.
        const POINT parked = Centre(Monitors().front());
        SetCursorPos(parked.x, parked.y);
        SaverProcess saver;
        ASSERT_TRUE(StartSaver("/s", saver));
        HWND window = WaitForWindow(saver, kSaverClass, nullptr, kStartMs);
        ASSERT_NE(window, nullptr);
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_TRUE(EqualRect(&r, &virtualScreen)) << "the window covers every monitor";
        // Shown and drawing: the platform's move of the pointer under the new window is past.
        EXPECT_TRUE(
            PumpUntil([] { return ShowsBalls(CaptureScreen(Monitors().front())); }, kShowMs))
            << "no frame reached the screen";

        if (!checkedPicture) {
            ExpectMovingBallsOnEveryMonitor();
            checkedPicture = true;
        }

        EXPECT_TRUE(BringToFront(window));
        input.send();
        const DWORD sent = GetTickCount(); // the last input event is sent
        DWORD exitCode = 1234;
        const bool ended = saver.WaitForExit(input.ends ? 5000 : 1500, &exitCode);
        EXPECT_EQ(ended, input.ends);
        if (ended) {
            EXPECT_EQ(exitCode, 0u);
            RecordProperty(std::string("ms_to_end_") + input.name, GetTickCount() - sent);
            // Promptly, not at some later due call; a busy machine may add a second or two.
            EXPECT_LE(GetTickCount() - sent, 3000u) << "took too long to end";
        } else {
            PressKey(); // a key still ends it
            EXPECT_TRUE(saver.WaitForExit(3000, &exitCode));
            EXPECT_EQ(exitCode, 0u);
        }
    }
    const DEVMODEA after = CurrentMode();
    EXPECT_EQ(after.dmPelsWidth, before.dmPelsWidth);
    EXPECT_EQ(after.dmPelsHeight, before.dmPelsHeight);
    EXPECT_EQ(after.dmBitsPerPel, before.dmBitsPerPel);
    EXPECT_EQ(after.dmDisplayFrequency, before.dmDisplayFrequency);
}

// A window that passes over the running saver leaves nothing behind once it is gone: the next
// frames draw over everything it covered, not just where balls moved. (Wine keeps a copy of every
// window's pixels and puts it back itself; the scene tests show the saver's own repaint with a
// window whose pixels were really overwritten.)
TEST_F(EndToEnd, AWindowOverTheSaverLeavesNoTrace) {
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 50}}));
    const POINT parked = Centre(Monitors().front());
    SetCursorPos(parked.x, parked.y);
    SaverProcess saver;
    ASSERT_TRUE(StartSaver("/s", saver));
    HWND window = WaitForWindow(saver, kSaverClass, nullptr, kStartMs);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([] { return ShowsBalls(CaptureScreen(Monitors().front())); }, kShowMs));

    // Magenta, which no ball has; shown without taking the activation, which would end the run.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    wc.lpszClassName = "ZephirolPassingWindow";
    RegisterClassA(&wc);
    const RECT covered{parked.x - 200, parked.y - 150, parked.x + 200, parked.y + 150};
    HWND passing =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, wc.lpszClassName, "",
                        WS_POPUP, covered.left, covered.top, covered.right - covered.left,
                        covered.bottom - covered.top, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(passing, nullptr);
    ShowWindow(passing, SW_SHOWNOACTIVATE);
    auto magentaPixels = [&covered] {
        const Capture c = CaptureScreen(covered);
        long count = 0;
        for (std::uint32_t p : c.pixels) {
            count += (p & 0xFFFFFF) == 0xFF00FF ? 1 : 0;
        }
        return count;
    };
    EXPECT_TRUE(PumpUntil([&] { return magentaPixels() > 100000; }, kShowMs))
        << "the passing window was not shown over the saver";
    DestroyWindow(passing);
    EXPECT_TRUE(PumpUntil([&] { return magentaPixels() == 0; }, kShowMs))
        << magentaPixels() << " pixels of the passing window are left on the screen";
    EXPECT_TRUE(saver.IsRunning()) << "the passing window ended the run";
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    DeleteObject(wc.hbrBackground);

    PressKey();
    DWORD exitCode = 1234;
    EXPECT_TRUE(saver.WaitForExit(kStartMs, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(EndToEnd, TestWindowIgnoresInputAndEndsWhenClosed) {
    SaverProcess saver;
    ASSERT_TRUE(StartSaver("/t", saver));
    HWND window = WaitForWindow(saver, kSaverClass, SAVER_TITLE, kStartMs);
    ASSERT_NE(window, nullptr);
    const RECT client = ClientRectOnScreen(window);
    EXPECT_EQ(client.left, 50);
    EXPECT_EQ(client.top, 50);
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);

    EXPECT_TRUE(BringToFront(window));
    PressKey();
    SendClick(300, 300);
    MoveMouse(8);
    EXPECT_FALSE(saver.WaitForExit(1000)) << "input ended the test window";

    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); // the caption's close button
    DWORD exitCode = 1234;
    ASSERT_TRUE(saver.WaitForExit(3000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(EndToEnd, PreviewDrawsInsideTheParentAndEndsWithIt) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZephirolPreviewParent";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, wc.lpszClassName, "Preview parent",
                                  WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 600, 100, 320, 260,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    ASSERT_TRUE(PumpUntil([parent] { return IsWindowVisible(parent) != FALSE; }, kShowMs));

    SaverProcess saver;
    ASSERT_TRUE(StartSaver("/p " + std::to_string(reinterpret_cast<UINT_PTR>(parent)), saver));
    HWND child = nullptr;
    PumpUntil(
        [&] { return (child = FindWindowExA(parent, nullptr, kSaverClass, nullptr)) != nullptr; },
        kStartMs);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), parent);
    RECT parentClient{}, childRect{};
    GetClientRect(parent, &parentClient);
    GetWindowRect(child, &childRect);
    EXPECT_EQ(childRect.right - childRect.left, parentClient.right);
    EXPECT_EQ(childRect.bottom - childRect.top, parentClient.bottom);
    EXPECT_EQ(ClientRectOnScreen(parent).left, childRect.left);
    EXPECT_EQ(ClientRectOnScreen(parent).top, childRect.top);

    // The saver keeps running inside the pane. (Wine does not show a child window's drawing when
    // the child belongs to another process, so what reaches the screen is not checked here; the
    // drawing itself is checked in-process by the host and scene tests.)
    PumpFor(1000);
    EXPECT_TRUE(saver.IsRunning());
    EXPECT_TRUE(IsWindowVisible(child));

    DestroyWindow(parent);
    DWORD exitCode = 1234;
    EXPECT_TRUE(saver.WaitForExit(5000, &exitCode)) << "the saver outlived its preview parent";
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(EndToEnd, ModesWithoutAWindowEndAtOnce) {
    const char* argsList[] = {"/p", "/p 123456", "/a 5678"};
    for (const char* args : argsList) {
        SCOPED_TRACE(args);
        SaverProcess saver;
        ASSERT_TRUE(StartSaver(args, saver));
        DWORD exitCode = 1234;
        ASSERT_TRUE(saver.WaitForExit(kStartMs, &exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_EQ(FindWindowA(kSaverClass, nullptr), nullptr);
    }
}

// Starts the saver with the argument text and waits for the settings dialog.
HWND OpenSettings(const char* args, SaverProcess& saver) {
    if (!StartSaver(args, saver)) {
        return nullptr;
    }
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartMs) {
        HWND dialog = FindWindowA(nullptr, "Zephirol - Settings");
        if (dialog != nullptr && IsWindowVisible(dialog)) {
            return dialog;
        }
        PumpFor(50);
    }
    return nullptr;
}

TEST_F(EndToEnd, NoArgumentAndSlashCShowTheSettingsDialog) {
    for (const char* args : {"", "/c"}) {
        SCOPED_TRACE(args);
        SaverProcess saver;
        HWND dialog = OpenSettings(args, saver);
        ASSERT_NE(dialog, nullptr);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        DWORD exitCode = 1234;
        ASSERT_TRUE(saver.WaitForExit(kStartMs, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

struct TrackBars {
    HWND balls = nullptr;
    HWND speed = nullptr;
};

BOOL CALLBACK CollectTrackBars(HWND hwnd, LPARAM lParam) {
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpiA(cls, TRACKBAR_CLASSA) == 0) {
        auto* bars = reinterpret_cast<TrackBars*>(lParam);
        // The ball-count bar runs from 0 to 50, the speed bar from 1 to 20.
        if (SendMessageA(hwnd, TBM_GETRANGEMAX, 0, 0) == 50) {
            bars->balls = hwnd;
        } else {
            bars->speed = hwnd;
        }
    }
    return TRUE;
}

TEST_F(EndToEnd, WhatTheDialogStoresIsWhatTheNextRunShows) {
    {
        SaverProcess dialogProcess;
        HWND dialog = OpenSettings("/c", dialogProcess);
        ASSERT_NE(dialog, nullptr);
        TrackBars bars;
        EnumChildWindows(dialog, CollectTrackBars, reinterpret_cast<LPARAM>(&bars));
        ASSERT_NE(bars.balls, nullptr);
        ASSERT_NE(bars.speed, nullptr);
        // Keys on the focused track bars, as a user would move them.
        SetForegroundWindow(dialog);
        SendMessageA(bars.balls, TBM_SETPOS, TRUE, 2);
        SetFocus(bars.balls);
        PostMessageA(bars.balls, WM_KEYDOWN, VK_LEFT, 0);
        PostMessageA(bars.balls, WM_KEYUP, VK_LEFT, 0);
        PostMessageA(bars.speed, WM_KEYDOWN, VK_END, 0);
        PostMessageA(bars.speed, WM_KEYUP, VK_END, 0);
        PumpUntil(
            [&] {
                return SendMessageA(bars.balls, TBM_GETPOS, 0, 0) == 1 &&
                       SendMessageA(bars.speed, TBM_GETPOS, 0, 0) == 20;
            },
            kShowMs);
        EXPECT_EQ(SendMessageA(bars.balls, TBM_GETPOS, 0, 0), 1);
        EXPECT_EQ(SendMessageA(bars.speed, TBM_GETPOS, 0, 0), 20);
        HWND ok = FindWindowExA(dialog, nullptr, "Button", "OK");
        ASSERT_NE(ok, nullptr);
        PostMessageA(ok, BM_CLICK, 0, 0);
        DWORD exitCode = 1234;
        ASSERT_TRUE(dialogProcess.WaitForExit(kStartMs, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
    EXPECT_EQ(ReadSettingsDword("Number"), 1u);
    EXPECT_EQ(ReadSettingsDword("Speed"), 20u);

    SaverProcess saver;
    ASSERT_TRUE(StartSaver("/t", saver));
    HWND window = WaitForWindow(saver, kSaverClass, SAVER_TITLE, kStartMs);
    ASSERT_NE(window, nullptr);
    int blobs = 0;
    PumpUntil([&] { return (blobs = CountBlobs(CaptureScreen(ClientRectOnScreen(window)))) == 1; },
              kShowMs);
    EXPECT_EQ(blobs, 1);
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(saver.WaitForExit(kStartMs));
}

TEST_F(EndToEnd, DefaultRunShowsTwentyOneBalls) {
    // slow, so that few balls overlap in the capture
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 21}, {"Speed", 1}, {"RndNum", 0}}));
    SaverProcess saver;
    ASSERT_TRUE(StartSaver("/t", saver));
    HWND window = WaitForWindow(saver, kSaverClass, SAVER_TITLE, kStartMs);
    ASSERT_NE(window, nullptr);
    // Only the bright part of each ball counts, so that neighbours whose dark rims touch stay
    // apart. Balls that happen to overlap in one frame count as one, so a frame or two may show
    // fewer.
    int blobs = 0;
    PumpUntil(
        [&] {
            blobs = CountBlobs(CaptureScreen(ClientRectOnScreen(window)), 100, 30);
            return blobs >= 17 && blobs <= 21;
        },
        kShowMs);
    RecordProperty("balls_seen", blobs);
    EXPECT_GE(blobs, 17);
    EXPECT_LE(blobs, 21);
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(saver.WaitForExit(kStartMs));
}

} // namespace
