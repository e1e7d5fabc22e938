// Whether a window handle from the command line may be used, or counts as missing. The platform's
// answers about the handle come in as plain facts (WindowHandle_win gathers them); this rule
// decides. Portable: no platform calls.
#pragma once

#include "host/RunMode.h"

// What the platform says of one window handle.
struct AWindowFacts {
    bool exists = false;        // the handle names a window
    bool isDesktop = false;     // it is the desktop window
    bool isMessageOnly = false; // a message-only window, or a window inside one: never seen
    int clientWidth = 0;        // its client area, pixels
    int clientHeight = 0;
};

// Every use needs a real window that is neither the desktop (a preview would cover the screen and
// take no input; a dialog would disable the desktop) nor message-only (a preview there is never
// seen nor destroyed, so the run would not end). The preview parent must also have a client area
// to draw in. An owner (of the settings dialog, or of the password change) needs none: an
// application's own window often has no size.
bool IsUsableWindow(const AWindowFacts& facts, RunMode mode);
