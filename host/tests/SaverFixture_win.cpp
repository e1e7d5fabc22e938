/*
 * Test scaffolding for the saver host. RecordingSaver logs each scene call with the tick it came
 * at. It passes pointer, key, activation, power, session and display messages to the host's own
 * handling only while a test is injecting them, and it loads PASSWORD.CPL from the test program's
 * folder. RunWithScript drives steps from a thread timer inside whatever message loop runs.
 * SaverTest clears the settings key and the queue around each test, then checks that the display
 * mode and the screen-saver state are as they were.
 */
#include "host/tests/SaverFixture_win.h"

RecordingSaver* RecordingSaver::latest = nullptr;

HMODULE LoadWithPasswordStandIn(const char* fileName) {
    if (lstrcmpiA(fileName, "PASSWORD.CPL") != 0) {
        return LoadSystemLibrary(fileName);
    }
    // Takes the running program's full path; erasing after the last backslash keeps the folder
    // with its trailing separator, so "dir\tests.exe" becomes "dir\" and then "dir\PASSWORD.CPL".
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string standIn(path, length);
    standIn.erase(standIn.find_last_of('\\') + 1);
    return LoadLibraryA((standIn + fileName).c_str());
}

RecordingSaver::RecordingSaver(HINSTANCE instance, HWND parent, RunMode runMode)
    : AScrSaver(instance, parent, runMode) {
    latest = this;
    loadLibrary = LoadWithPasswordStandIn;
}

int RecordingSaver::Initialize() {
    calls += 'I';
    ticks.push_back(clock.tickCount());
    return 0;
}

int RecordingSaver::Update() {
    calls += 'U';
    ticks.push_back(clock.tickCount());
    // running turns false once Close has begun, so any count here is a frame made after Close.
    callsWhileClosed += running ? 0 : 1;
    if (firstUpdate == 0) {
        firstUpdate = ticks.back();
    }
    return 0;
}

int RecordingSaver::Draw() {
    calls += 'D';
    ticks.push_back(clock.tickCount());
    callsWhileClosed += running ? 0 : 1;
    if (firstDraw == 0) {
        firstDraw = ticks.back();
    }
    return 0;
}

int RecordingSaver::Cleanup() {
    calls += 'C';
    ticks.push_back(clock.tickCount());
    if (duringCleanup) {
        duringCleanup();
    }
    return 0;
}

LRESULT RecordingSaver::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_ACTIVATEAPP:
    case WM_POWERBROADCAST:
    case WM_WTSSESSION_CHANGE:
    case WM_DISPLAYCHANGE:
        // Without the flag, these messages go straight to the default handling and never reach
        // AScrSaver's rules, so another program moving the pointer or taking activation cannot end
        // a test's run.
        if (!injecting) {
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        break;
    default:
        break;
    }
    return AScrSaver::WindowProc(hwnd, message, wParam, lParam);
}

LRESULT Inject(RecordingSaver& saver, UINT message, WPARAM wParam, LPARAM lParam) {
    saver.injecting = true;
    // SendMessageA is synchronous, so the flag covers exactly the handling of this one message.
    LRESULT result = SendMessageA(saver.hWnd, message, wParam, lParam);
    saver.injecting = false;
    return result;
}

LPARAM Point(int x, int y) {
    return MAKELPARAM(x, y);
}

CursorOutcome SetCursorOverClient(RecordingSaver& saver) {
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const WPARAM over = reinterpret_cast<WPARAM>(saver.hWnd);
    const LPARAM hit = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    CursorOutcome outcome;
    // The arrow is set first, so a null cursor afterwards can only mean the saver's handling hid
    // it.
    SetCursor(arrow);
    outcome.result = Inject(saver, WM_SETCURSOR, over, hit);
    outcome.hidden = GetCursor() == nullptr;
    // The same message goes through DefWindowProcA, giving the result to compare against; the
    // arrow is then put back so later cases start with a visible pointer.
    outcome.defaultResult = DefWindowProcA(saver.hWnd, WM_SETCURSOR, over, hit);
    SetCursor(arrow);
    return outcome;
}

namespace {

Script* activeScript = nullptr;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
    // activeScript is set only between RunWithScript's start and end, and the timer exists only
    // for that span.
    Script& script = *activeScript;
    if (script.ran < script.steps.size()) {
        // The index moves on before the step runs, so each step starts once.
        std::function<void()> step = script.steps[script.ran++];
        step();
        return;
    }
    // Measured from RunWithScript's start; posting WM_QUIT ends the loop, so a run that never
    // closes fails the test instead of hanging it.
    if (GetTickCount() - script.start > 3000) {
        script.timedOut = true;
        PostQuitMessage(0);
    }
}

} // namespace

void RunWithScript(const std::function<void()>& run, Script& script) {
    activeScript = &script;
    script.start = GetTickCount();
    // With no window, this is a thread timer, so its callback fires in whichever loop run() pumps:
    // MessageLoop or RunSaverOf's own.
    UINT_PTR timer = SetTimer(nullptr, 0, 15, StepTimer);
    run();
    KillTimer(nullptr, timer);
    activeScript = nullptr;
}

void RunLoop(AScrSaver& saver, Script& script) {
    RunWithScript([&saver] { saver.MessageLoop(); }, script);
}

void DrainMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT left over is removed but not dispatched, so it cannot end the next test's
        // loop.
        if (message.message != WM_QUIT) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

bool ScreenSaverRunningState() {
    BOOL on = FALSE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &on, 0);
    return on != FALSE;
}

DEVMODEA CurrentMode() {
    DEVMODEA mode{};
    // dmSize has to be filled in before EnumDisplaySettingsA is called.
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

void SaverTest::SetUp() {
    lastMouseX = -1;
    lastMouseY = -1;
    DeleteSettingsKey();
    modeBefore = CurrentMode();
    DrainMessages();
}

void SaverTest::TearDown() {
    if (saver) {
        // Close is called only for a run that is still on and has a window; it calls Cleanup and
        // puts the display back.
        if (saver->running && saver->hWnd != nullptr) {
            saver->Close();
        }
        HWND window = saver->hWnd;
        theSaver = nullptr; // from here the window gets the default handling only
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        saver.reset();
    }
    if (parent != nullptr) {
        DestroyWindow(parent);
        parent = nullptr;
    }
    UnregisterClassA(SAVER_WINDOW_CLASS, GetModuleHandleA(nullptr));
    DrainMessages();
    DeleteSettingsKey();
    // No test may leave the display in another mode or the screen-saver state on.
    DEVMODEA after = CurrentMode();
    EXPECT_EQ(after.dmPelsWidth, modeBefore.dmPelsWidth);
    EXPECT_EQ(after.dmPelsHeight, modeBefore.dmPelsHeight);
    EXPECT_EQ(after.dmBitsPerPel, modeBefore.dmBitsPerPel);
    EXPECT_FALSE(ScreenSaverRunningState());
    // The state is switched off after the check, so one failing test does not also fail every
    // later one.
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
}

RecordingSaver& SaverTest::Make(RunMode mode, HWND parentWindow) {
    saver = std::make_unique<RecordingSaver>(GetModuleHandleA(nullptr), parentWindow, mode);
    theSaver = saver.get();
    return *saver;
}

HWND SaverTest::MakeParent(int clientWidth, int clientHeight) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ZephirolTestParent";
    RegisterClassA(&windowClass);
    RECT rect{0, 0, clientWidth, clientHeight};
    // AdjustWindowRect grows the rectangle by the frame and caption, so the client area comes out
    // at exactly the requested size, e.g. 152 by 112.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    parent = CreateWindowExA(0, "ZephirolTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             100, 100, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    return parent;
}
