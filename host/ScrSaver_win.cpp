#include "host/ScrSaver_win.h"

#include "host/FrameTiming.h"
#include "host/MouseMoves.h"

AScrSaver* theSaver = nullptr;
int lastMouseX = -1;
int lastMouseY = -1;

namespace {

constexpr DWORD PREVIEW_STYLE = WS_CHILD | WS_VISIBLE;
constexpr DWORD FULL_SCREEN_STYLE = WS_POPUP | WS_VISIBLE;
// Above every always-on-top window (a video in a corner, a clock, meeting controls), and so
// taken by the shell as a full-screen window on every monitor.
constexpr DWORD FULL_SCREEN_EX_STYLE = WS_EX_TOPMOST;
constexpr DWORD TEST_WINDOW_STYLE = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Top-left corner of the test window's client area on the screen.
constexpr int TEST_WINDOW_ORIGIN = 50;

} // namespace

ALoopClock PlatformLoopClock() {
    ALoopClock clock;
    clock.tickCount = [] { return GetTickCount(); };
    clock.wait = [](DWORD milliseconds) {
        MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    };
    return clock;
}

OSVERSIONINFOA PlatformSystemVersion() {
    OSVERSIONINFOA version{};
    static_assert(sizeof version == 148, "narrow version record");
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    return version;
}

AScrSaver::AScrSaver(HINSTANCE instance, HWND parent, RunMode runMode)
    : hInstance(instance), hParent(parent), mode(runMode) {}

AScrSaver::~AScrSaver() {
    if (backBuffer != nullptr) {
        DeleteObject(backBuffer);
    }
}

int AScrSaver::Run() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    if (mode == rmFullScreen) {
        SetScreenSaverRunning(true);
    }
    const OSVERSIONINFOA version = systemVersion();
    isWin9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    if (mode == rmFullScreen && isWin9x) {
        PreparePassword();
    }
    ChooseScreenSize();
    if (mode == rmFullScreen) {
        SwitchDisplayMode();
        TakeMonitorLayout();
    }
    if (CreateSaverWindow() != 0) {
        // Leave the machine as it was: a failed start must not keep the display mode, the
        // screen-saver state or the password library.
        UndoFullScreenPreparations();
        return 1;
    }
    sessionWatch.Start(hWnd, DisplayStatusKnown(version), loadLibrary);
    powerWatch.Start(hWnd);
    Initialize();
    return 0;
}

bool AScrSaver::RetakeMonitorLayout() {
    if (mode != rmFullScreen || hWnd == nullptr || !running) {
        return false;
    }
    const AMonitorLayout layout = PlannedMonitorLayout();
    if (layout.IsEmpty() || layout == monitorLayout) {
        return false; // the balls carry on
    }
    UseMonitorLayout(layout);
    ++layoutChanges;
    const AScreenRect& all = layout.window;
    SetWindowPos(hWnd, HWND_TOPMOST, all.left, all.top, all.Width(), all.Height(), SWP_NOACTIVATE);
    return true;
}

void AScrSaver::UndoFullScreenPreparations() {
    if (mode == rmFullScreen) {
        SetScreenSaverRunning(false);
        RestoreDisplayMode();
    }
    FreePasswordLibrary();
}

int AScrSaver::CreateSaverWindow() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = SaverWndProc;
    windowClass.hInstance = hInstance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = SAVER_WINDOW_CLASS;
    RegisterClassA(&windowClass); // an already registered class serves as well

    const char* caption = title.c_str();
    switch (mode) {
    case rmPreview: {
        RECT rect{};
        GetClientRect(hParent, &rect);
        AdjustWindowRect(&rect, PREVIEW_STYLE, FALSE);
        hWnd = CreateWindowExA(0, SAVER_WINDOW_CLASS, caption, PREVIEW_STYLE, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, hParent, nullptr,
                               hInstance, this);
        break;
    }
    case rmFullScreen: {
        // Every monitor, which is the wanted size at the corner while no layout was taken.
        const AScreenRect all =
            monitorLayout.IsEmpty() ? AScreenRect{0, 0, width, height} : monitorLayout.window;
        hWnd = CreateWindowExA(FULL_SCREEN_EX_STYLE, SAVER_WINDOW_CLASS, caption, FULL_SCREEN_STYLE,
                               all.left, all.top, all.Width(), all.Height(), nullptr, nullptr,
                               hInstance, this);
        break;
    }
    case rmTestWindow: {
        RECT rect{TEST_WINDOW_ORIGIN, TEST_WINDOW_ORIGIN, TEST_WINDOW_ORIGIN + width,
                  TEST_WINDOW_ORIGIN + height};
        AdjustWindowRect(&rect, TEST_WINDOW_STYLE, FALSE);
        hWnd = CreateWindowExA(0, SAVER_WINDOW_CLASS, caption, TEST_WINDOW_STYLE, rect.left,
                               rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                               nullptr, hInstance, this);
        break;
    }
    default:
        break;
    }
    if (hWnd == nullptr) {
        return 1;
    }
    hDC = GetDC(hWnd); // the class's own device context: valid until Close releases it
    return 0;
}

void AScrSaver::MessageLoop() {
    ATickPoint lastUpdate{clock.tickCount()};
    ATickPoint lastDraw{0}; // so the first Draw comes on the first pass with an empty queue
    MSG message;
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }
        // Closing, nobody can see the scene, or battery saver is on: nothing is drawn until a
        // message changes that.
        DWORD wait = INFINITE;
        if (running && !Paused()) {
            const DWORD now = clock.tickCount();
            if (powerWatch.state.SpacesFrames()) {
                // On battery: fewer frames, the world still stepped as often as on the mains.
                const double frameInterval = powerWatch.state.DrawInterval(drawInterval);
                const ASpacedCalls due =
                    SpacedCallsDue(now, lastUpdate, lastDraw, updateInterval, frameInterval);
                for (std::uint32_t i = 0; i < due.updates; ++i) {
                    Update();
                }
                if (due.draw) {
                    Draw();
                    continue; // messages that came meanwhile go first
                }
                wait = MillisecondsToSpacedDraw(now, lastDraw, frameInterval);
            } else {
                const DueCalls due =
                    CallsDue(now, lastUpdate.tick, lastDraw.tick, updateInterval, drawInterval);
                if (due.update) {
                    Update();
                    lastUpdate = {now};
                }
                if (due.draw) {
                    Draw();
                    lastDraw = {now};
                }
                if (due.update || due.draw) {
                    continue; // messages that came meanwhile go first
                }
                wait = MillisecondsToNextCall(now, lastUpdate.tick, lastDraw.tick, updateInterval,
                                              drawInterval);
            }
        }
        // Sleep until a message arrives or the next call is due, instead of polling: a saver
        // must not keep a processor core busy.
        clock.wait(wait);
    }
}

LRESULT AScrSaver::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool inputEnds = mode != rmTestWindow && mode != rmPreview;
    switch (message) {
    case WM_DESTROY:
        // Preview and test window end here. A full-screen window destroyed by anything but
        // Close (a close message from outside) ends the run too instead of leaving a windowless
        // loop; Close, once begun, ignores this call.
        if (hwnd == hWnd) {
            windowDestroyed = true;
            Close();
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        if (mode == rmPreview) {
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(paint.hdc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ACTIVATEAPP:
        if (!wParam && mode != rmTestWindow) {
            RequestClose();
        }
        break;
    case WM_SETCURSOR:
        if (mode == rmFullScreen && !inPasswordDialog) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    // Any key or button: Alt and F10 come as system keys, the wheels and the side buttons as
    // messages of their own.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (inputEnds) {
            RequestClose();
        }
        break;
    case WM_SYSCOMMAND:
        if (mode == rmFullScreen && (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW ||
                                     wParam == SC_CLOSE || wParam == SC_SCREENSAVE)) {
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (inputEnds) {
            CountMouseMove(lParam);
        }
        break;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMSUSPEND && verifyPassword == nullptr) {
            RequestClose();
        } else if (wParam == PBT_POWERSETTINGCHANGE) {
            const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
            const bool wasOff = sessionWatch.displayOff;
            sessionWatch.NoteDisplayState(setting);
            powerWatch.NoteSetting(setting);
            if (wasOff && !sessionWatch.displayOff) {
                // A monitor that slept may have left the bus, or come back as another.
                RetakeMonitorLayout();
            }
        }
        break;
    case WM_DISPLAYCHANGE:
        RetakeMonitorLayout();
        break;
    case WM_WTSSESSION_CHANGE:
        sessionWatch.NoteSessionChange(wParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void AScrSaver::CountMouseMove(LPARAM lParam) {
    // Where the pointer is on the screen: a window moved over new monitors puts a still pointer
    // at other client coordinates, and that is no move.
    POINT at{static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF)};
    ClientToScreen(hWnd, &at);
    const int x = at.x;
    const int y = at.y;
    if (::CountMouseMove(x, y, lastMouseX, lastMouseY, mouseMoves)) {
        RequestClose();
    }
}

void AScrSaver::RequestClose() {
    if (!running) {
        return; // already closing: input still queued must not ask for a password again
    }
    if (mode != rmTestWindow) {
        if (mode != rmFullScreen || inPasswordDialog) {
            return;
        }
        if (isWin9x && verifyPassword != nullptr) {
            inPasswordDialog = true;
            const BOOL verified = verifyPassword(hWnd);
            inPasswordDialog = false;
            if (!verified) {
                SetCursor(nullptr);
                mouseMoves = 0;
                return;
            }
        }
    }
    Close();
}

void AScrSaver::Close() {
    if (!running) {
        return; // runs once: on Windows 9x its own DestroyWindow comes back here as WM_DESTROY
    }
    running = false;
    if (mode == rmFullScreen) {
        SetScreenSaverRunning(false);
        RestoreDisplayMode();
    }
    sessionWatch.Stop(hWnd);
    powerWatch.Stop();
    Cleanup();
    if (hDC != nullptr) {
        ReleaseDC(hWnd, hDC);
        hDC = nullptr;
    }
    if (isWin9x && !windowDestroyed) {
        DestroyWindow(hWnd); // elsewhere the window goes with the process
    }
    UnregisterClassA(SAVER_WINDOW_CLASS, hInstance);
    FreePasswordLibrary();
    PostQuitMessage(0);
}

LRESULT CALLBACK SaverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (theSaver == nullptr) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return theSaver->WindowProc(hwnd, message, wParam, lParam);
}
