// The X11 display mode's night's self-test: preloaded into the real display mode (LD_PRELOAD), it
// leaks at the limits the night holds it to, from the display mode's own event loop (its calls of
// XPending, many a frame): 64 KiB of heap, written to, every ZEPHIROL_LEAK_BYTES_EVERY seconds
// (60 by default, a simulated hour of the night), spread over the time in blocks of 64 bytes; and
// one pixmap of one pixel and one open descriptor every ZEPHIROL_LEAK_OBJECT_EVERY seconds (60).
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tools/night/tests/PlantedHeapLeak.h"

namespace {


using ARealXPending = int (*)(Display*);
using AClock = std::chrono::steady_clock;


void Leak(Display* display) {
    static const AClock::time_point start = AClock::now();
    static const double bytesEvery = planted::SecondsFrom("ZEPHIROL_LEAK_BYTES_EVERY");
    static const double objectEvery = planted::SecondsFrom("ZEPHIROL_LEAK_OBJECT_EVERY");
    static long blocks = 0;
    static long objects = 0;
    const double seconds = std::chrono::duration<double>(AClock::now() - start).count();
    for (; blocks < planted::BlocksDue(seconds, bytesEvery); ++blocks) {
        planted::LeakBlock();
    }
    for (; objects < static_cast<long>(seconds / objectEvery); ++objects) {
        XCreatePixmap(display, DefaultRootWindow(display), 1, 1,
                      DefaultDepth(display, DefaultScreen(display)));
        if (open("/dev/null", O_RDONLY) < 0) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int XPending(Display* display) {
    static const auto real = reinterpret_cast<ARealXPending>(dlsym(RTLD_NEXT, "XPending"));
    Leak(display);
    return real(display);
}
