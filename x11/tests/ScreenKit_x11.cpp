/*
 * Gives the tests an X connection that opens the default display or aborts, makes mapped windows,
 * finds top-level windows by title, and reads a window's pixels back. Read grabs the whole window
 * as a ZPixmap image and, row by row, keeps each raw pixel and an 0xRRGGBB value scaled from the
 * visual's channel masks. ReadUntil repeats Read through CensusUntil until the predicate holds or
 * the deadline passes. X errors are swallowed, so requests on vanished windows show up as false or
 * null results instead.
 */
#include "x11/tests/ScreenKit_x11.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

const char* HackProgram() {
    return ZEPHIROL_HACK;
}

namespace {

// A channel of a server pixel as 8 bits.
std::uint32_t Channel8(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0, bits = 0;
    // The mask is nonzero here, so this stops at its lowest set bit.
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    // Counts the contiguous run of set bits above the shift, the channel's width.
    while (((mask >> (shift + bits)) & 1) != 0) {
        ++bits;
    }
    const std::uint32_t value = (pixel & mask) >> shift;
    // Scales to 8 bits: a 5-bit mask 0xF800 gives shift 11, bits 5, so pixel 0xF800 yields 31 << 3
    // = 248; an 8-bit mask is unchanged and a 10-bit one loses two low bits.
    return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

ATestScreen::ATestScreen() : display(XOpenDisplay(nullptr)) {
    if (display == nullptr) {
        std::fprintf(stderr, "no display \"%s\": run through with-xvfb.sh\n",
                     XDisplayName(nullptr));
        std::abort();
    }
    // Process-wide, replacing Xlib's default handler, which would end the test on the first error.
    XSetErrorHandler(IgnoreErrors); // windows the hack destroys, reads of unmapped windows
}

ATestScreen::~ATestScreen() {
    XCloseDisplay(display);
}

Window ATestScreen::MakeWindow(int width, int height, unsigned long background, int depth) {
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int windowDepth = DefaultDepth(display, screen);
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel;
    attributes.background_pixel = background;
    attributes.border_pixel = 0;
    XVisualInfo info;
    // A window on a non-default visual needs a colormap of that visual, else creation fails with
    // BadMatch.
    if (depth != 0 && XMatchVisualInfo(display, screen, depth, TrueColor, &info)) {
        visual = info.visual;
        windowDepth = depth;
        attributes.colormap =
            XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        mask |= CWColormap;
    } else if (depth != 0) {
        // No true-colour visual of that depth: callers must check for 0.
        return 0;
    }
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height,
                                        0, windowDepth, InputOutput, visual, mask, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    // Waits up to 2000ms for the map to take effect, so a following Read does not see an
    // unviewable window.
    WaitFor(
        [&] {
            XWindowAttributes a;
            return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
        },
        2000ms);
    return window;
}

std::optional<ACensus> ATestScreen::Read(Window window) {
    XWindowAttributes attributes;
    // Checked first because XGetImage on an unviewable window is an error.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    ACensus census;
    census.width = attributes.width;
    census.height = attributes.height;
    const Visual* v = attributes.visual;
    for (int y = 0; y < census.height; ++y) {
        for (int x = 0; x < census.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Row-major: the pixel at (x, y) is at index y * width + x in both vectors.
            census.raw.push_back(static_cast<std::uint32_t>(p));
            census.rgb.push_back(Channel8(p, v->red_mask) << 16 | Channel8(p, v->green_mask) << 8 |
                                 Channel8(p, v->blue_mask));
        }
    }
    XDestroyImage(image);
    return census;
}

std::optional<ACensus> ATestScreen::ReadUntil(Window window,
                                              const std::function<bool(const ACensus&)>& done,
                                              std::chrono::milliseconds deadline) {
    return CensusUntil([&] { return Read(window); }, done, deadline);
}

Window ATestScreen::FindByName(const std::string& name) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only direct children of the root are searched, not windows nested deeper.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* title = nullptr;
            // Windows without a name are skipped; a fetched title is freed whether or not it
            // matches.
            if (XFetchName(display, children[i], &title) && title != nullptr) {
                if (name == title) {
                    found = children[i];
                }
                XFree(title);
            }
        }
        XFree(children);
    }
    return found;
}

std::string HexId(unsigned long window) {
    char text[32];
    // For example 4194305 becomes "0x400001".
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}
