#include "host/tests/SaverFixture_win.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <tuple>
#include <utility>

#include "host/RunSaver_win.h"
#include "host/tests/DisplayStateNotice_win.h"

namespace {

using ScrSaverTest = SaverTest;

// ---- Start-up: the window of each mode ----

TEST_F(ScrSaverTest, TestWindowHasA640By480ClientAreaAt50_50) {
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    EXPECT_EQ(s.calls, "I");
    RECT client;
    GetClientRect(s.hWnd, &client);
    POINT origin{0, 0};
    ClientToScreen(s.hWnd, &origin);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_EQ(origin.x, 50);
    EXPECT_EQ(origin.y, 50);
    const LONG style = GetWindowLongA(s.hWnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
    char caption[64] = {};
    GetWindowTextA(s.hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "The Zephirol Screen Saver");
    char className[64] = {};
    GetClassNameA(s.hWnd, className, sizeof className);
    EXPECT_STREQ(className, "BallsSaverWndClass");
    EXPECT_NE(s.hDC, nullptr);
    EXPECT_EQ(GetWindowLongA(s.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "an ordinary window";
}

TEST_F(ScrSaverTest, PreviewCoversItsParentsClientArea) {
    HWND p = MakeParent(152, 112);
    RecordingSaver& s = Make(rmPreview, p);
    ASSERT_EQ(s.Run(), 0);
    EXPECT_EQ(s.width, 152);
    EXPECT_EQ(s.height, 112);
    EXPECT_EQ(GetParent(s.hWnd), p);
    RECT rect;
    GetWindowRect(s.hWnd, &rect);
    POINT origin{0, 0};
    ClientToScreen(p, &origin);
    EXPECT_EQ(rect.left, origin.x);
    EXPECT_EQ(rect.top, origin.y);
    EXPECT_EQ(rect.right - rect.left, 152);
    EXPECT_EQ(rect.bottom - rect.top, 112);
}

TEST_F(ScrSaverTest, PreviewWithoutParentMakesNoWindowAndNoLoop) {
    RecordingSaver& s = Make(rmPreview, nullptr);
    EXPECT_NE(s.Run(), 0);
    EXPECT_EQ(s.hWnd, nullptr);
    EXPECT_EQ(s.calls, ""); // Initialize is not called without a window
    EXPECT_TRUE(s.running);
}

TEST_F(ScrSaverTest, FullScreenRunCoversTheScreenAndLeavesTheDisplayAsItWas) {
    RecordingSaver& s = Make(rmFullScreen);
    ASSERT_EQ(s.Run(), 0);
    EXPECT_TRUE(ScreenSaverRunningState());
    EXPECT_TRUE(s.savedModeValid);
    RECT rect;
    GetWindowRect(s.hWnd, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, static_cast<LONG>(modeBefore.dmPelsWidth));
    EXPECT_EQ(rect.bottom, static_cast<LONG>(modeBefore.dmPelsHeight));
    EXPECT_EQ(GetWindowLongA(s.hWnd, GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    EXPECT_EQ(GetWindowLongA(s.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    s.Close();
    EXPECT_FALSE(ScreenSaverRunningState());
    EXPECT_EQ(s.calls, "IC");
    // On the NT family the window is left to the process's end.
    EXPECT_TRUE(IsWindow(s.hWnd));
}

// Refuses every window creation of the thread while installed.
LRESULT CALLBACK RefuseWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(ScrSaverTest, FullScreenWithoutWindowUndoesItsPreparations) {
    RecordingSaver& s = Make(rmFullScreen);
    HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const int result = s.Run();
    UnhookWindowsHookEx(hook);
    EXPECT_NE(result, 0);
    EXPECT_EQ(s.hWnd, nullptr);
    EXPECT_EQ(s.calls, "");
    EXPECT_FALSE(ScreenSaverRunningState()); // switched back off before Run reported the failure
    EXPECT_EQ(s.passwordLibrary, nullptr);
}

// ---- The frame loop ----

TEST_F(ScrSaverTest, FirstDrawComesAtOnceFirstUpdateAfterOneInterval) {
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    Script script;
    DWORD entry = 0;
    script.steps.resize(8, [] {}); // about 120 ms of running
    script.steps.push_back([&s] { s.RequestClose(); });
    entry = GetTickCount();
    RunLoop(s, script);
    EXPECT_FALSE(script.timedOut);
    ASSERT_GE(s.calls.size(), 4u);
    EXPECT_EQ(s.calls.substr(0, 2), "ID");
    EXPECT_EQ(s.calls.back(), 'C');
    EXPECT_GE(s.firstUpdate - entry, 13u);
    EXPECT_LE(s.firstDraw - entry, s.firstUpdate - entry);
    EXPECT_GE(std::count(s.calls.begin(), s.calls.end(), 'U'), 3);
    EXPECT_EQ(s.callsWhileClosed, 0);
}

TEST_F(ScrSaverTest, EachIntervalRulesItsOwnCall) {
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    s.drawInterval = 1e12; // Draw never comes due, not even the first
    Script script;
    script.steps.resize(6, [] {});
    script.steps.push_back([&s] { s.RequestClose(); });
    RunLoop(s, script);
    const std::string updates = s.calls.substr(1, s.calls.size() - 2);
    EXPECT_EQ(s.calls.front(), 'I');
    EXPECT_EQ(s.calls.back(), 'C');
    EXPECT_GE(updates.size(), 3u);
    EXPECT_EQ(updates, std::string(updates.size(), 'U'));
}

void CALLBACK CloseTheSaver(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    theSaver->RequestClose();
}

// The ticks of one kind of call, in order.
std::vector<DWORD> TicksOf(const RecordingSaver& s, char call) {
    std::vector<DWORD> ticks;
    for (size_t i = 0; i < s.calls.size(); ++i) {
        if (s.calls[i] == call) {
            ticks.push_back(s.ticks[i]);
        }
    }
    return ticks;
}

std::vector<DWORD> Gaps(const std::vector<DWORD>& ticks) {
    std::vector<DWORD> gaps;
    for (size_t i = 1; i < ticks.size(); ++i) {
        gaps.push_back(ticks[i] - ticks[i - 1]);
    }
    return gaps;
}

DWORD Median(std::vector<DWORD> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The loop sleeps between calls instead of polling; on the real clock no call comes before its
// interval is over and Update and Draw keep their order.
TEST_F(ScrSaverTest, SleepingLoopKeepsTheThirteenMillisecondRule) {
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE);
    SetTimer(nullptr, 0, 2000, CloseTheSaver);
    s.MessageLoop();
    ASSERT_EQ(s.calls.substr(0, 2), "ID"); // the first Draw comes at once
    ASSERT_EQ(s.calls.back(), 'C');
    for (char call : {'U', 'D'}) {
        const std::vector<DWORD> gaps = Gaps(TicksOf(s, call));
        // About 150 in two seconds; far fewer only if the loop stalls (a busy machine delays
        // some calls, so the exact rate is checked on the simulated clock below).
        ASSERT_GE(gaps.size(), 75u) << call;
        EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 13u) << call;
    }
    // When both are due on one pass, Update comes first: a Draw is never followed by an Update
    // of the same tick.
    for (size_t i = 1; i + 1 < s.calls.size(); ++i) {
        if (s.calls[i] == 'D' && s.calls[i + 1] == 'U') {
            EXPECT_NE(s.ticks[i], s.ticks[i + 1]) << "call " << i;
        }
    }
}

// A clock of the test's own for the real loop: time moves only while the loop sleeps, by exactly
// what it asked for, so the frame rule is checked to the millisecond however busy the machine is.
// `tick` turns the time into the tick count the loop reads.
class ASimulatedClock {
public:
    // Starts at a tick count that both tick models below show as it is.
    static constexpr double START = 1000000.0;

    ASimulatedClock(std::function<DWORD(double)> tick, double runFor)
        : tick(std::move(tick)), end(START + runFor) {}

    ALoopClock Clock() {
        ALoopClock clock;
        clock.tickCount = [this] { return tick(now); };
        clock.wait = [this](DWORD milliseconds) {
            ++waits;
            if (milliseconds == INFINITE || now >= end) {
                PostQuitMessage(0); // the run is over (or would wait for ever)
                return;
            }
            zeroWaits += milliseconds == 0 ? 1 : 0;
            now += milliseconds;
        };
        return clock;
    }

    std::function<DWORD(double)> tick;
    double end;
    double now = START; // milliseconds
    int waits = 0;
    int zeroWaits = 0;
};

// Wine's tick moves every millisecond; Windows' GetTickCount moves 64 times a second, in steps of
// 15 and 16 ms.
DWORD MillisecondTick(double now) {
    return static_cast<DWORD>(now);
}
DWORD WindowsTick(double now) {
    return static_cast<DWORD>(std::floor(std::floor(now / 15.625) * 15.625));
}

TEST_F(ScrSaverTest, FrameRuleOnAMillisecondTickAndOnWindowsTick) {
    const struct {
        const char* what;
        DWORD (*tick)(double);
        std::vector<DWORD> allowedGaps; // between two Updates, and between two Draws
        DWORD firstUpdate;              // after the loop's start
    } cases[] = {
        {"1 ms tick", MillisecondTick, {13}, 13},
        // A step of 15 or 16 ms is the first tick at or past 13 ms: one call per step, none
        // skipped, none doubled.
        {"Windows' 15.6 ms tick", WindowsTick, {15, 16}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RecordingSaver& s = Make(rmTestWindow);
        ASSERT_EQ(s.Run(), 0);
        ASimulatedClock simulated(c.tick, 2000.0);
        s.clock = simulated.Clock();
        const DWORD start = c.tick(ASimulatedClock::START);
        s.MessageLoop();
        s.clock = PlatformLoopClock(); // the simulated one ends with this case
        ASSERT_EQ(s.calls.substr(0, 2), "ID");
        EXPECT_EQ(s.firstDraw, start) << "the first Draw comes at once";
        EXPECT_EQ(s.firstUpdate - start, c.firstUpdate);
        for (char call : {'U', 'D'}) {
            const std::vector<DWORD> gaps = Gaps(TicksOf(s, call));
            ASSERT_GE(gaps.size(), 120u) << call; // 2 s of simulated time
            for (size_t i = 0; i < gaps.size(); ++i) {
                const bool allowed = std::find(c.allowedGaps.begin(), c.allowedGaps.end(),
                                               gaps[i]) != c.allowedGaps.end();
                ASSERT_TRUE(allowed) << call << " gap " << i << " is " << gaps[i] << " ms";
            }
        }
        // Update and Draw come due together, Update first, then the loop sleeps.
        EXPECT_EQ(s.calls.substr(1, 7), "DUDUDUD");
        EXPECT_EQ(simulated.zeroWaits, 0) << "asked to wait 0 ms: a busy loop";
        const auto updates = std::count(s.calls.begin(), s.calls.end(), 'U');
        EXPECT_LE(simulated.waits, 2 * updates + 2) << "more sleeps than the tick asks for";
    }
}

TEST_F(ScrSaverTest, APostedKeyEndsAFullScreenRunWhileTheLoopSleeps) {
    RecordingSaver& s = Make(rmFullScreen);
    ASSERT_EQ(s.Run(), 0);
    // After the first Draw nothing is due for five seconds: only the key can wake the loop.
    s.updateInterval = 5000.0;
    s.drawInterval = 5000.0;
    s.injecting = true;
    DWORD posted = 0;
    const HWND window = s.hWnd;
    std::thread poster([&posted, window] {
        Sleep(200);
        posted = GetTickCount();
        PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    });
    s.MessageLoop();
    poster.join();
    EXPECT_EQ(s.calls, "IDC");
    EXPECT_LT(s.ticks.back() - posted, 1000u); // not at the next due call, 4.8 s later
}

// A display state notification as the platform sends it, as the test's own input.
LRESULT SendDisplayState(RecordingSaver& s, const GUID& setting, DWORD state) {
    s.injecting = true;
    const LRESULT result = SendDisplayState(s.hWnd, setting, state);
    s.injecting = false;
    return result;
}

TEST_F(ScrSaverTest, NothingIsUpdatedOrDrawnWhileTheDisplayIsOff) {
    constexpr DWORD OFF = 0, ON = 1, DIMMED = 2;
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    ASSERT_NE(s.sessionWatch.displayStateNotification, nullptr);
    const GUID setting = *s.sessionWatch.displaySetting;
    // The saver's clock runs a minute ahead once the display has been off, as after a long
    // night: catching up would show as a burst of Updates.
    DWORD ahead = 0;
    s.clock.tickCount = [&ahead] { return GetTickCount() + ahead; };
    // What the calls were, and the real tick, at each mark of the script.
    std::vector<std::string> marks;
    std::vector<DWORD> markTicks;
    auto mark = [&s, &marks, &markTicks] {
        marks.push_back(s.calls);
        markTicks.push_back(GetTickCount());
    };
    auto wait = [](Script& script, int steps) {
        script.steps.insert(script.steps.end(), steps, [] {});
    };
    Script script;
    wait(script, 3);
    script.steps.push_back([&] { SendDisplayState(s, setting, OFF), mark(); });
    wait(script, 10); // 150 ms with the display off
    script.steps.push_back([&] { mark(), SendDisplayState(s, setting, DIMMED); });
    wait(script, 5);
    script.steps.push_back([&] { mark(), SendDisplayState(s, setting, OFF); });
    wait(script, 10);
    script.steps.push_back([&] {
        ahead += 60000;
        mark(), SendDisplayState(s, setting, ON);
    });
    wait(script, 5);
    script.steps.push_back([&] { mark(), s.RequestClose(); });
    RunLoop(s, script);
    s.clock = PlatformLoopClock(); // `ahead` ends with this test
    EXPECT_FALSE(script.timedOut);
    ASSERT_EQ(marks.size(), 5u);
    auto callsBetween = [&marks](size_t from, size_t to) {
        return marks[to].substr(marks[from].size());
    };
    EXPECT_EQ(callsBetween(0, 1), "") << "display off";
    EXPECT_NE(callsBetween(1, 2).find("UD"), std::string::npos) << "dimmed: still drawn";
    EXPECT_EQ(callsBetween(2, 3), "") << "display off again";
    // Back on: the scene goes on where it stopped, one Update at a time, no catching up: no more
    // Updates than 13 ms intervals really passed.
    const std::string resumed = callsBetween(3, 4);
    EXPECT_NE(resumed.find("UD"), std::string::npos) << "display on";
    const DWORD elapsed = markTicks[4] - markTicks[3];
    EXPECT_LE(static_cast<DWORD>(std::count(resumed.begin(), resumed.end(), 'U')), elapsed / 13 + 1)
        << elapsed << " ms after the display came on";
    EXPECT_EQ(s.sessionWatch.displayStateNotification, nullptr); // unregistered by Close
}

// Which display setting a run registers, by the system's version, and which notifications then
// pause it: only those of the registered setting. Windows 7 sends the monitor's power (0 off, 1
// on); from Windows 8 on the session's display status (0 off, 1 on, 2 dimmed).
TEST_F(ScrSaverTest, DisplayStateFollowsTheSettingTheSystemSends) {
    auto versionOf = [](DWORD major, DWORD minor) {
        OSVERSIONINFOA v{};
        v.dwOSVersionInfoSize = sizeof v;
        v.dwMajorVersion = major;
        v.dwMinorVersion = minor;
        v.dwPlatformId = VER_PLATFORM_WIN32_NT;
        return v;
    };
    const struct {
        const char* system;
        OSVERSIONINFOA version;
        const GUID* registered;
    } systems[] = {
        {"Windows 7", versionOf(6, 1), &GUID_MONITOR_POWER_ON},
        {"Windows 8", versionOf(6, 2), &GUID_SESSION_DISPLAY_STATUS},
        {"Windows 10", versionOf(10, 0), &GUID_SESSION_DISPLAY_STATUS},
    };
    const struct {
        const char* name;
        const GUID* setting;
    } settings[] = {
        {"monitor power", &GUID_MONITOR_POWER_ON},
        {"session display status", &GUID_SESSION_DISPLAY_STATUS},
        {"console display state", &GUID_CONSOLE_DISPLAY_STATE},
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.system);
        TearDown();
        SetUp();
        RecordingSaver& s = Make(rmTestWindow);
        s.systemVersion = [&system] { return system.version; };
        ASSERT_EQ(s.Run(), 0);
        ASSERT_NE(s.sessionWatch.displayStateNotification, nullptr);
        ASSERT_NE(s.sessionWatch.displaySetting, nullptr);
        EXPECT_EQ(*s.sessionWatch.displaySetting, *system.registered);
        for (const auto& setting : settings) {
            const bool registered = *setting.setting == *system.registered;
            for (const DWORD state : {0u, 1u, 2u}) {
                SCOPED_TRACE(std::string(setting.name) + ", state " + std::to_string(state));
                // From a display that is on, and from one that is off.
                for (const bool offBefore : {false, true}) {
                    SendDisplayState(s, *system.registered, offBefore ? 0 : 1);
                    EXPECT_EQ(s.Paused(), offBefore) << "the registered setting was not taken";
                    SendDisplayState(s, *setting.setting, state);
                    EXPECT_EQ(s.Paused(), registered ? state == 0 : offBefore)
                        << (offBefore ? "from off" : "from on");
                }
            }
        }
        s.RequestClose();
        EXPECT_EQ(s.sessionWatch.displaySetting, nullptr); // unregistered by Close
    }
}

// Away and back as the platform tells it: the session notifications (WM_WTSSESSION_CHANGE with
// the event and the session's number) and the session's display status. Each case leaves with
// its first events and comes back with its last ones; in between the run is still away.
TEST_F(ScrSaverTest, NothingIsUpdatedOrDrawnWhileTheSessionIsAway) {
    using Event = std::function<void(RecordingSaver&)>;
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    auto change = [session](WPARAM event) -> Event {
        return [event, session](RecordingSaver& s) {
            Inject(s, WM_WTSSESSION_CHANGE, event, static_cast<LPARAM>(session));
        };
    };
    auto sessionDisplay = [](DWORD state) -> Event {
        return [state](RecordingSaver& s) {
            SendDisplayState(s, *s.sessionWatch.displaySetting, state);
        };
    };
    const struct {
        const char* what;
        std::vector<Event> away;
        std::vector<Event> back;
    } cases[] = {
        {"locked", {change(WTS_SESSION_LOCK)}, {change(WTS_SESSION_UNLOCK)}},
        {"remote client gone", {change(WTS_REMOTE_DISCONNECT)}, {change(WTS_REMOTE_CONNECT)}},
        {"console left, back over a remote client",
         {change(WTS_CONSOLE_DISCONNECT)},
         {change(WTS_REMOTE_CONNECT)}},
        {"remote client gone, back on the console",
         {change(WTS_REMOTE_DISCONNECT)},
         {change(WTS_CONSOLE_CONNECT)}},
        {"the session's display off", {sessionDisplay(0)}, {sessionDisplay(1)}},
        {"locked and gone: unlocked but still gone",
         {change(WTS_SESSION_LOCK), change(WTS_REMOTE_DISCONNECT)},
         {change(WTS_SESSION_UNLOCK), change(WTS_REMOTE_CONNECT)}},
        {"gone and the display off: back but the display still off",
         {change(WTS_CONSOLE_DISCONNECT), sessionDisplay(0)},
         {change(WTS_CONSOLE_CONNECT), sessionDisplay(1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RecordingSaver& s = Make(rmTestWindow);
        ASSERT_EQ(s.Run(), 0);
        EXPECT_TRUE(s.SessionWatched());
        DWORD ahead = 0;
        s.clock.tickCount = [&ahead] { return GetTickCount() + ahead; };
        // Every sleep of the loop, to see that it waits for messages alone while away.
        std::vector<DWORD> waits;
        s.clock.wait = [&waits, wait = s.clock.wait](DWORD milliseconds) {
            waits.push_back(milliseconds);
            wait(milliseconds);
        };
        std::vector<std::string> marks;
        std::vector<DWORD> markTicks;
        std::vector<size_t> markWaits;
        auto mark = [&] {
            marks.push_back(s.calls);
            markTicks.push_back(GetTickCount());
            markWaits.push_back(waits.size());
        };
        Script script;
        script.steps.insert(script.steps.end(), 3, [] {});
        script.steps.push_back([&] {
            for (const Event& e : c.away) {
                e(s);
            }
            mark();
        });
        script.steps.insert(script.steps.end(), 10, [] {});
        script.steps.push_back([&] {
            mark();
            ahead += 60000; // a long night: catching up would show as a burst of Updates
            for (size_t i = 0; i + 1 < c.back.size(); ++i) {
                c.back[i](s);
                EXPECT_TRUE(s.Paused()) << "back after " << i + 1 << " of the events only";
            }
            c.back.back()(s);
            EXPECT_FALSE(s.Paused());
        });
        script.steps.insert(script.steps.end(), 5, [] {});
        script.steps.push_back([&] { mark(), s.RequestClose(); });
        RunLoop(s, script);
        s.clock = PlatformLoopClock(); // `ahead` and `waits` end with this case
        EXPECT_FALSE(script.timedOut);
        ASSERT_EQ(marks.size(), 3u);
        EXPECT_EQ(marks[1].substr(marks[0].size()), "") << "away";
        ASSERT_GT(markWaits[1], markWaits[0]) << "the loop slept while away";
        for (size_t i = markWaits[0]; i < markWaits[1]; ++i) {
            EXPECT_EQ(waits[i], INFINITE) << "a sleep with a timeout while away";
        }
        const std::string resumed = marks[2].substr(marks[1].size());
        EXPECT_NE(resumed.find("UD"), std::string::npos) << "back";
        const DWORD elapsed = markTicks[2] - markTicks[1];
        EXPECT_LE(static_cast<DWORD>(std::count(resumed.begin(), resumed.end(), 'U')),
                  elapsed / 13 + 1)
            << elapsed << " ms after coming back";
        EXPECT_FALSE(s.SessionWatched()); // unregistered by Close
    }
}

// ---- The power supply: fewer frames on battery, none under battery saver ----

// A power-setting notification as the platform sends it, as the test's own input.
LRESULT SendPowerSetting(RecordingSaver& s, const GUID& setting, DWORD value) {
    s.injecting = true;
    const LRESULT result = SendPowerSetting(s.hWnd, setting, value);
    s.injecting = false;
    return result;
}

constexpr DWORD MAINS = 0, BATTERY = 1, SHORT_TERM = 2; // the power source's values
constexpr DWORD SAVER_OFF = 0, SAVER_ON = 1;            // battery saver's

// The preview, the test window and the full-screen run register for the power source and battery
// saver for the length of the run, and follow both alike.
TEST_F(ScrSaverTest, EveryModeFollowsThePowerSupplyFromRunToClose) {
    for (RunMode mode : {rmTestWindow, rmPreview, rmFullScreen}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        TearDown();
        SetUp();
        RecordingSaver& s = Make(mode, mode == rmPreview ? MakeParent(160, 120) : nullptr);
        ASSERT_EQ(s.Run(), 0);
        EXPECT_NE(s.powerWatch.sourceNotification, nullptr);
        EXPECT_NE(s.powerWatch.saverNotification, nullptr);
        EXPECT_FALSE(s.powerWatch.state.SpacesFrames()) << "the mains until told otherwise";
        EXPECT_FALSE(s.Paused());
        SendPowerSetting(s, GUID_ACDC_POWER_SOURCE, BATTERY);
        EXPECT_TRUE(s.powerWatch.state.SpacesFrames());
        SendPowerSetting(s, BATTERY_SAVER_SETTING, SAVER_ON);
        EXPECT_TRUE(s.Paused());
        SendPowerSetting(s, BATTERY_SAVER_SETTING, SAVER_OFF);
        EXPECT_FALSE(s.Paused());
        SendPowerSetting(s, GUID_ACDC_POWER_SOURCE, MAINS);
        EXPECT_FALSE(s.powerWatch.state.SpacesFrames());
        EXPECT_TRUE(s.running) << "no power notification ends a run";
        s.Close();
        EXPECT_EQ(s.powerWatch.sourceNotification, nullptr); // unregistered by Close
        EXPECT_EQ(s.powerWatch.saverNotification, nullptr);
    }
}

// A tick count of the run, with the Updates made before it: the world's steps so far.
struct ADrawAt {
    DWORD tick;
    long worldSteps;
};

// The Draws among calls[from, to), each with the Updates made since the run began.
std::vector<ADrawAt> DrawsOf(const RecordingSaver& s, size_t from, size_t to) {
    std::vector<ADrawAt> draws;
    long steps = 0;
    for (size_t i = 0; i < to && i < s.calls.size(); ++i) {
        steps += s.calls[i] == 'U' ? 1 : 0;
        if (s.calls[i] == 'D' && i >= from) {
            draws.push_back({s.ticks[i], steps});
        }
    }
    return draws;
}

// At every Draw of `draws`, the world's steps since the Draw `from` are the time passed at one step
// per update interval, to within one step.
void ExpectTheWorldsUsualPace(const std::vector<ADrawAt>& draws, const ADrawAt& from) {
    for (const ADrawAt& draw : draws) {
        const double passed = static_cast<double>(draw.tick - from.tick) / UPDATE_INTERVAL_MS;
        const double stepped = static_cast<double>(draw.worldSteps - from.worldSteps);
        EXPECT_NEAR(stepped, passed, 1.0) << "at the Draw +" << draw.tick - from.tick << " ms";
    }
}

// The gaps between Draws, the Draw before the first one included.
std::vector<DWORD> DrawGaps(const ADrawAt& before, const std::vector<ADrawAt>& draws) {
    std::vector<DWORD> gaps;
    DWORD last = before.tick;
    for (const ADrawAt& draw : draws) {
        gaps.push_back(draw.tick - last);
        last = draw.tick;
    }
    return gaps;
}

// The gaps between consecutive Draws.
std::vector<DWORD> GapsWithin(const std::vector<ADrawAt>& draws) {
    std::vector<DWORD> gaps;
    for (size_t i = 1; i < draws.size(); ++i) {
        gaps.push_back(draws[i].tick - draws[i - 1].tick);
    }
    return gaps;
}

// The simulated clock of the frame-rule test, which also plays the platform: at given times it
// sends the window a power-setting notification, which wakes a loop that sleeps as a message
// does. It notes where the calls stood at each, and every sleep.
class APowerScript {
public:
    struct AEvent {
        double at; // milliseconds after the start
        const GUID* setting;
        DWORD value;
    };

    APowerScript(RecordingSaver& saver, DWORD (*tick)(double), std::vector<AEvent> events,
                 double runFor)
        : saver(saver), tick(tick), events(std::move(events)),
          end(ASimulatedClock::START + runFor) {}

    ALoopClock Clock() {
        ALoopClock clock;
        clock.tickCount = [this] { return tick(now); };
        clock.wait = [this](DWORD milliseconds) {
            waits.push_back(milliseconds);
            const double until = milliseconds == INFINITE ? end : now + milliseconds;
            if (next < events.size() && ASimulatedClock::START + events[next].at <= until) {
                now = std::max(now, ASimulatedClock::START + events[next].at);
                marks.push_back(saver.calls.size());
                markWaits.push_back(waits.size());
                markTicks.push_back(tick(now));
                saver.injecting = true;
                SendPowerSetting(saver.hWnd, *events[next].setting, events[next].value);
                saver.injecting = false;
                ++next;
                return;
            }
            if (milliseconds == INFINITE || now >= end) {
                PostQuitMessage(0); // the run is over (or would wait for ever)
                return;
            }
            now = until;
        };
        return clock;
    }

    RecordingSaver& saver;
    DWORD (*tick)(double);
    std::vector<AEvent> events;
    double end;
    double now = ASimulatedClock::START;
    size_t next = 0;
    std::vector<DWORD> waits;
    std::vector<size_t> marks;     // calls made before each event
    std::vector<size_t> markWaits; // sleeps before each event
    std::vector<DWORD> markTicks;
};

// Mains, battery, battery saver on and off again, the mains, a UPS: on the simulated clock, where
// nothing holds the loop up, each rule is exact on both ticks.
TEST_F(ScrSaverTest, FramesFollowThePowerSupplyThroughARun) {
    const struct {
        const char* what;
        DWORD (*tick)(double);
        double tickStep;
        std::vector<DWORD> mainsGaps; // between two Draws on the mains
    } cases[] = {
        {"1 ms tick", MillisecondTick, 1.0, {13}},
        {"Windows' 15.6 ms tick", WindowsTick, 15.625, {15, 16}},
    };
    const GUID& source = GUID_ACDC_POWER_SOURCE;
    const GUID& saverSetting = BATTERY_SAVER_SETTING;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RecordingSaver& s = Make(rmTestWindow);
        ASSERT_EQ(s.Run(), 0);
        APowerScript script(s, c.tick,
                            {{1000, &source, BATTERY},
                             {2000, &saverSetting, SAVER_ON},
                             {2600, &saverSetting, SAVER_OFF},
                             {3600, &source, MAINS},
                             {4200, &source, SHORT_TERM}},
                            5000);
        s.clock = script.Clock();
        s.MessageLoop();
        s.clock = PlatformLoopClock(); // the simulated one ends with this case
        ASSERT_EQ(script.marks.size(), 5u);
        EXPECT_EQ(std::count(script.waits.begin(), script.waits.end(), 0u), 0) << "a busy loop";
        const std::vector<size_t>& at = script.marks;
        const std::vector<ADrawAt> mains = DrawsOf(s, 0, at[0]);
        const std::vector<ADrawAt> battery = DrawsOf(s, at[0], at[1]);
        const std::string resting = s.calls.substr(at[1], at[2] - at[1]);
        const std::vector<ADrawAt> batteryAgain = DrawsOf(s, at[2], at[3]);
        const std::vector<ADrawAt> mainsAgain = DrawsOf(s, at[3], at[4]);
        const std::vector<ADrawAt> shortTerm = DrawsOf(s, at[4], s.calls.size());
        ASSERT_GE(mains.size(), 60u);
        for (const auto* span : {&battery, &batteryAgain, &mainsAgain, &shortTerm}) {
            ASSERT_GE(span->size(), 15u);
        }
        // The mains: the usual rule.
        for (DWORD gap : GapsWithin(mains)) {
            EXPECT_NE(std::find(c.mainsGaps.begin(), c.mainsGaps.end(), gap), c.mainsGaps.end())
                << "a Draw " << gap << " ms after the one before, on the mains";
        }
        // On battery, and on a UPS: at most one Draw per 33 ms, the world at its usual pace from
        // the last Draw on the mains on.
        for (const auto& [name, span, before] :
             {std::make_tuple("battery", &battery, mains.back()),
              std::make_tuple("a UPS", &shortTerm, mainsAgain.back())}) {
            SCOPED_TRACE(name);
            for (DWORD gap : DrawGaps(before, *span)) {
                EXPECT_GE(gap, 33.0 - c.tickStep);
                EXPECT_LE(gap, 33.0 + c.tickStep);
            }
            const double spanMs = static_cast<double>(span->back().tick - before.tick);
            EXPECT_NEAR(static_cast<double>(span->size()), spanMs / 33.0, 1.0) << "Draws";
            ExpectTheWorldsUsualPace(*span, before);
        }
        // Battery saver: nothing at all, and the loop waits for messages alone.
        EXPECT_EQ(resting, "") << "battery saver on";
        ASSERT_LT(script.markWaits[1], script.markWaits[2]);
        for (size_t i = script.markWaits[1]; i < script.markWaits[2]; ++i) {
            EXPECT_EQ(script.waits[i], INFINITE) << "a sleep with a timeout under battery saver";
        }
        // Battery saver off: a Draw at once, no catching up on the time it rested, then the
        // battery's frames again.
        EXPECT_EQ(batteryAgain.front().tick, script.markTicks[2]);
        const ADrawAt rested = DrawsOf(s, 0, at[1]).back();
        EXPECT_LE(batteryAgain.front().worldSteps - rested.worldSteps, 1) << "caught up";
        for (DWORD gap : GapsWithin(batteryAgain)) {
            EXPECT_GE(gap, 33.0 - c.tickStep);
            EXPECT_LE(gap, 33.0 + c.tickStep);
        }
        ExpectTheWorldsUsualPace(batteryAgain, batteryAgain.front());
        // The mains again: the usual rule from the next Draw on.
        for (DWORD gap : GapsWithin(mainsAgain)) {
            EXPECT_NE(std::find(c.mainsGaps.begin(), c.mainsGaps.end(), gap), c.mainsGaps.end())
                << "a Draw " << gap << " ms after the one before, on the mains again";
        }
        if (c.tickStep == 1.0) {
            // A millisecond tick runs the usual rule at its exact pace: the world is where it
            // would be, battery or not, until battery saver stopped it.
            ExpectTheWorldsUsualPace(DrawsOf(s, 0, at[1]), mains.front());
        }
    }
}

// Where the system refuses a registration (or sends no such setting), what it might still send of
// that setting is not taken: that part of the run goes as it always did.
TEST_F(ScrSaverTest, APowerSettingNotRegisteredChangesNothing) {
    const GUID& source = GUID_ACDC_POWER_SOURCE;
    const GUID& saverSetting = BATTERY_SAVER_SETTING;
    const struct {
        const char* what;
        bool sourceGranted, saverGranted;
    } cases[] = {
        {"both refused", false, false},
        {"battery saver refused (a system without it)", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RecordingSaver& s = Make(rmTestWindow);
        std::vector<GUID> asked;
        s.powerWatch.registerSetting = [&asked, &c](HWND window, const GUID& setting) {
            asked.push_back(setting);
            const bool granted =
                setting == GUID_ACDC_POWER_SOURCE ? c.sourceGranted : c.saverGranted;
            return granted ? RegisterPowerSetting(window, setting) : nullptr;
        };
        ASSERT_EQ(s.Run(), 0);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], source);
        EXPECT_EQ(asked[1], saverSetting);
        APowerScript script(s, MillisecondTick,
                            {{300, &source, BATTERY}, {400, &saverSetting, SAVER_ON}}, 1000);
        s.clock = script.Clock();
        s.MessageLoop();
        s.clock = PlatformLoopClock();
        ASSERT_EQ(script.marks.size(), 2u);
        EXPECT_FALSE(s.Paused()) << "battery saver taken";
        EXPECT_EQ(s.powerWatch.state.SpacesFrames(), c.sourceGranted);
        const std::vector<ADrawAt> after = DrawsOf(s, script.marks[1], s.calls.size());
        ASSERT_GE(after.size(), 10u) << "drawn after battery saver came on";
        for (DWORD gap : GapsWithin(after)) {
            EXPECT_EQ(gap, c.sourceGranted ? 33u : 13u);
        }
        s.Close();
        EXPECT_EQ(s.powerWatch.sourceNotification, nullptr);
        EXPECT_EQ(s.powerWatch.saverNotification, nullptr);
    }
}

// The same changes on the real clock, the notifications coming as messages while the loop runs.
// A loaded machine may wake the loop late, so only what holds however late it wakes is checked:
// no two Draws on battery closer than the interval less the lag the frame grid keeps, the world at
// its usual pace between hold-ups and never ahead of the time, nothing at all under battery
// saver. The rates are printed.
TEST_F(ScrSaverTest, FramesFollowThePowerSupplyOnTheRealClock) {
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    std::vector<DWORD> waits;
    s.clock.wait = [&waits, wait = s.clock.wait](DWORD milliseconds) {
        waits.push_back(milliseconds);
        wait(milliseconds);
    };
    std::vector<size_t> marks, markWaits;
    std::vector<DWORD> markTicks;
    auto mark = [&] {
        marks.push_back(s.calls.size());
        markWaits.push_back(waits.size());
        markTicks.push_back(GetTickCount());
    };
    auto wait = [](Script& script, int steps) {
        script.steps.insert(script.steps.end(), steps, [] {});
    };
    Script script;
    wait(script, 20); // 300 ms on the mains
    script.steps.push_back([&] { mark(), SendPowerSetting(s, GUID_ACDC_POWER_SOURCE, BATTERY); });
    wait(script, 60);
    script.steps.push_back([&] { mark(), SendPowerSetting(s, BATTERY_SAVER_SETTING, SAVER_ON); });
    wait(script, 20);
    script.steps.push_back([&] { mark(), SendPowerSetting(s, BATTERY_SAVER_SETTING, SAVER_OFF); });
    wait(script, 30);
    script.steps.push_back([&] { mark(), SendPowerSetting(s, GUID_ACDC_POWER_SOURCE, MAINS); });
    wait(script, 20);
    script.steps.push_back([&] { mark(), s.RequestClose(); });
    RunLoop(s, script);
    s.clock = PlatformLoopClock();
    EXPECT_FALSE(script.timedOut);
    ASSERT_EQ(marks.size(), 5u);
    const std::vector<ADrawAt> mains = DrawsOf(s, 0, marks[0]);
    const std::vector<ADrawAt> battery = DrawsOf(s, marks[0], marks[1]);
    const std::vector<ADrawAt> batteryAgain = DrawsOf(s, marks[2], marks[3]);
    const std::vector<ADrawAt> mainsAgain = DrawsOf(s, marks[3], marks[4]);
    ASSERT_GE(mains.size(), 2u);
    ASSERT_GE(battery.size(), 2u);
    ASSERT_GE(batteryAgain.size(), 2u);
    ASSERT_GE(mainsAgain.size(), 2u);
    const double leastGap = BATTERY_FRAME_INTERVAL_MS - MOST_SPACED_DRAW_LAG_MS;
    // A Draw that lost the time came two intervals or more after the grid point before it.
    const DWORD holdUp =
        static_cast<DWORD>(2 * BATTERY_FRAME_INTERVAL_MS - MOST_SPACED_DRAW_LAG_MS);
    int holdUps = 0;
    for (const auto& [span, before] : {std::make_pair(&battery, mains.back()),
                                       std::make_pair(&batteryAgain, batteryAgain.front())}) {
        ADrawAt stretchStart = before;
        ADrawAt last = before;
        for (const ADrawAt& draw : *span) {
            if (draw.tick == before.tick) {
                continue; // the span's first Draw, where it starts from
            }
            const DWORD gap = draw.tick - last.tick;
            EXPECT_GE(gap, leastGap) << "a Draw " << gap << " ms after the one before, on battery";
            if (gap >= holdUp) {
                ++holdUps;
                stretchStart = draw;
            }
            ExpectTheWorldsUsualPace({draw}, stretchStart);
            last = draw;
        }
        const double passed = static_cast<double>(span->back().tick - before.tick);
        EXPECT_LE(span->back().worldSteps - before.worldSteps, passed / UPDATE_INTERVAL_MS + 1)
            << "the world ahead of the time";
    }
    // Battery saver: nothing, and sleeps for messages alone; once off, no catching up.
    EXPECT_EQ(s.calls.substr(marks[1], marks[2] - marks[1]), "") << "battery saver on";
    ASSERT_LT(markWaits[1], markWaits[2]);
    for (size_t i = markWaits[1]; i < markWaits[2]; ++i) {
        EXPECT_EQ(waits[i], INFINITE) << "a sleep with a timeout under battery saver";
    }
    EXPECT_LE(batteryAgain.front().worldSteps - battery.back().worldSteps, 1) << "caught up";
    // Draws and world steps a second, over a span's Draws.
    auto rate = [](const std::vector<ADrawAt>& draws) {
        const double seconds = (draws.back().tick - draws.front().tick) / 1000.0;
        return std::make_pair((draws.size() - 1) / seconds,
                              (draws.back().worldSteps - draws.front().worldSteps) / seconds);
    };
    const auto onMains = rate(mains);
    const auto onBattery = rate(battery);
    const auto onMainsAgain = rate(mainsAgain);
    std::printf("mains: %.1f Draws and %.1f world steps a second; battery: %.1f and %.1f; "
                "mains again: %.1f and %.1f; %d hold-ups of the loop on battery\n",
                onMains.first, onMains.second, onBattery.first, onBattery.second,
                onMainsAgain.first, onMainsAgain.second, holdUps);
}

void CALLBACK QuitNow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    PostQuitMessage(0);
}

TEST_F(ScrSaverTest, NothingIsUpdatedOrDrawnAfterClose) {
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    Script script;
    script.steps.resize(3, [] {});
    script.steps.push_back([&s] {
        for (int i = 0; i < 20; ++i) {
            PostMessageA(s.hWnd, WM_NULL, 0, 0); // still queued when Close runs
        }
        s.Close();
        // Hold the quit back for 100 ms, so the loop makes many empty passes after Close.
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        SetTimer(nullptr, 0, 100, QuitNow);
    });
    RunLoop(s, script);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(s.calls.back(), 'C');
    EXPECT_EQ(s.callsWhileClosed, 0);
}

// ---- The window procedure's table, mode by mode ----

struct Input {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

const Input kMoves6[] = {{WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)}, {WM_MOUSEMOVE, 0, MAKELPARAM(2, 1)},
                         {WM_MOUSEMOVE, 0, MAKELPARAM(3, 1)}, {WM_MOUSEMOVE, 0, MAKELPARAM(4, 1)},
                         {WM_MOUSEMOVE, 0, MAKELPARAM(5, 1)}, {WM_MOUSEMOVE, 0, MAKELPARAM(6, 1)}};

struct RuleCase {
    const char* what;
    RunMode mode;
    std::vector<Input> inputs;
    bool ends;
};

std::vector<RuleCase> RuleCases() {
    const std::vector<Input> sixMoves(std::begin(kMoves6), std::end(kMoves6));
    std::vector<RuleCase> cases;
    // Every key and button as the platform sends it: ends a full-screen run only.
    const struct {
        const char* what;
        Input input;
    } keysAndButtons[] = {
        {"key", {WM_KEYDOWN, VK_SPACE, 0}},
        {"Alt", {WM_SYSKEYDOWN, VK_MENU, 0x20000000}}, // the context bit: Alt is down
        {"F10", {WM_SYSKEYDOWN, VK_F10, 0}},
        {"left button", {WM_LBUTTONDOWN, 0, 0}},
        {"right button", {WM_RBUTTONDOWN, 0, 0}},
        {"middle button", {WM_MBUTTONDOWN, 0, 0}},
        {"side button", {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), 0}},
        {"second side button", {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), 0}},
        {"wheel", {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0}},
        {"tilted wheel", {WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0}},
    };
    for (RunMode mode : {rmTestWindow, rmPreview, rmFullScreen}) {
        for (const auto& k : keysAndButtons) {
            cases.push_back({k.what, mode, {k.input}, mode == rmFullScreen});
        }
    }
    for (RunMode mode : {rmTestWindow, rmPreview}) {
        const bool test = mode == rmTestWindow;
        cases.push_back({"six mouse moves", mode, sixMoves, false});
        cases.push_back({"activation lost", mode, {{WM_ACTIVATEAPP, FALSE, 0}}, false});
        cases.push_back({"power suspend", mode, {{WM_POWERBROADCAST, PBT_APMSUSPEND, 0}}, test});
        cases.push_back(
            {"other power event", mode, {{WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0}}, false});
        cases.push_back({"close message destroys the window", mode, {{WM_CLOSE, 0, 0}}, true});
        // Default handling of the close command sends WM_CLOSE.
        cases.push_back({"system close command", mode, {{WM_SYSCOMMAND, SC_CLOSE, 0}}, true});
    }
    const RunMode full = rmFullScreen;
    cases.push_back({"activation lost", full, {{WM_ACTIVATEAPP, FALSE, 0}}, true});
    cases.push_back({"activation won", full, {{WM_ACTIVATEAPP, TRUE, 0}}, false});
    cases.push_back(
        {"power suspend, no password check", full, {{WM_POWERBROADCAST, PBT_APMSUSPEND, 0}}, true});
    cases.push_back({"key up", full, {{WM_KEYUP, VK_SPACE, 0}}, false});
    for (WPARAM command : {SC_NEXTWINDOW, SC_PREVWINDOW, SC_CLOSE, SC_SCREENSAVE}) {
        cases.push_back({"swallowed system command", full, {{WM_SYSCOMMAND, command, 0}}, false});
    }
    // Not the run's rule: a full-screen window destroyed from outside ends the run cleanly.
    cases.push_back({"close message from outside", full, {{WM_CLOSE, 0, 0}}, true});
    cases.push_back({"sixth counted mouse move", full, sixMoves, true});
    std::vector<Input> fiveThenRepeats(sixMoves.begin(), sixMoves.begin() + 5);
    for (int i = 0; i < 20; ++i) {
        fiveThenRepeats.push_back(sixMoves[4]); // same position: never counts
    }
    cases.push_back({"five moves then the same position again", full, fiveThenRepeats, false});
    cases.push_back({"first move at the far corner counts",
                     full,
                     {{WM_MOUSEMOVE, 0, MAKELPARAM(65535, 65535)},
                      {WM_MOUSEMOVE, 0, MAKELPARAM(65535, 65535)},
                      {WM_MOUSEMOVE, 0, MAKELPARAM(0, 0)},
                      {WM_MOUSEMOVE, 0, MAKELPARAM(0, 1)},
                      {WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)},
                      {WM_MOUSEMOVE, 0, MAKELPARAM(1, 0)},
                      {WM_MOUSEMOVE, 0, MAKELPARAM(0, 0)}},
                     true});
    return cases;
}

TEST_F(ScrSaverTest, InputRulesByMode) {
    // A run that goes on serves the next case of its mode (each window costs Wine seconds);
    // a run that ended is replaced.
    bool fresh = true;
    RunMode current = rmConfigure;
    for (const RuleCase& c : RuleCases()) {
        SCOPED_TRACE(std::string(c.what) + " in mode " + std::to_string(c.mode));
        if (fresh || c.mode != current) {
            TearDown();
            SetUp();
            Make(c.mode, c.mode == rmPreview ? MakeParent(160, 120) : nullptr);
            ASSERT_EQ(saver->Run(), 0);
            current = c.mode;
        } else {
            saver->mouseMoves = 0;
            lastMouseX = -1;
            lastMouseY = -1;
        }
        RecordingSaver& s = *saver;
        fresh = c.ends;
        HWND window = s.hWnd;
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            const bool last = i + 1 == c.inputs.size();
            const Input& in = c.inputs[i];
            const LRESULT result = Inject(s, in.message, in.wParam, in.lParam);
            if (in.message == WM_SYSCOMMAND && c.mode == rmFullScreen) {
                EXPECT_EQ(result, 0);
            }
            if (!last) {
                EXPECT_TRUE(s.running) << "ended early, at input " << i;
            }
        }
        EXPECT_EQ(s.running, !c.ends);
        EXPECT_EQ(s.calls, c.ends ? "IC" : "I");
        // The swallowed commands leave the full-screen window alone.
        if (c.mode == rmFullScreen && !c.ends) {
            EXPECT_TRUE(IsWindow(window));
        }
    }
}

TEST_F(ScrSaverTest, FiveMouseMovesNeverEndARunHoweverFarApart) {
    RecordingSaver& s = Make(rmFullScreen);
    ASSERT_EQ(s.Run(), 0);
    Script script;
    for (int i = 0; i < 5; ++i) {
        script.steps.push_back([&s, i] { Inject(s, WM_MOUSEMOVE, 0, Point(10 * i, 7)); });
        script.steps.resize(script.steps.size() + 3, [] {});
    }
    script.steps.push_back([&s] {
        EXPECT_TRUE(s.running);
        EXPECT_EQ(s.mouseMoves, 5);
        Inject(s, WM_MOUSEMOVE, 0, Point(99, 7)); // the sixth
    });
    RunLoop(s, script);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(script.ran, script.steps.size());
    EXPECT_EQ(s.calls.back(), 'C');
}

// The pointer's place on the screen decides what a move is: moving the window under a still
// pointer (a display change lays the run out anew) gives it other client coordinates, no move.
TEST_F(ScrSaverTest, MouseMovesCountByThePositionOnTheScreen) {
    RecordingSaver& s = Make(rmFullScreen);
    ASSERT_EQ(s.Run(), 0);
    Inject(s, WM_MOUSEMOVE, 0, Point(100, 100));
    EXPECT_EQ(s.mouseMoves, 1);
    RECT window{};
    GetWindowRect(s.hWnd, &window);
    ASSERT_TRUE(SetWindowPos(s.hWnd, nullptr, window.left - 50, window.top - 30, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    Inject(s, WM_MOUSEMOVE, 0, Point(150, 130)); // the same place on the screen
    EXPECT_EQ(s.mouseMoves, 1);
    Inject(s, WM_MOUSEMOVE, 0, Point(100, 100)); // the same client point, another screen point
    EXPECT_EQ(s.mouseMoves, 2);
}

TEST_F(ScrSaverTest, CursorHiddenOnlyInFullScreen) {
    const struct {
        const char* what;
        RunMode mode;
        bool inPasswordDialog;
        bool hidden; // otherwise the default handling, which leaves the pointer alone
    } cases[] = {
        {"full screen", rmFullScreen, false, true},
        {"full screen, password dialog up", rmFullScreen, true, false},
        {"test window", rmTestWindow, false, false},
        {"preview", rmPreview, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        RecordingSaver& s = Make(c.mode, c.mode == rmPreview ? MakeParent(160, 120) : nullptr);
        ASSERT_EQ(s.Run(), 0);
        s.inPasswordDialog = c.inPasswordDialog;
        const CursorOutcome outcome = SetCursorOverClient(s);
        s.inPasswordDialog = false;
        EXPECT_EQ(outcome.hidden, c.hidden);
        EXPECT_EQ(outcome.result, c.hidden ? TRUE : outcome.defaultResult);
    }
}

// ---- Painting ----

COLORREF PixelAfterPaint(RecordingSaver& s) {
    RECT client;
    GetClientRect(s.hWnd, &client);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(s.hDC, &client, white);
    GdiFlush();
    InvalidateRect(s.hWnd, nullptr, FALSE); // no erase: only WM_PAINT itself may paint
    UpdateWindow(s.hWnd);
    GdiFlush();
    EXPECT_FALSE(GetUpdateRect(s.hWnd, nullptr, FALSE)); // validated
    return GetPixel(s.hDC, client.right / 2, client.bottom / 2) & 0xFFFFFF;
}

TEST_F(ScrSaverTest, PreviewPaintsBlackOtherModesOnlyValidate) {
    RecordingSaver& preview = Make(rmPreview, MakeParent(160, 120));
    ASSERT_EQ(preview.Run(), 0);
    EXPECT_EQ(PixelAfterPaint(preview), RGB(0, 0, 0));
    TearDown();
    SetUp();
    RecordingSaver& test = Make(rmTestWindow);
    ASSERT_EQ(test.Run(), 0);
    EXPECT_EQ(PixelAfterPaint(test), RGB(255, 255, 255));
}

// ---- How each mode's run ends, through the real loop ----

TEST_F(ScrSaverTest, PreviewEndsWhenItsParentDestroysIt) {
    RecordingSaver& s = Make(rmPreview, MakeParent(160, 120));
    ASSERT_EQ(s.Run(), 0);
    Script script;
    script.steps.push_back([&s] {
        Inject(s, WM_KEYDOWN, VK_ESCAPE, 0);
        Inject(s, WM_ACTIVATEAPP, FALSE, 0);
        EXPECT_TRUE(s.running);
    });
    script.steps.push_back([this] {
        DestroyWindow(parent);
        parent = nullptr;
    });
    RunLoop(s, script);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(script.ran, 2u);
    EXPECT_EQ(s.calls.back(), 'C');
    EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), 'C'), 1);
}

TEST_F(ScrSaverTest, TestWindowClosedByTheUserEndsTheLoop) {
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    Script script;
    script.steps.push_back([&s] { PostMessageA(s.hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
    RunLoop(s, script);
    EXPECT_FALSE(script.timedOut);
    EXPECT_FALSE(IsWindow(s.hWnd));
    EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), 'C'), 1);
}

TEST_F(ScrSaverTest, CloseRunsOnceEvenWhenItDestroysTheWindowItself) {
    // On the Windows 95/98/Me family Close destroys the window, whose WM_DESTROY asks for Close
    // again in a test window: the scene must be cleaned up once.
    RecordingSaver& s = Make(rmTestWindow);
    ASSERT_EQ(s.Run(), 0);
    s.isWin9x = true;
    s.Close();
    EXPECT_FALSE(IsWindow(s.hWnd));
    EXPECT_EQ(s.calls, "IC");
}

// ---- RunSaverOf: the object's life and what comes after it ----

TEST_F(ScrSaverTest, MessagesAfterTheSaverIsGoneGetTheDefaultHandling) {
    Script script;
    script.steps.push_back([] {
        RecordingSaver& s = *RecordingSaver::latest;
        EXPECT_EQ(theSaver, &s);
        Inject(s, WM_KEYDOWN, VK_SPACE, 0);
    });
    // RunSaverOf runs its own loop; the script's timer is set before it starts.
    RunWithScript(
        [] { RunSaverOf<RecordingSaver>(GetModuleHandleA(nullptr), nullptr, rmFullScreen); },
        script);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(theSaver, nullptr);
    // On the NT family the full-screen window outlives the object until the process ends.
    HWND window = FindWindowA(SAVER_WINDOW_CLASS, nullptr);
    ASSERT_NE(window, nullptr);
    SendMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(window, WM_MOUSEMOVE, 0, Point(300, 300));
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(ScrSaverTest, RunSaverOfAPreviewWithoutParentEndsAtOnce) {
    RunSaverOf<RecordingSaver>(GetModuleHandleA(nullptr), nullptr, rmPreview);
    EXPECT_EQ(theSaver, nullptr);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST(WindowFromCommandLine, SignExtendsLikeLongToHandle) {
    EXPECT_EQ(WindowFromCommandLine(0), nullptr);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(WindowFromCommandLine(5678)), 5678);
    EXPECT_EQ(WindowFromCommandLine(0xFFFFFFFFu), reinterpret_cast<HWND>(LONG_PTR{-1}));
    EXPECT_EQ(WindowFromCommandLine(0x80000000u),
              reinterpret_cast<HWND>(static_cast<LONG_PTR>(INT32_MIN)));
}

} // namespace
