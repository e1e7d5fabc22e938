// AScrSaver: the host of a display-mode run (preview, full screen, test window). Owns the saver's
// window, its own device context and the back-buffer slot; runs start-up, the frame loop that
// calls Update and Draw at their intervals, the input rules that end a run, and the shutdown.
// A concrete saver derives from it and overrides the virtual operations.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/FrameTiming.h"
#include "host/PlatformFacts_win.h"
#include "host/MonitorLayout.h"
#include "host/PowerWatch_win.h"
#include "host/RunMode.h"
#include "host/SaverTitle.h"
#include "host/SessionWatch_win.h"
#include "host/SystemLibrary_win.h"
#include "settings/SettingsReaders.h"

// The platform's password check of the Windows 95/98/Me family ("VerifyScreenSavePwd").
typedef BOOL(WINAPI* VerifyPasswordFunc)(HWND owner);

class AScrSaver {
public:
    AScrSaver(HINSTANCE instance, HWND parent, RunMode runMode);
    // Not virtual: the object is destroyed through its concrete type.
    ~AScrSaver();
    AScrSaver(const AScrSaver&) = delete;
    AScrSaver& operator=(const AScrSaver&) = delete;

    // Virtual operations in slot order. Results of slots 0 to 3 are not read.
    virtual int Initialize() { return 0; }
    virtual int Update() { return 0; }
    virtual int Draw() { return 0; }
    virtual int Cleanup() { return 0; }
    virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int Run();          // 0: window made and the frame loop may start; 1: no window
    void MessageLoop(); // returns once WM_QUIT is taken
    int CreateSaverWindow();
    void RequestClose();
    void Close();
    void ChooseScreenSize();
    void ChangePassword();

    // The services that Run, RequestClose and Close call (display mode, screen-saver state,
    // password library). Public so that tests can drive each on its own.
    void SetScreenSaverRunning(bool on);
    void PreparePassword();     // loads "PASSWORD.CPL" when the user asked for a password
    void SwitchDisplayMode();   // saves the current mode in savedMode, sets the first acceptable
    void RestoreDisplayMode();  // puts savedMode back; nothing when it could not be read
    void FreePasswordLibrary(); // frees passwordLibrary; verifyPassword goes with it
    // Full screen, after the display-mode step: the monitors as they really are, in physical
    // pixels. The window covers them all; the primary's size becomes width x height.
    void TakeMonitorLayout();
    // The same during a run, after a display change: when the monitors are no longer what the
    // layout says, the layout is taken anew, the window moved over the new virtual screen (still
    // above every other window) and layoutChanges counted; else nothing. True when it changed.
    bool RetakeMonitorLayout();
    // The layout the monitors give now (PlanMonitorLayout, or the primary screen's metrics when
    // no monitor is listed).
    AMonitorLayout PlannedMonitorLayout() const;

    // Where the scenes lie in the window's client area: in full screen one per monitor, the
    // primary's first; in the other modes one of width x height at the corner.
    std::vector<ASceneArea> SceneAreas() const;

    DEVMODEA savedMode{};
    HINSTANCE hInstance;
    HWND hParent;
    HWND hWnd = nullptr;
    HDC hDC = nullptr;
    HBITMAP backBuffer = nullptr; // made by the scene's Initialize, deleted by the destructor
    int width = 0;                // wanted drawing width, pixels
    int height = 0;               // wanted drawing height, pixels
    int frequency = 0;            // wanted refresh rate, hertz (full screen)
    int bitsPerPixel = 0;         // wanted colour depth (full screen)
    double updateInterval = UPDATE_INTERVAL_MS; // milliseconds between two Update calls
    double drawInterval = DRAW_INTERVAL_MS;     // milliseconds between two Draw calls, on the mains
    bool isWin9x = false;
    bool inPasswordDialog = false;
    VerifyPasswordFunc verifyPassword = nullptr;
    HMODULE passwordLibrary = nullptr;
    bool running = true; // Update and Draw are called only while true
    int mouseMoves = 0;
    RunMode mode;
    std::string registryKey = SETTINGS_KEY;
    std::string title = SAVER_TITLE;

    // Beyond the fields above: the current mode was read into savedMode at the start, from the
    // display device savedDevice (empty when the platform did not name it); the run changed the
    // mode (Close restores only when both hold); the window is being destroyed by someone else
    // than Close.
    bool savedModeValid = false;
    std::string savedDevice;
    bool modeSwitched = false;
    bool windowDestroyed = false;

    // Full screen: the window's rectangle and the monitors' scenes (TakeMonitorLayout), and how
    // often a display change made it anew during the run.
    AMonitorLayout monitorLayout;
    int layoutChanges = 0;

    // Whether anybody can see the scene, and what the power supply asks: while nobody can
    // (display off, session locked or away) or battery saver is on, the loop calls neither Update
    // nor Draw and waits for messages only; on battery it draws fewer frames (APowerState). Both
    // watched from Run to Close.
    ASessionWatch sessionWatch;
    APowerWatch powerWatch;
    bool Paused() const { return sessionWatch.Paused() || powerWatch.state.Resting(); }
    bool SessionWatched() const { return sessionWatch.SessionWatched(); }

    // The platform as this run sees it: monitors, display modes and the loop's clock.
    ADisplayFacts display = PlatformDisplayFacts();
    ALoopClock clock = PlatformLoopClock();
    // The system's version (GetVersionExA): the Windows 95/98/Me family, and which display setting
    // the system sends.
    std::function<OSVERSIONINFOA()> systemVersion = PlatformSystemVersion;
    // Where the libraries loaded by name come from (the session notifications, the password
    // services): the system folder.
    ALibraryLoader loadLibrary = LoadSystemLibrary;

private:
    std::optional<DEVMODEA> CurrentDisplayMode() const;
    // `layout` becomes the run's; its primary's size becomes width x height.
    void UseMonitorLayout(const AMonitorLayout& layout);
    void CountMouseMove(LPARAM lParam);
    void UndoFullScreenPreparations();
};

// The class name of the saver's window.
inline constexpr const char* SAVER_WINDOW_CLASS = "BallsSaverWndClass";
// Every mode change sets exactly width, height, colour depth and refresh frequency.
inline constexpr DWORD DISPLAY_MODE_FIELDS =
    DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
static_assert(DISPLAY_MODE_FIELDS == 0x5C0000, "four-field mask of a mode change");

// The one saver object of the process; set by RunSaver before Run and back to null once the object
// is destroyed. While it is null, SaverWndProc gives every message the default handling.
extern AScrSaver* theSaver;
// Last mouse position seen by WindowProc; (-1, -1) at start.
extern int lastMouseX;
extern int lastMouseY;

LRESULT CALLBACK SaverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
