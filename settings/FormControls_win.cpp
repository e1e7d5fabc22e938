// The engine that makes TForm1's window and its Win32 controls from the form description, lays
// them out at the screen's DPI (again when the form moves to a screen of another scale), and
// shows and closes the form.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "resources/ResourceIds.h"
#include "settings/FormDescription_win.h"

namespace {

constexpr int FIRST_CONTROL_ID = 100;
constexpr int COMBO_DROP_DOWN_ITEMS = 8;   // items shown by the opened list of cbModes
constexpr int COMBO_LIST_ITEM_HEIGHT = 13; // at 96 dots per inch, before the list measures itself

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

// Fixed single border with only the system menu.
constexpr DWORD FORM_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// The form's window rectangle whose client area has the form's size at `dpi`, centred in `area`.
RECT FrameCentredIn(int dpi, const RECT& area) {
    RECT frame{0, 0, MulDiv(FORM1_CLIENT_WIDTH, dpi, 96), MulDiv(FORM1_CLIENT_HEIGHT, dpi, 96)};
    AdjustWindowRectEx(&frame, FORM_STYLE, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

int ControlId(const ControlDescription& row, int index) {
    if (row.flags & cfDefaultButton) {
        return IDOK;
    }
    if (row.flags & cfCancelButton) {
        return IDCANCEL;
    }
    return FIRST_CONTROL_ID + index;
}

DWORD StyleOf(const ControlDescription& row) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | row.style;
    if (!(row.flags & cfHidden)) {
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

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HFONT MakeFont(int height, int weight, bool underline) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

// A class of the face colour of buttons, registered once per process.
void RegisterOnce(HINSTANCE instance, const char* name, WNDPROC proc, HCURSOR cursor, HICON icon) {
    WNDCLASSEXA cls{};
    if (GetClassInfoExA(instance, name, &cls)) {
        return;
    }
    cls = WNDCLASSEXA{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = proc;
    cls.hInstance = instance;
    cls.hCursor = cursor;
    cls.hIcon = icon;
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = name;
    RegisterClassExA(&cls);
}

void RegisterClasses(HINSTANCE instance, WNDPROC formProc, WNDPROC panelProc) {
    // The form shows the main icon when the program has it linked in.
    RegisterOnce(instance, FORM_CLASS, formProc, LoadCursor(nullptr, IDC_ARROW),
                 LoadIcon(instance, MAKEINTRESOURCE(MAIN_ICON_ID)));
    RegisterOnce(instance, PANEL_CLASS, panelProc, LoadCursor(nullptr, IDC_HAND), nullptr);
}

} // namespace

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

int PlatformWindowDpi(HWND window) {
    using GetDpiForWindowFunc = UINT(WINAPI*)(HWND);
    // user32 is loaded already: this names the loaded module, it searches no folder.
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    const auto windowDpi =
        user32 == nullptr ? nullptr
                          : reinterpret_cast<GetDpiForWindowFunc>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    return windowDpi != nullptr ? static_cast<int>(windowDpi(window)) : 0;
}

void TForm1::CreateFormWindow(HWND owner) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterClasses(instance, FormProc, PanelProc);
    dpi = ScreenDpi();
    MakeFonts();

    // Centred on the desktop (the primary screen).
    const RECT frame = FrameCentredIn(
        dpi, RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    CreateWindowExA(0, FORM_CLASS, FORM1_CAPTION, FORM_STYLE, frame.left, frame.top,
                    frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance,
                    this);
    if (Handle == nullptr) {
        return;
    }
    CreateControls();
    // The program is aware of each monitor's DPI, so no WM_DPICHANGED tells the scale of the
    // monitor the form was made on: where that differs from the system's, lay it out again,
    // about the same centre.
    const int windowDpi = dialogWindowDpi(Handle);
    if (windowDpi > 0 && windowDpi != dpi) {
        RECT made{};
        GetWindowRect(Handle, &made);
        Rescale(windowDpi, FrameCentredIn(windowDpi, made));
    }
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
        height += Scaled(COMBO_DROP_DOWN_ITEMS * COMBO_LIST_ITEM_HEIGHT + 2);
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
    if (Handle == nullptr) {
        return;
    }
    // The owner first: while it is disabled, the platform gives the activation that the form
    // loses to some other window, and the owner only comes back after a flicker. It is also
    // activated before the form goes: Wine hands the activation of a destroyed window that is
    // no pop-up to the next window in the z-order, not to its owner.
    if (parentWindow != nullptr) {
        EnableWindow(parentWindow, TRUE);
        SetForegroundWindow(parentWindow);
    }
    DestroyWindow(Handle);
}
