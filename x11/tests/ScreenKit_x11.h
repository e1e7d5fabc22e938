// What the display mode's tests on a virtual screen share: the program under test, test windows,
// and the pixels of a window read back and sorted into the four ball colours.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "linux/tests/ChildProcess.h"
#include "linux/tests/PixelCensus.h"

// The path of the display mode under test.
const char* HackProgram();

// A connection to the test's display and the windows it makes.
class ATestScreen {
public:
    ATestScreen();
    ~ATestScreen();
    ATestScreen(const ATestScreen&) = delete;
    ATestScreen& operator=(const ATestScreen&) = delete;

    Display* Connection() const { return display; }
    // A mapped child of the root at (0, 0) with the given background pixel; on a visual of the
    // given depth (0: the default), when the server offers a true-colour one.
    Window MakeWindow(int width, int height, unsigned long background, int depth = 0);
    // The window's contents; empty when it cannot be read (gone, unmapped).
    std::optional<ACensus> Read(Window window);
    std::optional<ACensus> ReadUntil(Window window, const std::function<bool(const ACensus&)>& done,
                                     std::chrono::milliseconds deadline);
    // The first top-level window with this name, or 0.
    Window FindByName(const std::string& name);
    void Sync() { XSync(display, False); }

private:
    Display* display;
};

// A window id as the daemon writes it.
std::string HexId(unsigned long window);
