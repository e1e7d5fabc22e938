// The form description of TForm1 as data, shared by the three files of the dialog: the table of
// controls and the tab order (SettingsForm_win.cpp), the engine that makes Win32 controls of the
// table and lays them out (FormControls_win.cpp), and the one that turns their messages into the
// form's events (FormEvents_win.cpp). Internal to the dialog: nothing else includes it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "settings/SettingsForm_win.h"

enum ControlKind { ckPanel, ckLabel, ckGroupBox, ckTrackBar, ckCheckBox, ckComboBox, ckButton };
enum FontKind {
    fkForm,      // the form's font
    fkPanel,     // the link panel's font, maroon
    fkLinkSmall, // the form's font in maroon
};
enum ControlFlags : unsigned {
    cfNone = 0,
    cfHidden = 1,        // never shown
    cfDefaultButton = 2, // pressed by Enter
    cfCancelButton = 4,  // pressed by Esc
};

using Handler = void (TForm1::*)(HWND sender);
struct Events {
    Handler onClick = nullptr;
    Handler onChange = nullptr;
    Handler onMouseEnter = nullptr;
    Handler onMouseLeave = nullptr;
};

// One row of the form description. Positions are left, top in client pixels of the parent, at
// 96 dots per inch.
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

inline constexpr int AUTO_SIZE = 0; // a label without a size takes the size of its caption
inline constexpr const char* FORM_CLASS = "TForm1";
inline constexpr const char* PANEL_CLASS = "ZephirolPanel";

// The table, in creation order, and the tab order of the form's direct children.
inline constexpr std::size_t FORM1_CONTROL_COUNT = 22;
extern const ControlDescription FORM1[FORM1_CONTROL_COUNT];
inline constexpr std::size_t FORM1_TAB_STOPS = 8;
extern HWND TForm1::*const TAB_ORDER[FORM1_TAB_STOPS];

// The row of the form's control `control`; nullptr for none.
const ControlDescription* FindRow(const TForm1& form, HWND control);

// Calls the row's handler of the event (one of Events' members) when the row has one.
void RaiseEvent(TForm1& form, HWND control, Handler Events::*event);
