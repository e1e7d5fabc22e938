// The window the display mode draws on: the one it was given (the screen saver daemon's, the
// settings tool's preview, the root window) or one of its own, and what that window's events
// ask of the frame loop. The size and visual are always the window's own, never the display's.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "x11/HackOptions.h"

// What an event means to the frame loop.
enum AWindowEvent {
    weNothing,
    weResized,      // another size: lay the scene out again
    weExposed,      // part of the window lost its pixels: show the whole frame again
    weShownChanged, // mapped, unmapped, covered or uncovered
    weCloseAsked,   // q, Esc or the window manager's close, in a window of its own
    weDestroyed,    // the window is gone
};

class AHackWindow {
public:
    explicit AHackWindow(Display* display);
    // Destroys the window if it is the program's own.
    ~AHackWindow();
    AHackWindow(const AHackWindow&) = delete;
    AHackWindow& operator=(const AHackWindow&) = delete;

    // Takes the window that the options name, or makes one; false with the reason in `error`
    // when there is no such window.
    bool Open(const AHackOptions& options, std::string& error);

    Window Id() const { return window; }
    // The id as messages write it (0x...).
    std::string IdText() const;
    Visual* WindowVisual() const { return visual; }
    int Depth() const { return depth; }
    int Width() const { return width; }
    int Height() const { return height; }
    // Viewable (mapped, and its ancestors too), and not wholly covered by other windows: only then
    // is anything drawn.
    bool Shown() const { return viewable && !covered; }

    AWindowEvent Handle(const XEvent& event);

private:
    bool MakeOwnWindow(std::string& error);

    Display* display;
    Window window = 0;
    bool own = false;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
    bool covered = false;
    Atom deleteWindow = 0;
};
