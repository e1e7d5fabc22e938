// The engine that turns the messages of TForm1's window and controls into the form's events
// (OnClick, OnChange, OnMouseEnter, OnMouseLeave of the form description), and gives the form
// the keyboard and focus rules of a dialog.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "settings/FormDescription_win.h"

namespace {

constexpr COLORREF MAROON = RGB(128, 0, 0);

bool KeyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

void RaiseEvent(TForm1& form, HWND control, Handler Events::*event) {
    const ControlDescription* row = FindRow(form, control);
    if (row != nullptr && row->events.*event != nullptr) {
        (form.*(row->events.*event))(control);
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
    // Inside a group box or the panel its controls follow in the order of the description.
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
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !KeyDown(VK_CONTROL)) {
        MoveFocusByTab(KeyDown(VK_SHIFT));
        return true;
    }
    return IsDialogMessageA(Handle, &msg) != FALSE;
}

void TForm1::MoveFocusByTab(bool backwards) {
    const std::vector<HWND> sequence = TabSequence();
    if (sequence.empty()) {
        return;
    }
    // The focus may sit in a control's inner window (the combo box's edit field).
    HWND focus = GetFocus();
    std::size_t at = sequence.size();
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (focus == sequence[i] || IsChild(sequence[i], focus)) {
            at = i;
        }
    }
    std::size_t next = 0;
    if (at == sequence.size()) {
        next = backwards ? sequence.size() - 1 : 0;
    } else {
        next =
            backwards ? (at + sequence.size() - 1) % sequence.size() : (at + 1) % sequence.size();
    }
    SetFocus(sequence[next]);
    if (sequence[next] == cbModes) {
        SendMessageA(cbModes, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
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
    case WM_COMMAND:
        OnCommand(wParam, reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_HSCROLL:
        RaiseEvent(*this, reinterpret_cast<HWND>(lParam), &Events::onChange);
        return 0;
    case DM_GETDEFID: {
        // Enter presses the push button that has the focus, otherwise OK.
        HWND focus = GetFocus();
        const LONG_PTR id = (focus == Button2 || focus == Button4) ? GetDlgCtrlID(focus) : IDOK;
        return MAKELRESULT(id, DC_HASDEFID);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return ControlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            RememberFocus();
        }
        break; // activation gives the form the focus, which passes it on (WM_SETFOCUS)
    case WM_SETFOCUS:
        GiveFocusBack();
        return 0;
    case WM_DPICHANGED:
        Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_CLOSE:
        Close(); // the close box: the owner is enabled before the form goes
        return 0;
    case WM_DESTROY:
        FormDestroy(Handle);
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        Handle = nullptr;
        if (isMainForm) {
            PostQuitMessage(0);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void TForm1::OnCommand(WPARAM wParam, HWND control) {
    const int code = HIWORD(wParam);
    if (LOWORD(wParam) == IDOK && code == BN_CLICKED) {
        control = Button1; // Enter sends IDOK, maybe without the button's handle
    } else if (LOWORD(wParam) == IDCANCEL && code == BN_CLICKED) {
        control = Button2;
    }
    if (code == BN_CLICKED || code == STN_CLICKED) {
        RaiseEvent(*this, control, &Events::onClick);
    }
}

// The face colour behind every label and button; the link's text in maroon.
LRESULT TForm1::ControlColours(HDC dc, HWND control) {
    const ControlDescription* row = FindRow(*this, control);
    if (row && (row->font == fkPanel || row->font == fkLinkSmall)) {
        SetTextColor(dc, MAROON);
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void TForm1::RememberFocus() {
    HWND focus = GetFocus();
    if (focus && IsChild(Handle, focus)) {
        focusedControl = focus;
    }
}

// As a dialog does: the focus goes back to the control that had it, else the first.
void TForm1::GiveFocusBack() {
    HWND target = focusedControl;
    if (target == nullptr || !IsWindow(target)) {
        const std::vector<HWND> sequence = TabSequence();
        target = sequence.empty() ? nullptr : sequence.front();
    }
    if (target != nullptr) {
        SetFocus(target);
    }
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
                RaiseEvent(*form, hwnd, &Events::onClick);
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
            RaiseEvent(*form, hwnd, &Events::onMouseEnter);
        }
        break;
    case WM_MOUSELEAVE:
        form->label6Hovered = false;
        RaiseEvent(*form, hwnd, &Events::onMouseLeave);
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, HoverSubclass, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}
