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

namespace {

constexpr double BYTES_PER_PERIOD = 64.0 * 1024.0;
// Small blocks, so that even 64 KiB a real hour leaks a block every few seconds; a block is asked
// for 8 bytes short, the room of the allocator's own header, and so takes exactly this much.
constexpr size_t BLOCK_BYTES = 64;
constexpr size_t BLOCK_ASKED = BLOCK_BYTES - sizeof(size_t);

using ARealXPending = int (*)(Display*);
using AClock = std::chrono::steady_clock;

double SecondsFrom(const char* variable) {
    const char* text = std::getenv(variable);
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 60.0;
}

// Where each leaked block's address goes, so that the compiler cannot drop the allocation.
void* volatile lastLeak = nullptr;

void Leak(Display* display) {
    static const AClock::time_point start = AClock::now();
    static const double bytesEvery = SecondsFrom("ZEPHIROL_LEAK_BYTES_EVERY");
    static const double objectEvery = SecondsFrom("ZEPHIROL_LEAK_OBJECT_EVERY");
    static long blocks = 0;
    static long objects = 0;
    const double seconds = std::chrono::duration<double>(AClock::now() - start).count();
    const long blocksDue = static_cast<long>(seconds / bytesEvery * BYTES_PER_PERIOD / BLOCK_BYTES);
    for (; blocks < blocksDue; ++blocks) {
        void* block = std::malloc(BLOCK_ASKED);
        if (block != nullptr) {
            std::memset(block, 1, BLOCK_ASKED);
        }
        lastLeak = block;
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
