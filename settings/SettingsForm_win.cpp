// TForm1's form description (the table of its controls and their handlers, and the tab order),
// its construction and its event handlers. The controls are made from the table by
// FormControls_win.cpp; their messages reach the handlers through FormEvents_win.cpp.
#include "settings/SettingsForm_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "resources/Version.h"
#include "settings/DisplayModeList_win.h"
#include "settings/FormDescription_win.h"
#include "settings/ProductWebSite.h"
#include "settings/RunConfiguration_win.h"
#include "settings/SettingsStore_win.h"

MessageBoxFunc dialogMessageBox = MessageBoxA;
ShellExecuteFunc dialogShellExecute = ShellExecuteA;
DriverModeReader dialogReadDriverMode = ReadDriverMode;
CurrentModeReader dialogReadCurrentMode = ReadCurrentMode;
WindowDpiFunc dialogWindowDpi = PlatformWindowDpi;

namespace {
constexpr DWORD TRACK = TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP;
using F = TForm1;
} // namespace

// The form description, in creation order: a later control lies above an earlier one
// (cbRandom above GroupBox1's top edge). Handlers: {OnClick, OnChange, OnMouseEnter,
// OnMouseLeave}; the last two numbers are a track bar's range.
// clang-format off
const ControlDescription FORM1[] = {
//   control          kind        parent          left  top width      height     caption               font         style                                   flags
    {&F::btWebsite,    ckPanel,    nullptr,         16,   8, 369,       49,        "",                   fkPanel,     0,                                      cfNone,
     {&F::btWebsiteClick}},
    {&F::Label5,       ckLabel,    &F::btWebsite,    8,   7, 353,       13,        "Visit our website",  fkLinkSmall, SS_CENTER | SS_NOTIFY,                  cfNone,
     {&F::Label5Click}},
    {&F::Label6,       ckLabel,    &F::btWebsite,    8,  20, 353,       24,        "",                   fkPanel,     SS_CENTER | SS_NOTIFY,                  cfNone,
     {&F::Label6Click, nullptr, &F::Label6MouseEnter, &F::Label6MouseLeave}},
    {&F::GroupBox1,    ckGroupBox, nullptr,         16,  80, 273,       81,        " Number of balls: ", fkForm,      0,                                      cfNone, {}},
    {&F::Label1,       ckLabel,    &F::GroupBox1,   16,  24, AUTO_SIZE, AUTO_SIZE, "0",                  fkForm,      0,                                      cfNone, {}},
    {&F::Label2,       ckLabel,    &F::GroupBox1,  245,  24, AUTO_SIZE, AUTO_SIZE, "50",                 fkForm,      0,                                      cfNone, {}},
    {&F::lbNumOfBalls, ckLabel,    &F::GroupBox1,  128,  24, AUTO_SIZE, AUTO_SIZE, "",                   fkForm,      0,                                      cfNone, {}},
    // Thirteen blanks on the top edge: they break the frame line where cbRandom sits.
    {&F::Label7,       ckLabel,    &F::GroupBox1,  179,  -2, 39,        13,        "             ",      fkForm,      0,                                      cfNone, {}},
    {&F::tbNumOfBalls, ckTrackBar, &F::GroupBox1,    8,  40, 257,       33,        "",                   fkForm,      TRACK,                                  cfNone,
     {nullptr, &F::tbNumOfBallsChange}, MIN_DIALOG_NUMBER, MAX_NUMBER},
    {&F::cbRandom,     ckCheckBox, nullptr,        200,  78, 65,        17,        "Random",             fkForm,      BS_AUTOCHECKBOX | WS_TABSTOP,           cfNone, {}},
    {&F::GroupBox2,    ckGroupBox, nullptr,         16, 176, 273,       81,        " Relative Speed: ",  fkForm,      0,                                      cfNone, {}},
    {&F::Label3,       ckLabel,    &F::GroupBox2,   16,  24, AUTO_SIZE, AUTO_SIZE, "Min",                fkForm,      0,                                      cfNone, {}},
    {&F::Label4,       ckLabel,    &F::GroupBox2,  238,  24, AUTO_SIZE, AUTO_SIZE, "Max",                fkForm,      0,                                      cfNone, {}},
    {&F::lbSpeed,      ckLabel,    &F::GroupBox2,  127,  24, AUTO_SIZE, AUTO_SIZE, "",                   fkForm,      0,                                      cfNone, {}},
    {&F::tbSpeed,      ckTrackBar, &F::GroupBox2,    8,  40, 257,       33,        "",                   fkForm,      TRACK,                                  cfNone,
     {nullptr, &F::tbSpeedChange}, MIN_SPEED, MAX_SPEED},
    {&F::GroupBox3,    ckGroupBox, nullptr,         16, 272, 273,       89,        " Display mode: ",    fkForm,      0,                                      cfNone, {}},
    {&F::cbModes,      ckComboBox, &F::GroupBox3,   16,  32, 241,       21,        "",                   fkForm,      CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, cfNone, {}},
    {&F::cbSpan,       ckCheckBox, &F::GroupBox3,   16,  62, 241,       17,        "One scene across all monitors", fkForm, BS_AUTOCHECKBOX | WS_TABSTOP, cfNone, {}},
    {&F::Button1,      ckButton,   nullptr,        312, 128, 75,        25,        "OK",                 fkForm,      BS_DEFPUSHBUTTON | WS_TABSTOP,          cfDefaultButton,
     {&F::Button1Click}},
    {&F::Button2,      ckButton,   nullptr,        312, 160, 75,        25,        "Cancel",             fkForm,      BS_PUSHBUTTON | WS_TABSTOP,             cfCancelButton,
     {&F::Button2Click}},
    {&F::Button4,      ckButton,   nullptr,        312, 200, 75,        25,        "Balls...",           fkForm,      BS_PUSHBUTTON | WS_TABSTOP,             cfHidden, {}},
    {&F::Label9,       ckLabel,    nullptr,          8, 376, AUTO_SIZE, AUTO_SIZE, "Ver." ZEPHIROL_VERSION_STRING, fkForm,      0,                                      cfNone, {}},
};
// clang-format on

// Tab order of the form's direct children; inside a group box or the panel its controls follow
// in the order of the description.
HWND TForm1::*const TAB_ORDER[] = {
    &TForm1::GroupBox1, &TForm1::GroupBox2, &TForm1::Button1,   &TForm1::Button2,
    &TForm1::GroupBox3, &TForm1::Button4,   &TForm1::btWebsite, &TForm1::cbRandom,
};

TForm1::TForm1(HWND owner) {
    CreateFormWindow(owner);
    if (Handle == nullptr) {
        return;
    }
    SetCaption(Label6, WebAddressCaption(PRODUCT_WEB_ADDRESS));
    SendMessageA(cbRandom, BM_SETCHECK, BST_UNCHECKED, 0);
    FormCreate(Handle);
}

TForm1::~TForm1() {
    Close();
    DeleteFonts();
}

void TForm1::FormCreate(HWND) {
    parentWindow = Application.tag;
    if (parentWindow != nullptr) {
        EnableWindow(parentWindow, FALSE);
    }

    displayModes = ListDisplayModes(dialogReadDriverMode);
    std::vector<std::string> entries;
    for (const ADisplayMode& mode : displayModes) {
        entries.push_back(DisplayModeText(mode));
        SendMessageA(cbModes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries.back().c_str()));
    }

    const DialogSettings stored = LoadDialogSettings(registryKey);
    std::optional<ADisplayMode> storedMode;
    if (stored.allRead) {
        storedMode = stored.mode;
    }
    const int selected = PreselectDisplayMode(entries, storedMode, dialogReadCurrentMode);
    if (selected >= 0) {
        SendMessageA(cbModes, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }

    // The track bars hold the values to their own ranges.
    SendMessageA(tbNumOfBalls, TBM_SETPOS, TRUE, stored.number);
    SendMessageA(tbSpeed, TBM_SETPOS, TRUE, stored.speed);
    SendMessageA(cbRandom, BM_SETCHECK, stored.randomNumber ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(cbSpan, BM_SETCHECK, stored.span ? BST_CHECKED : BST_UNCHECKED, 0);
    // Setting a position raises no change of its own: show both positions now.
    tbNumOfBallsChange(tbNumOfBalls);
    tbSpeedChange(tbSpeed);
}

void TForm1::FormDestroy(HWND) {
    if (parentWindow != nullptr) {
        EnableWindow(parentWindow, TRUE); // already, unless someone else destroyed the form
        SetForegroundWindow(parentWindow);
    }
}

void TForm1::Button1Click(HWND) {
    // No entry to take (nothing selected, text typed, or an item without an entry): 0 for all
    // four display values, so full-screen runs keep the display mode that is current then.
    DialogSettings settings;
    const LRESULT index = SendMessageA(cbModes, CB_GETCURSEL, 0, 0);
    if (index != CB_ERR) {
        if (index >= 0 && static_cast<std::size_t>(index) < displayModes.size()) {
            settings.mode = displayModes[static_cast<std::size_t>(index)];
        } else {
            dialogMessageBox(Handle, INVALID_RESOLUTION_MESSAGE, ERROR_BOX_TITLE,
                             MB_OK | MB_ICONERROR);
        }
    }
    settings.speed = static_cast<int>(SendMessageA(tbSpeed, TBM_GETPOS, 0, 0));
    settings.number = static_cast<int>(SendMessageA(tbNumOfBalls, TBM_GETPOS, 0, 0));
    settings.randomNumber = SendMessageA(cbRandom, BM_GETCHECK, 0, 0) == BST_CHECKED;
    settings.span = SendMessageA(cbSpan, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (!StoreDialogSettings(settings, registryKey)) {
        // Closing now would report a failure as success: the user may try again or cancel.
        dialogMessageBox(Handle, SAVE_FAILED_MESSAGE, ERROR_BOX_TITLE, MB_OK | MB_ICONERROR);
        return;
    }
    Close();
}

void TForm1::Button2Click(HWND) {
    Close();
}

void TForm1::tbNumOfBallsChange(HWND) {
    SetCaption(lbNumOfBalls, std::to_string(SendMessageA(tbNumOfBalls, TBM_GETPOS, 0, 0)));
}

void TForm1::tbSpeedChange(HWND) {
    SetCaption(lbSpeed, std::to_string(SendMessageA(tbSpeed, TBM_GETPOS, 0, 0)));
}

void TForm1::OpenWebSite() {
    dialogShellExecute(nullptr, "open", PRODUCT_WEB_ADDRESS, nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1::btWebsiteClick(HWND) {
    OpenWebSite();
}

void TForm1::Label5Click(HWND) {
    OpenWebSite();
}

void TForm1::Label6Click(HWND) {
    OpenWebSite();
}

void TForm1::Label6MouseEnter(HWND) {
    SendMessageA(Label6, WM_SETFONT, reinterpret_cast<WPARAM>(panelHoverFont), TRUE);
}

void TForm1::Label6MouseLeave(HWND) {
    SendMessageA(Label6, WM_SETFONT, reinterpret_cast<WPARAM>(panelFont), TRUE);
}
