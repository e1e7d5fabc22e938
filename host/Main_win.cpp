// The program's entry: reads the command line and runs the one mode this process serves.
#include <windows.h>

#include <cstdint>

#include "host/CommandLine.h"
#include "host/RunSaver_win.h"
#include "host/WindowHandle_win.h"
#include "scene/BallsScrSaver_win.h"
#include "settings/RunConfiguration_win.h"

namespace {

// The concrete saver of the display modes.
using DisplaySaver = ABallsScrSaver;

} // namespace

void RunSaver(HINSTANCE instance, HWND window, RunMode mode) {
    RunSaverOf<DisplaySaver>(instance, window, mode);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR args, int) {
    std::uint32_t handle = 0;
    const RunMode mode = ParseCommandLine(args, handle);
    // A handle that names no usable window counts as none: a preview then ends at once, a dialog
    // opens without an owner.
    const HWND window = UsableWindow(WindowFromCommandLine(handle), mode);
    switch (mode) {
    case rmConfigure:
        RunConfiguration(window);
        break;
    case rmPreview:
    case rmFullScreen:
    case rmTestWindow:
    case rmChangePassword:
        RunSaver(instance, window, mode);
        break;
    default:
        break;
    }
    return 0;
}
