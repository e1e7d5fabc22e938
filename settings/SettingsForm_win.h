// TForm1: the settings dialog of the configuring mode. A plain Win32 window with common controls,
// laid out from a table of controls in SettingsForm_win.cpp (the form description, shared with
// the dialog's other files through FormDescription_win.h). It reads the
// settings record once when it is created and writes the whole record when OK is pressed (a record
// that cannot be saved is reported and the dialog stays open); Cancel and the close box write
// nothing. It is not a modal dialog of the platform: the message loop of the configuring mode
// (RunConfiguration_win.h) hands keys to IsFormMessage first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "settings/DisplayModeList.h"
#include "settings/SettingsReaders.h"

inline constexpr const char* FORM1_CAPTION = "Zephirol - Settings";
inline constexpr int FORM1_CLIENT_WIDTH = 401;
inline constexpr int FORM1_CLIENT_HEIGHT = 395;
// The dialog's error boxes: the title, and the texts of the two errors it reports.
inline constexpr const char* ERROR_BOX_TITLE = "Error";
inline constexpr const char* INVALID_RESOLUTION_MESSAGE =
    "101 - Invalid screen resolution. Contact the developer of the screen saver.";
inline constexpr const char* SAVE_FAILED_MESSAGE = "The settings could not be saved.";
inline constexpr const char* NO_MODE_SELECTED_TEXT = "Select screen resolution";

// The dialog's message boxes and its only shell call go through these, so a test can watch
// them without a modal box waiting for a user or a browser starting. Defaults: MessageBoxA and
// ShellExecuteA.
using MessageBoxFunc = int(WINAPI*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
using ShellExecuteFunc = HINSTANCE(WINAPI*)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                            LPCSTR directory, INT show);
extern MessageBoxFunc dialogMessageBox;
extern ShellExecuteFunc dialogShellExecute;

// Where the dialog learns the display's modes. Defaults ask the platform: EnumDisplaySettingsA for
// mode n with a CDS_TEST change to it, and ENUM_CURRENT_SETTINGS. A test may give a display of its
// own (a virtual display may report every mode at 0 hertz, so it offers none).
extern DriverModeReader dialogReadDriverMode;
extern CurrentModeReader dialogReadCurrentMode;

// The DPI of the monitor a window lies on (GetDpiForWindow, Windows 10 1607 and later, loaded by
// name from user32); 0 where the system does not say. A test may give a monitor of its own scale.
using WindowDpiFunc = int (*)(HWND window);
extern WindowDpiFunc dialogWindowDpi;
int PlatformWindowDpi(HWND window);

struct ControlDescription;

class TForm1 {
public:
    // Makes the (hidden) window and its controls, then runs FormCreate. owner: the window that
    // owns the form (the window from the command line, or the application window); nullptr for
    // none.
    explicit TForm1(HWND owner);
    // Destroys the window if it still exists (FormDestroy runs then).
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Show();
    // Closes the form: the owner is enabled, then the window is destroyed and FormDestroy runs.
    void Close();
    // For the message loop: Tab and Shift+Tab in the form's tab order, then the keyboard rules of
    // dialogs (Enter presses the default button, Esc presses Cancel). True when the message was
    // used and must not be dispatched.
    bool IsFormMessage(MSG& msg);

    // Event handlers; sender is the control (or the form) that raised the event.
    void FormCreate(HWND sender);
    void FormDestroy(HWND sender);
    void Button1Click(HWND sender);
    void Button2Click(HWND sender);
    void tbNumOfBallsChange(HWND sender);
    void tbSpeedChange(HWND sender);
    void btWebsiteClick(HWND sender);
    void Label5Click(HWND sender);
    void Label6Click(HWND sender);
    void Label6MouseEnter(HWND sender);
    void Label6MouseLeave(HWND sender);

    HWND Handle = nullptr;
    // Posts WM_QUIT when the window is gone (the application's main form).
    bool isMainForm = false;

    // Controls, in the order of the form description.
    HWND btWebsite = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;
    HWND GroupBox1 = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND lbNumOfBalls = nullptr;
    HWND Label7 = nullptr;
    HWND tbNumOfBalls = nullptr;
    HWND cbRandom = nullptr;
    HWND GroupBox2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND lbSpeed = nullptr;
    HWND tbSpeed = nullptr;
    HWND GroupBox3 = nullptr;
    HWND cbModes = nullptr;
    HWND cbSpan = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Button4 = nullptr;
    HWND Label9 = nullptr;

    // One entry per item of cbModes, in the same order.
    std::vector<ADisplayMode> displayModes;
    // The window disabled while the dialog is open; nullptr for none.
    HWND parentWindow = nullptr;
    // The dialog's own copy of the settings key path.
    std::string registryKey = SETTINGS_KEY;

private:
    // Window and controls from the form description (FormControls_win.cpp).
    void CreateFormWindow(HWND owner);
    void MakeFonts();
    void DeleteFonts();
    HFONT FontOf(const ControlDescription& row) const;
    void CreateControls();
    void PrepareControl(const ControlDescription& row, HWND control);
    void LayOutControl(const ControlDescription& row);
    void FitComboBox(const ControlDescription& row, HWND control);
    void SetCaption(HWND control, const std::string& text);
    void FitLabelToCaption(HWND control);
    void Rescale(int newDpi, const RECT& suggested);

    // Messages to events, keyboard and focus (FormEvents_win.cpp).
    static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ContainerSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR form);
    static LRESULT CALLBACK HoverSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR form);
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(WPARAM wParam, HWND control);
    LRESULT ControlColours(HDC dc, HWND control);
    void RememberFocus();
    void GiveFocusBack();
    std::vector<HWND> TabSequence() const;
    void MoveFocusByTab(bool backwards);

    void OpenWebSite();

    // Screen dots per inch: the form is described at 96 and drawn at this, so that it keeps its
    // size on a scaled screen (the program declares itself DPI-aware per monitor: WM_DPICHANGED
    // brings the DPI of the screen the form moves to).
    int dpi = 96;
    int Scaled(int pixels) const { return MulDiv(pixels, dpi, 96); }
    HFONT formFont = nullptr;       // MS Sans Serif, height -11
    HFONT panelFont = nullptr;      // the link panel's: height -19, bold
    HFONT panelHoverFont = nullptr; // the same, underlined (Label6 under the pointer)
    HWND focusedControl = nullptr;  // given back the focus when the form is activated again
    bool label6Hovered = false;
};
