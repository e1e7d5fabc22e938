// Libraries the saver loads by name while it runs (the session notifications, the password
// services): taken from the system folder only, never from the program's own folder or the
// current one, where anybody may have put a file of that name beside a downloaded saver.
#pragma once

#include <windows.h>

#include <functional>

// The system folder's library `fileName` (GetSystemDirectory plus the name; its own imports are
// looked for beside it first); null when it is not there or does not load.
HMODULE LoadSystemLibrary(const char* fileName);

// How a run loads such a library: LoadSystemLibrary, unless a test gives a stand-in.
using ALibraryLoader = std::function<HMODULE(const char* fileName)>;
