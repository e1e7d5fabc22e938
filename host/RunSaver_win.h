// Start-up pieces of the display modes and the change-password mode: the window handle of the
// command line, and the life of the one saver object of a run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "host/RunMode.h"
#include "host/ScrSaver_win.h"

// The command line carries a window handle as a 32-bit number; sign-extended as the platform's
// LongToHandle does, so the same number names the same window in 32- and 64-bit builds.
inline HWND WindowFromCommandLine(std::uint32_t handle) {
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<std::int32_t>(handle)));
}

// Makes the saver (the concrete class Saver, constructed from instance, window and mode), runs it
// in its mode and destroys it through its own type. theSaver names it for exactly that time, so
// messages that reach the window procedure later get the default handling.
template <typename Saver> void RunSaverOf(HINSTANCE instance, HWND window, RunMode mode) {
    auto saver = std::make_unique<Saver>(instance, window, mode);
    theSaver = saver.get();
    if (mode == rmChangePassword) {
        saver->ChangePassword();
    } else if (saver->Run() == 0) {
        saver->MessageLoop();
    }
    theSaver = nullptr;
    saver.reset();
}
