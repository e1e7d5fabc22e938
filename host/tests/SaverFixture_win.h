// Test fixture for AScrSaver under Wine: a saver that records the host's calls, input injection,
// a script of steps run from inside the real frame loop, and a fixture that leaves no window,
// no display-mode change and no screen-saver state behind.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ScrSaver_win.h"
#include "host/tests/FakeDisplay_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

// The saver's library loader with the tests' stand-in for the Windows 95/98/Me password library,
// PASSWORD.CPL beside the test program; every other library from the system folder.
HMODULE LoadWithPasswordStandIn(const char* fileName);

// Records Initialize ('I'), Update ('U'), Draw ('D') and Cleanup ('C') in order. Parallel test
// programs share the display: the pointer or the activation may change under a test's feet, so
// input reaches the host's rules only while the test injects it.
class RecordingSaver : public AScrSaver {
public:
    RecordingSaver(HINSTANCE instance, HWND parent, RunMode runMode);
    static RecordingSaver* latest; // the one made last (RunSaverOf makes its own)

    int Initialize() override;
    int Update() override;
    int Draw() override;
    int Cleanup() override;
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    std::string calls;
    std::vector<DWORD> ticks; // the saver's tick count at each entry of calls
    int callsWhileClosed = 0; // Update or Draw after Close began
    DWORD firstUpdate = 0;    // tick stamps, 0 until called
    DWORD firstDraw = 0;
    bool injecting = false;
    std::function<void()> duringCleanup; // runs inside Cleanup, that is while Close is under way
};

// Sends a message to the saver's window as the test's own input.
LRESULT Inject(RecordingSaver& saver, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LPARAM Point(int x, int y);

// What WM_SETCURSOR over the saver's client area did. The arrow is set first, so that a hidden
// pointer shows; `defaultResult` is what the default handling gives for the same message.
struct CursorOutcome {
    LRESULT result = 0;
    LRESULT defaultResult = 0;
    bool hidden = false;
};
CursorOutcome SetCursorOverClient(RecordingSaver& saver);

// Steps run one per timer tick (15 ms) inside the saver's MessageLoop.
struct Script {
    std::vector<std::function<void()>> steps;
    size_t ran = 0;
    bool timedOut = false; // the loop did not end within 3 s after the last step
    DWORD start = 0;
};
void RunLoop(AScrSaver& saver, Script& script);
// The same around any code that runs a loop of its own (RunSaverOf).
void RunWithScript(const std::function<void()>& run, Script& script);

// Takes everything out of the thread's queue, WM_QUIT included.
void DrainMessages();

bool ScreenSaverRunningState();
DEVMODEA CurrentMode();

class SaverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    RecordingSaver& Make(RunMode mode, HWND parent = nullptr);
    // A plain top-level window of the test's own, to be a preview's parent.
    HWND MakeParent(int clientWidth, int clientHeight);

    std::unique_ptr<RecordingSaver> saver;
    HWND parent = nullptr;
    DEVMODEA modeBefore{};
};
