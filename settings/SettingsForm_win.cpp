#include "settings/SettingsForm_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "settings/ProductWebSite.h"
#include "settings/RunConfiguration_win.h"
#include "settings/SettingsStore_win.h"

MessageBoxFunc dialogMessageBox = MessageBoxA;
ShellExecuteFunc dialogShellExecute = ShellExecuteA;

namespace {
std::optional<ADriverMode> ReadDriverMode(std::uint32_t n);
std::optional<ADisplayMode> ReadCurrentMode();
} // namespace

DriverModeReader dialogReadDriverMode = ReadDriverMode;
CurrentModeReader dialogReadCurrentMode = ReadCurrentMode;

enum ControlKind { ckPanel, ckLabel, ckGroupBox, ckTrackBar, ckCheckBox, ckComboBox, ckButton };
enum FontKind {
    fkForm,      // the form's font
    fkPanel,     // the link panel's font, maroon
    fkLinkSmall, // the form's font in maroon
};
enum Flags : unsigned {
    NONE = 0,
    HIDDEN = 1,         // never shown
    DEFAULT_BUTTON = 2, // pressed by Enter
    CANCEL_BUTTON = 4,  // pressed by Esc
};

using Handler = void (TForm1::*)(HWND sender);
struct Events {
    Handler onClick = nullptr;
    Handler onChange = nullptr;
    Handler onMouseEnter = nullptr;
    Handler onMouseLeave = nullptr;
};

// One row of the form description. Positions are left, top in client pixels of the parent.
struct ControlDescription {
    HWND TForm1::*control;
    ControlKind kind;
    HWND TForm1::*parent; // nullptr: the form
    int left, top, width, height;
    const char* caption;
    FontKind font;
    DWORD style; // styles of the control's own class
    unsigned flags;
    Events events;
    int minimum = 0; // track bars: range
    int maximum = 0;
};

namespace {

constexpr const char* FORM_CLASS = "TForm1";
constexpr const char* PANEL_CLASS = "ZephirolPanel";
constexpr COLORREF MAROON = RGB(128, 0, 0);
constexpr int AUTO_SIZE = 0; // a label without a size takes the size of its caption
constexpr int FIRST_CONTROL_ID = 100;
constexpr int COMBO_DROP_DOWN_ITEMS = 8; // items shown by the opened list of cbModes

// The form description, in creation order: a later control lies above an earlier one
// (cbRandom above GroupBox1's top edge). Handlers: {OnClick, OnChange, OnMouseEnter,
// OnMouseLeave}; the last two numbers are a track bar's range.
using F = TForm1;
constexpr DWORD TRACK = TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP;
// clang-format off
const ControlDescription FORM1[] = {
//   control          kind        parent          left  top width      height     caption               font         style                                   flags
    {&F::btWebsite,    ckPanel,    nullptr,         16,   8, 369,       49,        "",                   fkPanel,     0,                                      NONE,
     {&F::btWebsiteClick}},
    {&F::Label5,       ckLabel,    &F::btWebsite,    8,   7, 353,       13,        "Visit our website",  fkLinkSmall, SS_CENTER | SS_NOTIFY,                  NONE,
     {&F::Label5Click}},
    {&F::Label6,       ckLabel,    &F::btWebsite,    8,  20, 353,       24,        "",                   fkPanel,     SS_CENTER | SS_NOTIFY,                  NONE,
     {&F::Label6Click, nullptr, &F::Label6MouseEnter, &F::Label6MouseLeave}},
    {&F::GroupBox1,    ckGroupBox, nullptr,         16,  80, 273,       81,        " Number of balls: ", fkForm,      0,                                      NONE, {}},
    {&F::Label1,       ckLabel,    &F::GroupBox1,   16,  24, AUTO_SIZE, AUTO_SIZE, "0",                  fkForm,      0,                                      NONE, {}},
    {&F::Label2,       ckLabel,    &F::GroupBox1,  245,  24, AUTO_SIZE, AUTO_SIZE, "50",                 fkForm,      0,                                      NONE, {}},
    {&F::lbNumOfBalls, ckLabel,    &F::GroupBox1,  128,  24, AUTO_SIZE, AUTO_SIZE, "",                   fkForm,      0,                                      NONE, {}},
    // Thirteen blanks on the top edge: they break the frame line where cbRandom sits.
    {&F::Label7,       ckLabel,    &F::GroupBox1,  179,  -2, 39,        13,        "             ",      fkForm,      0,                                      NONE, {}},
    {&F::tbNumOfBalls, ckTrackBar, &F::GroupBox1,    8,  40, 257,       33,        "",                   fkForm,      TRACK,                                  NONE,
     {nullptr, &F::tbNumOfBallsChange}, 0, 50},
    {&F::cbRandom,     ckCheckBox, nullptr,        200,  78, 65,        17,        "Random",             fkForm,      BS_AUTOCHECKBOX | WS_TABSTOP,           NONE, {}},
    {&F::GroupBox2,    ckGroupBox, nullptr,         16, 176, 273,       81,        " Relative Speed: ",  fkForm,      0,                                      NONE, {}},
    {&F::Label3,       ckLabel,    &F::GroupBox2,   16,  24, AUTO_SIZE, AUTO_SIZE, "Min",                fkForm,      0,                                      NONE, {}},
    {&F::Label4,       ckLabel,    &F::GroupBox2,  238,  24, AUTO_SIZE, AUTO_SIZE, "Max",                fkForm,      0,                                      NONE, {}},
    {&F::lbSpeed,      ckLabel,    &F::GroupBox2,  127,  24, AUTO_SIZE, AUTO_SIZE, "",                   fkForm,      0,                                      NONE, {}},
    {&F::tbSpeed,      ckTrackBar, &F::GroupBox2,    8,  40, 257,       33,        "",                   fkForm,      TRACK,                                  NONE,
     {nullptr, &F::tbSpeedChange}, 1, 20},
    {&F::GroupBox3,    ckGroupBox, nullptr,         16, 272, 273,       73,        " Display mode: ",    fkForm,      0,                                      NONE, {}},
    {&F::cbModes,      ckComboBox, &F::GroupBox3,   16,  32, 241,       21,        "",                   fkForm,      CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, NONE, {}},
    {&F::Button1,      ckButton,   nullptr,        312, 128, 75,        25,        "OK",                 fkForm,      BS_DEFPUSHBUTTON | WS_TABSTOP,          DEFAULT_BUTTON,
     {&F::Button1Click}},
    {&F::Button2,      ckButton,   nullptr,        312, 160, 75,        25,        "Cancel",             fkForm,      BS_PUSHBUTTON | WS_TABSTOP,             CANCEL_BUTTON,
     {&F::Button2Click}},
    {&F::Button4,      ckButton,   nullptr,        312, 200, 75,        25,        "Balls...",           fkForm,      BS_PUSHBUTTON | WS_TABSTOP,             HIDDEN, {}},
    {&F::Label9,       ckLabel,    nullptr,          8, 360, AUTO_SIZE, AUTO_SIZE, "Ver.1.0.1",          fkForm,      0,                                      NONE, {}},
};
// clang-format on

// Tab order of the form's direct children; inside a group box or the panel its controls follow
// in the order of the description.
HWND TForm1::*const TAB_ORDER[] = {
    &TForm1::GroupBox1, &TForm1::GroupBox2, &TForm1::Button1,   &TForm1::Button2,
    &TForm1::GroupBox3, &TForm1::Button4,   &TForm1::btWebsite, &TForm1::cbRandom,
};

const char* ClassOf(ControlKind kind) {
    switch (kind) {
    case ckPanel:
        return PANEL_CLASS;
    case ckLabel:
        return WC_STATICA;
    case ckTrackBar:
        return TRACKBAR_CLASSA;
    case ckComboBox:
        return WC_COMBOBOXA;
    case ckGroupBox:
    case ckCheckBox:
    case ckButton:
        return WC_BUTTONA;
    }
    return WC_STATICA;
}

int ControlId(const ControlDescription& row, int index) {
    if (row.flags & DEFAULT_BUTTON) {
        return IDOK;
    }
    if (row.flags & CANCEL_BUTTON) {
        return IDCANCEL;
    }
    return FIRST_CONTROL_ID + index;
}

DWORD StyleOf(const ControlDescription& row) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | row.style;
    if (!(row.flags & HIDDEN)) {
        style |= WS_VISIBLE;
    }
    if (row.kind == ckGroupBox) {
        style |= BS_GROUPBOX | WS_CLIPCHILDREN;
    }
    if (row.kind == ckPanel) {
        style |= WS_CLIPCHILDREN;
    }
    return style;
}

const ControlDescription* FindRow(const TForm1& form, HWND control) {
    if (control == nullptr) {
        return nullptr;
    }
    for (const ControlDescription& row : FORM1) {
        if (form.*row.control == control) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<ADriverMode> ReadDriverMode(std::uint32_t n) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, n, &mode)) {
        return std::nullopt;
    }
    // CDS_TEST only asks whether the mode could be set; the display stays as it is.
    const bool accepted = ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
    return ADriverMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel,
                       mode.dmDisplayFrequency, accepted};
}

std::optional<ADisplayMode> ReadCurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        return std::nullopt;
    }
    return ADisplayMode{static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                        static_cast<int>(mode.dmBitsPerPel),
                        static_cast<int>(mode.dmDisplayFrequency)};
}

HFONT MakeFont(int height, int weight, bool underline) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

void RegisterClasses(HINSTANCE instance, WNDPROC formProc, WNDPROC panelProc) {
    WNDCLASSEXA cls{};
    if (!GetClassInfoExA(instance, FORM_CLASS, &cls)) {
        cls = WNDCLASSEXA{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = formProc;
        cls.hInstance = instance;
        cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
        cls.hIcon = LoadIcon(instance, MAKEINTRESOURCE(1)); // the main icon, when linked in
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        cls.lpszClassName = FORM_CLASS;
        RegisterClassExA(&cls);
    }
    if (!GetClassInfoExA(instance, PANEL_CLASS, &cls)) {
        cls = WNDCLASSEXA{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = panelProc;
        cls.hInstance = instance;
        cls.hCursor = LoadCursor(nullptr, IDC_HAND);
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        cls.lpszClassName = PANEL_CLASS;
        RegisterClassExA(&cls);
    }
}

} // namespace

TForm1::TForm1(HWND owner) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterClasses(instance, FormProc, PanelProc);

    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi <= 0) {
        dpi = 96;
    }

    // Fixed single border with only the system menu; the client area has the form's size.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT frame{0, 0, Scaled(FORM1_CLIENT_WIDTH), Scaled(FORM1_CLIENT_HEIGHT)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the desktop (the primary screen).
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    MakeFonts();
    CreateWindowExA(0, FORM_CLASS, FORM1_CAPTION, style, left, top, width, height, owner, nullptr,
                    instance, this);
    if (Handle == nullptr) {
        return;
    }
    CreateControls();
    SetCaption(Label6, WebAddressCaption(PRODUCT_WEB_ADDRESS));
    SendMessageA(cbRandom, BM_SETCHECK, BST_UNCHECKED, 0);
    FormCreate(Handle);
}

TForm1::~TForm1() {
    if (Handle != nullptr) {
        DestroyWindow(Handle);
    }
    DeleteFonts();
}

void TForm1::MakeFonts() {
    formFont = MakeFont(Scaled(-11), FW_NORMAL, false);
    panelFont = MakeFont(Scaled(-19), FW_BOLD, false);
    panelHoverFont = MakeFont(Scaled(-19), FW_BOLD, true);
}

void TForm1::DeleteFonts() {
    DeleteObject(formFont);
    DeleteObject(panelFont);
    DeleteObject(panelHoverFont);
}

HFONT TForm1::FontOf(const ControlDescription& row) const {
    if (row.font != fkPanel) {
        return formFont; // fkLinkSmall is the form's font in maroon
    }
    return (row.control == &TForm1::Label6 && label6Hovered) ? panelHoverFont : panelFont;
}

void TForm1::CreateControls() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    int index = 0;
    for (const ControlDescription& row : FORM1) {
        HWND parent = row.parent ? this->*row.parent : Handle;
        HWND control =
            CreateWindowExA(0, ClassOf(row.kind), row.caption, StyleOf(row), 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row, index))),
                            instance, nullptr);
        this->*row.control = control;
        // Later rows lie above earlier ones, as in the form description.
        SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PrepareControl(row, control);
        LayOutControl(row);
        ++index;
    }
}

// What a control of the row's kind needs once, beyond its window.
void TForm1::PrepareControl(const ControlDescription& row, HWND control) {
    switch (row.kind) {
    case ckGroupBox:
        // Controls inside report to their parent: hand their notifications on to the form.
        SetWindowSubclass(control, ContainerSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
        break;
    case ckLabel:
        if (row.events.onMouseEnter || row.events.onMouseLeave) {
            SetWindowSubclass(control, HoverSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
        }
        break;
    case ckTrackBar:
        SendMessageA(control, TBM_SETRANGE, FALSE, MAKELPARAM(row.minimum, row.maximum));
        SendMessageA(control, TBM_SETTICFREQ, 1, 0);
        SendMessageA(control, TBM_SETPAGESIZE, 0, 2);
        break;
    case ckComboBox:
        SetWindowTextA(control, NO_MODE_SELECTED_TEXT);
        break;
    default:
        break;
    }
}

// Puts the control where its row says at the form's DPI, in its font; run again when the DPI
// changes.
void TForm1::LayOutControl(const ControlDescription& row) {
    HWND control = this->*row.control;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), FALSE);
    int height = Scaled(row.height);
    if (row.kind == ckComboBox) {
        // The height of a combo box includes its open list.
        height += Scaled(COMBO_DROP_DOWN_ITEMS * 13 + 2);
    }
    // AUTO_SIZE (0) stays 0 until the caption is measured.
    SetWindowPos(control, nullptr, Scaled(row.left), Scaled(row.top), Scaled(row.width), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (row.kind == ckComboBox) {
        FitComboBox(row, control);
    } else if (row.kind == ckLabel && row.width == AUTO_SIZE) {
        FitLabelToCaption(control);
    }
    InvalidateRect(control, nullptr, TRUE);
}

// The closed box is as high as the description says, whatever the font gives; the open list
// shows COMBO_DROP_DOWN_ITEMS items of the list's own item height.
void TForm1::FitComboBox(const ControlDescription& row, HWND control) {
    // Wine makes the selection field two pixels higher than it is asked to, so that one pass
    // misses by two; the second pass takes them back.
    LRESULT field = SendMessageA(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int pass = 0; pass < 2 && field > 0; ++pass) {
        RECT rc{};
        GetWindowRect(control, &rc);
        const int extra = Scaled(row.height) - (rc.bottom - rc.top);
        if (extra == 0) {
            break;
        }
        field += extra;
        SendMessageA(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
    const LRESULT listItem = SendMessageA(control, CB_GETITEMHEIGHT, 0, 0);
    if (listItem > 0) {
        SetWindowPos(control, nullptr, 0, 0, Scaled(row.width),
                     Scaled(row.height) + COMBO_DROP_DOWN_ITEMS * static_cast<int>(listItem) + 2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TForm1::SetCaption(HWND control, const std::string& text) {
    SetWindowTextA(control, text.c_str());
    const ControlDescription* row = FindRow(*this, control);
    if (row != nullptr && row->kind == ckLabel && row->width == AUTO_SIZE) {
        FitLabelToCaption(control);
    }
}

// An automatically sized label is exactly as large as its caption in its font.
void TForm1::FitLabelToCaption(HWND control) {
    char text[256] = {};
    const int length = GetWindowTextA(control, text, sizeof text);
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, length, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    SetWindowPos(control, nullptr, 0, 0, extent.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(control, nullptr, TRUE);
}

// The form moved to a screen of another scale: new fonts, every control laid out again, and the
// form in the rectangle the platform suggests for it.
void TForm1::Rescale(int newDpi, const RECT& suggested) {
    const HFONT oldFonts[] = {formFont, panelFont, panelHoverFont};
    dpi = newDpi > 0 ? newDpi : 96;
    MakeFonts();
    for (const ControlDescription& row : FORM1) {
        LayOutControl(row);
    }
    for (HFONT font : oldFonts) {
        DeleteObject(font); // no control uses them any more
    }
    SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle, nullptr, TRUE);
}

void TForm1::Show() {
    ShowWindow(Handle, SW_SHOWNORMAL);
    UpdateWindow(Handle);
    const std::vector<HWND> sequence = TabSequence();
    if (!sequence.empty()) {
        SetFocus(sequence.front());
    }
}

void TForm1::Close() {
    if (Handle != nullptr) {
        DestroyWindow(Handle);
    }
}

std::vector<HWND> TForm1::TabSequence() const {
    std::vector<HWND> sequence;
    auto add = [&sequence](HWND control) {
        const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
        if ((style & WS_TABSTOP) && IsWindowVisible(control) && IsWindowEnabled(control)) {
            sequence.push_back(control);
        }
    };
    for (HWND TForm1::*child : TAB_ORDER) {
        add(this->*child);
        for (const ControlDescription& row : FORM1) {
            if (row.parent == child) {
                add(this->*row.control);
            }
        }
    }
    return sequence;
}

bool TForm1::IsFormMessage(MSG& msg) {
    if (Handle == nullptr || (msg.hwnd != Handle && !IsChild(Handle, msg.hwnd))) {
        return false;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        const std::vector<HWND> sequence = TabSequence();
        if (sequence.empty()) {
            return true;
        }
        // The focus may sit in a control's inner window (the combo box's edit field).
        HWND focus = GetFocus();
        std::size_t at = sequence.size();
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            if (focus == sequence[i] || IsChild(sequence[i], focus)) {
                at = i;
            }
        }
        const bool backwards = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        std::size_t next = 0;
        if (at == sequence.size()) {
            next = backwards ? sequence.size() - 1 : 0;
        } else {
            next = backwards ? (at + sequence.size() - 1) % sequence.size()
                             : (at + 1) % sequence.size();
        }
        SetFocus(sequence[next]);
        if (sequence[next] == cbModes) {
            SendMessageA(cbModes, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        }
        return true;
    }
    return IsDialogMessageA(Handle, &msg) != FALSE;
}

void TForm1::RaiseClick(HWND control) {
    const ControlDescription* row = FindRow(*this, control);
    if (row && row->events.onClick) {
        (this->*row->events.onClick)(control);
    }
}

void TForm1::RaiseChange(HWND control) {
    const ControlDescription* row = FindRow(*this, control);
    if (row && row->events.onChange) {
        (this->*row->events.onChange)(control);
    }
}

void TForm1::RaiseMouseEnter(HWND control) {
    const ControlDescription* row = FindRow(*this, control);
    if (row && row->events.onMouseEnter) {
        (this->*row->events.onMouseEnter)(control);
    }
}

void TForm1::RaiseMouseLeave(HWND control) {
    const ControlDescription* row = FindRow(*this, control);
    if (row && row->events.onMouseLeave) {
        (this->*row->events.onMouseLeave)(control);
    }
}

LRESULT CALLBACK TForm1::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->Handle = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (form == nullptr) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return form->WindowProc(hwnd, message, wParam, lParam);
}

LRESULT TForm1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int code = HIWORD(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        if (LOWORD(wParam) == IDOK && code == BN_CLICKED) {
            control = Button1; // Enter sends IDOK, maybe without the button's handle
        } else if (LOWORD(wParam) == IDCANCEL && code == BN_CLICKED) {
            control = Button2;
        }
        if (code == BN_CLICKED || code == STN_CLICKED) {
            RaiseClick(control);
        }
        return 0;
    }
    case WM_HSCROLL:
        RaiseChange(reinterpret_cast<HWND>(lParam));
        return 0;
    case DM_GETDEFID: {
        // Enter presses the push button that has the focus, otherwise OK.
        HWND focus = GetFocus();
        const LONG_PTR id = (focus == Button2 || focus == Button4) ? GetDlgCtrlID(focus) : IDOK;
        return MAKELRESULT(id, DC_HASDEFID);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        const ControlDescription* row = FindRow(*this, control);
        if (row && (row->font == fkPanel || row->font == fkLinkSmall)) {
            SetTextColor(dc, MAROON);
        }
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) {
                focusedControl = focus;
            }
        }
        break; // activation gives the form the focus, which passes it on (WM_SETFOCUS)
    case WM_SETFOCUS: {
        // As a dialog does: the focus goes back to the control that had it, else the first.
        HWND target = focusedControl;
        if (target == nullptr || !IsWindow(target)) {
            const std::vector<HWND> sequence = TabSequence();
            target = sequence.empty() ? nullptr : sequence.front();
        }
        if (target != nullptr) {
            SetFocus(target);
        }
        return 0;
    }
    case WM_DPICHANGED:
        Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DESTROY:
        FormDestroy(Handle);
        break;
    case WM_NCDESTROY: {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        Handle = nullptr;
        if (isMainForm) {
            PostQuitMessage(0);
        }
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The link panel: a raised face without a caption whose children are the two link labels.
LRESULT CALLBACK TForm1::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND formWindow = GetAncestor(hwnd, GA_ROOT);
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrA(formWindow, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT rc;
        GetClientRect(hwnd, &rc);
        DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        // The pointing hand over the whole panel, its labels included (they ask their parent).
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            ReleaseCapture();
            RECT rc;
            GetClientRect(hwnd, &rc);
            const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (form && PtInRect(&rc, at)) {
                form->RaiseClick(hwnd);
            }
        }
        return 0;
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
        if (formWindow != hwnd) {
            return SendMessageA(formWindow, message, wParam, lParam);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::ContainerSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR form) {
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HWND formWindow = reinterpret_cast<TForm1*>(form)->Handle;
        if (formWindow != nullptr) {
            return SendMessageA(formWindow, message, wParam, lParam);
        }
        break;
    }
    case WM_ERASEBKGND: {
        // The form does not paint under its children: a group box fills its own face.
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, ContainerSubclass, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Gives a label OnMouseEnter and OnMouseLeave.
LRESULT CALLBACK TForm1::HoverSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR formPointer) {
    auto* form = reinterpret_cast<TForm1*>(formPointer);
    switch (message) {
    case WM_MOUSEMOVE:
        if (!form->label6Hovered) {
            form->label6Hovered = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            form->RaiseMouseEnter(hwnd);
        }
        break;
    case WM_MOUSELEAVE:
        form->label6Hovered = false;
        form->RaiseMouseLeave(hwnd);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, HoverSubclass, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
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
        storedMode =
            ADisplayMode{stored.width, stored.height, stored.bitsPerPixel, stored.frequency};
    }
    const int selected = PreselectDisplayMode(entries, storedMode, dialogReadCurrentMode);
    if (selected >= 0) {
        SendMessageA(cbModes, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }

    // The track bars hold the values to their own ranges.
    SendMessageA(tbNumOfBalls, TBM_SETPOS, TRUE, stored.number);
    SendMessageA(tbSpeed, TBM_SETPOS, TRUE, stored.speed);
    SendMessageA(cbRandom, BM_SETCHECK, stored.randomNumber ? BST_CHECKED : BST_UNCHECKED, 0);
    // Setting a position raises no change of its own: show both positions now.
    tbNumOfBallsChange(tbNumOfBalls);
    tbSpeedChange(tbSpeed);
}

void TForm1::FormDestroy(HWND) {
    if (parentWindow != nullptr) {
        EnableWindow(parentWindow, TRUE);
        SetForegroundWindow(parentWindow);
    }
}

void TForm1::Button1Click(HWND) {
    // No entry to take (nothing selected, text typed, or an item without an entry): 0 for all
    // four display values, so full-screen runs keep the display mode that is current then.
    ADisplayMode mode{0, 0, 0, 0};
    const LRESULT index = SendMessageA(cbModes, CB_GETCURSEL, 0, 0);
    if (index != CB_ERR) {
        if (index >= 0 && static_cast<std::size_t>(index) < displayModes.size()) {
            mode = displayModes[static_cast<std::size_t>(index)];
        } else {
            dialogMessageBox(Handle, INVALID_RESOLUTION_MESSAGE, ERROR_BOX_TITLE,
                             MB_OK | MB_ICONERROR);
        }
    }
    DialogSettings settings;
    settings.width = mode.width;
    settings.height = mode.height;
    settings.frequency = mode.frequency;
    settings.bitsPerPixel = mode.bitsPerPixel;
    settings.speed = static_cast<int>(SendMessageA(tbSpeed, TBM_GETPOS, 0, 0));
    settings.number = static_cast<int>(SendMessageA(tbNumOfBalls, TBM_GETPOS, 0, 0));
    settings.randomNumber = SendMessageA(cbRandom, BM_GETCHECK, 0, 0) == BST_CHECKED;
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
