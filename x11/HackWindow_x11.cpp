#include "x11/HackWindow_x11.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>

#include "x11/XErrors_x11.h"

namespace {

// A window of its own: the size of the Windows saver's test window.
constexpr int OWN_WINDOW_WIDTH = 640;
constexpr int OWN_WINDOW_HEIGHT = 480;
constexpr const char* TITLE = "Zephirol";

std::string Hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

} // namespace

AHackWindow::AHackWindow(Display* display_) : display(display_) {}

AHackWindow::~AHackWindow() {
    if (own && window != 0) {
        XDestroyWindow(display, window);
    }
}

std::string AHackWindow::IdText() const {
    return Hex(window);
}

bool AHackWindow::Open(const AHackOptions& options, std::string& error) {
    switch (options.window) {
    case wcOwnWindow:
        return MakeOwnWindow(error);
    case wcRoot:
        window = DefaultRootWindow(display);
        break;
    case wcWindowId:
        window = options.windowId;
        break;
    }
    XWindowAttributes attributes;
    {
        AXErrorTrap trap(display);
        // Events first, then the attributes: a change between the two still reaches the loop.
        XSelectInput(display, window, StructureNotifyMask | ExposureMask | VisibilityChangeMask);
        if (!XGetWindowAttributes(display, window, &attributes) || trap.Count() != 0) {
            error = "there is no window " + Hex(window) + " on display " + DisplayString(display);
            window = 0;
            return false;
        }
    }
    visual = attributes.visual;
    depth = attributes.depth;
    width = attributes.width;
    height = attributes.height;
    viewable = attributes.map_state == IsViewable;
    return true;
}

bool AHackWindow::MakeOwnWindow(std::string& error) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask =
        StructureNotifyMask | ExposureMask | VisibilityChangeMask | KeyPressMask;
    window = XCreateWindow(display, RootWindow(display, screen), 0, 0, OWN_WINDOW_WIDTH,
                           OWN_WINDOW_HEIGHT, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWEventMask, &attributes);
    if (window == 0) {
        error = "cannot make a window";
        return false;
    }
    own = true;
    XStoreName(display, window, TITLE);
    XClassHint classHint{const_cast<char*>("zephirol"), const_cast<char*>("Zephirol")};
    XSetClassHint(display, window, &classHint);
    deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XMapWindow(display, window);
    visual = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
    width = OWN_WINDOW_WIDTH;
    height = OWN_WINDOW_HEIGHT;
    viewable = false; // until the MapNotify
    return true;
}

AWindowEvent AHackWindow::Handle(const XEvent& event) {
    if (event.xany.window != window) {
        return weNothing;
    }
    switch (event.type) {
    case ConfigureNotify:
        if (event.xconfigure.width == width && event.xconfigure.height == height) {
            return weNothing; // moved, or restacked
        }
        width = event.xconfigure.width;
        height = event.xconfigure.height;
        return weResized;
    case Expose:
        // The last of a series: one whole repaint covers them all.
        return event.xexpose.count == 0 ? weExposed : weNothing;
    case MapNotify:
        viewable = true;
        return weShownChanged;
    case UnmapNotify:
        viewable = false;
        return weShownChanged;
    case VisibilityNotify:
        // Only a viewable window hears of its visibility. A window mapped inside a parent that is
        // mapped later gets no MapNotify of its own: this is its only word that it shows.
        viewable = true;
        covered = event.xvisibility.state == VisibilityFullyObscured;
        return weShownChanged;
    case DestroyNotify:
        if (event.xdestroywindow.window != window) {
            return weNothing; // a child of the given window
        }
        return weDestroyed;
    case KeyPress: {
        const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
        return own && (key == XK_q || key == XK_Q || key == XK_Escape) ? weCloseAsked : weNothing;
    }
    case ClientMessage:
        return own && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow ? weCloseAsked
                                                                                 : weNothing;
    default:
        return weNothing;
    }
}
