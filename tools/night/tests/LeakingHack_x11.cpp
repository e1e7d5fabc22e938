// A stand-in for the display mode that leaks on purpose, for the night's self-test: each time
// its window is mapped it keeps a new pixmap of 64 x 64, a new open descriptor and 8 KiB of
// touched memory, small leaks of each kind the night samples. Otherwise it draws as the display
// mode does, a frame every 20 ms (here the whole window in one of two greys).
//   leaking_hack --window-id ID
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Where each leaked block's address goes, so that the compiler cannot drop the allocation.
void* volatile lastLeak = nullptr;

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--window-id") {
        std::fprintf(stderr, "usage: leaking_hack --window-id ID\n");
        return 2;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "leaking_hack: no display\n");
        return 1;
    }
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    bool light = false;
    const auto paint = [&] {
        light = !light;
        XSetForeground(display, gc, light ? 0x404040 : 0x000000);
        XFillRectangle(display, window, gc, 0, 0, 4096, 4096);
        XFlush(display);
    };
    paint();
    for (;;) {
        if (XPending(display) == 0) {
            usleep(20000);
            paint();
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose) {
            paint();
        } else if (event.type == MapNotify) {
            XCreatePixmap(display, window, 64, 64, DefaultDepth(display, DefaultScreen(display)));
            if (open("/dev/null", O_RDONLY) < 0) {
                return 1;
            }
            void* block = std::malloc(8192);
            if (block != nullptr) {
                std::memset(block, 1, 8192);
            }
            lastLeak = block;
            paint();
        } else if (event.type == DestroyNotify) {
            return 0;
        }
    }
}
