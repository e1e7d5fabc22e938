// The X11 display mode through a compressed night on a virtual screen: the window it draws on is
// resized and back, exposed, unmapped and mapped again, cycle after cycle; at the end of each
// cycle the night samples the program's heap in use (the least through a dozen frames, from a
// sampler preloaded into it), its open descriptors, and what the X server holds for it (the
// X-Resource extension: all its resources, windows, pixmaps, GCs, shared-memory segments, and the
// bytes of its pixmaps). Its resident and
// anonymous memory are shown too, not judged: they move by tens of kilobytes from one sample to
// the next, more than a night of minutes can tell a leak at the limit from. The program's clock
// of whole seconds is held still, so that it lays out the same scene whenever the window is
// resized back: balls of other sizes would move its heap by tens of kilobytes too.
//   hack_night [--seconds N] [--hour-seconds N] [--warm-up N] [--step N] [--csv FILE]
//              [--expect-growth NAME,...] [--program PATH] [--preload LIBRARY]
// PATH is the display mode (the built one by default); LIBRARY is preloaded into it besides the
// sampler (the night's self-test preloads one that leaks).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "linux/tests/ProcessHoldings.h"
#include "tools/night/HeapInUse.h"
#include "tools/night/NightRun.h"
#include "x11/tests/ScreenKit_x11.h"

namespace {

// The window's size between cycles, and while "resized".
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int LARGER_WIDTH = 1200;
constexpr int LARGER_HEIGHT = 900;
constexpr unsigned long BACKGROUND = 0x2B4A6C;

// The X resource types counted one by one, as the server names them.
const char* const X_TYPES[] = {"WINDOW", "PIXMAP", "GC", "ShmSeg"};

class AHackNight : public ANightSubject {
public:
    AHackNight(const std::string& program, const std::string& preload) {
        window = screen.MakeWindow(WIDTH, HEIGHT, BACKGROUND);
        // The same scene each time the window comes back to its size (tests/StillClock.cpp).
        std::map<std::string, std::string> environment =
            heap.Environment(std::string(STILL_CLOCK) + (preload.empty() ? "" : ":" + preload));
        environment["XSCREENSAVER_WINDOW"] = "";
        hack = std::make_unique<AChildProcess>(
            program, std::vector<std::string>{"--window-id", HexId(window)}, environment);
    }

    // Started, drawing, and known to the server as a client of its own.
    bool Ready(std::string& why) {
        if (!hack->Started()) {
            why = "the program did not start";
            return false;
        }
        int eventBase = 0;
        int errorBase = 0;
        if (!XResQueryExtension(screen.Connection(), &eventBase, &errorBase)) {
            why = "the X server has no X-Resource extension";
            return false;
        }
        const bool drawn =
            screen
                .ReadUntil(
                    window, [](const ACensus& c) { return c.CountRaw(BACKGROUND) < 16; }, 10s)
                .has_value();
        if (!drawn || ClientBase() == 0) {
            why = "the program did not draw on its window within 10 s: " + hack->ErrorOutput();
            return false;
        }
        return true;
    }

    std::vector<ANightResource> Resources() const override {
        std::vector<ANightResource> r{{"heap in use", gkBytes},
                                      {"resident", gkBytes, false},
                                      {"anonymous", gkBytes, false},
                                      {"descriptors", gkObjects},
                                      {"X resources", gkObjects}};
        for (const char* type : X_TYPES) {
            r.push_back({std::string("X ") + type, gkObjects});
        }
        r.push_back({"X pixmap bytes", gkBytes});
        return r;
    }

    std::vector<std::string> Stimuli() const override {
        return {"resized larger", "resized back", "exposed", "unmapped", "mapped"};
    }

    bool Stimulate(size_t index) override {
        Display* display = screen.Connection();
        switch (index) {
        case 0:
            XResizeWindow(display, window, LARGER_WIDTH, LARGER_HEIGHT);
            break;
        case 1:
            XResizeWindow(display, window, WIDTH, HEIGHT);
            break;
        case 2:
            XClearArea(display, window, 0, 0, 0, 0, True);
            break;
        case 3:
            XUnmapWindow(display, window);
            break;
        default:
            XMapWindow(display, window);
            break;
        }
        screen.Sync();
        return hack->Running();
    }

    std::vector<double> Sample() override {
        if (!hack->Running()) {
            return {};
        }
        const pid_t pid = hack->Pid();
        const double resident = StatusBytes(pid, "VmRSS");
        const double anonymous = StatusBytes(pid, "RssAnon");
        const double descriptors = OpenDescriptors(pid);
        const XID base = ClientBase();
        if (resident < 0 || anonymous < 0 || descriptors < 0 || base == 0) {
            return {};
        }
        Display* display = screen.Connection();
        int count = 0;
        XResType* types = nullptr;
        if (!XResQueryClientResources(display, base, &count, &types)) {
            return {};
        }
        double all = 0;
        std::vector<double> byType(std::size(X_TYPES), 0.0);
        for (int i = 0; i < count; ++i) {
            all += types[i].count;
            char* name = XGetAtomName(display, types[i].resource_type);
            for (size_t t = 0; name != nullptr && t < byType.size(); ++t) {
                byType[t] += std::strcmp(name, X_TYPES[t]) == 0 ? types[i].count : 0;
            }
            XFree(name);
        }
        XFree(types);
        unsigned long pixmapBytes = 0;
        XResQueryClientPixmapBytes(display, base, &pixmapBytes);
        const double inUse = heap.LeastBytesWithin(HEAP_WINDOW);
        std::vector<double> values{inUse < 0 ? NOT_SAMPLED : inUse, resident, anonymous,
                                   descriptors, all};
        values.insert(values.end(), byType.begin(), byType.end());
        values.push_back(static_cast<double>(pixmapBytes));
        return values;
    }

    // Whether the program still draws: its window changes from one moment to the next.
    bool StillDrawing() {
        const auto before = screen.Read(window);
        return before.has_value() &&
               screen
                   .ReadUntil(
                       window,
                       [&](const ACensus& now) { return now.DifferencesFrom(*before) > 100; }, 5s)
                   .has_value();
    }

    void Stop() {
        hack->Signal(SIGTERM);
        hack->WaitForExit(2s);
    }

private:
    // The base of the program's resource ids, found by its process id; 0 while it has no
    // connection.
    XID ClientBase() {
        XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* ids = nullptr;
        if (XResQueryClientIds(screen.Connection(), 1, &all, &count, &ids) != Success) {
            return 0;
        }
        XID base = 0;
        for (long i = 0; i < count && base == 0; ++i) {
            if (XResGetClientPid(&ids[i]) == hack->Pid()) {
                base = ids[i].spec.client;
            }
        }
        XResClientIdsDestroy(count, ids);
        return base;
    }

    AHeapInUse heap;
    ATestScreen screen;
    Window window = 0;
    std::unique_ptr<AChildProcess> hack;
};

} // namespace

int main(int argc, char** argv) {
    ANightPlan plan;
    std::vector<std::string> rest;
    if (!ParseNightArguments(argc, argv, "hack_night", plan, rest)) {
        return 2;
    }
    std::string program = HackProgram();
    std::string preload;
    for (size_t i = 0; i < rest.size(); i += 2) {
        if (i + 1 < rest.size() && rest[i] == "--program") {
            program = rest[i + 1];
        } else if (i + 1 < rest.size() && rest[i] == "--preload") {
            preload = rest[i + 1];
        } else {
            std::printf("hack_night: unknown argument %s\n", rest[i].c_str());
            return 2;
        }
    }
    std::printf("the X11 display mode: %s\n", program.c_str());
    if (!preload.empty()) {
        std::printf("preloaded into it: %s\n", preload.c_str());
    }
    AHackNight night(program, preload);
    std::string error;
    if (!night.Ready(error)) {
        std::printf("night failed: %s\n", error.c_str());
        return 1;
    }
    const int status = RunNight(night, plan, SleepingNightClock(), stdout);
    const bool drawing = night.StillDrawing();
    std::printf("still drawing after the night: %s\n", drawing ? "yes" : "NO");
    night.Stop();
    return drawing ? status : 1;
}
