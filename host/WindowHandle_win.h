// The window handle of the command line, checked before a mode uses it: a handle that names no
// usable window (IsUsableWindow) is treated as missing.
#pragma once

#include <windows.h>

#include "host/RunMode.h"
#include "host/WindowHandle.h"

// What the platform says of the handle; all false and 0 when it names no window.
AWindowFacts FactsOf(HWND window);

// The window itself when `mode` may use it, otherwise null: as if the command line gave none.
HWND UsableWindow(HWND window, RunMode mode);
