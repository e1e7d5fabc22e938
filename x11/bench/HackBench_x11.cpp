// What the display mode costs on the screen it runs on, beside Debian's fluidballs (an
// xscreensaver hack of bouncing balls) on the same X screen in the same run. A program run by
// hand, not a test; hack-bench.sh runs it on virtual screens of 1920 x 1080 and 3840 x 2160:
//   with-xvfb.sh -screen 0 WxHx24 -- hack_bench [SECONDS]
// Prints, for each program drawing 50 balls on the whole screen: processor time per second of
// the program and of the X server (XVFB_PID); for zephirol also the time from its start to its
// first frame on the screen (median of 5), its memory, and the same processor times on battery
// and at rest (power-saver), with UPower and power-profiles-daemon as mocks on a system bus of
// its own (python3-dbusmock).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "linux/tests/PowerServices.h"
#include "x11/tests/ScreenKit_x11.h"

namespace {

constexpr const char* FLUIDBALLS = "/usr/libexec/xscreensaver/fluidballs";

// User and system time of a process so far, seconds.
double ProcessorSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces, in parentheses.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) { // utime, stime
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A line of /proc/PID/status or smaps_rollup, kB.
long KiloBytes(pid_t pid, const char* file, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(key));
        }
    }
    return -1;
}

struct AShare {
    double program; // processor seconds per second
    double server;
};

AShare Measure(AChildProcess& program, pid_t server, int seconds) {
    std::this_thread::sleep_for(3s); // past the start and the first frames
    const double programBefore = ProcessorSeconds(program.Pid());
    const double serverBefore = ProcessorSeconds(server);
    const auto start = AClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double elapsed = std::chrono::duration<double>(AClock::now() - start).count();
    return {(ProcessorSeconds(program.Pid()) - programBefore) / elapsed,
            (ProcessorSeconds(server) - serverBefore) / elapsed};
}

// Milliseconds from starting zephirol on a full-screen window to its first frame there: the
// window's corner turns from grey to the frame's black.
double StartUpMilliseconds(Display* display, int width, int height) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x808080;
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    std::this_thread::sleep_for(200ms);
    const auto start = AClock::now();
    AChildProcess hack(HackProgram(), {"--window-id", HexId(window), "--count", "50"},
                       {{"XSCREENSAVER_WINDOW", ""}});
    double took = -1;
    WaitFor(
        [&] {
            XImage* corner = XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap);
            const bool black = corner != nullptr && XGetPixel(corner, 0, 0) == 0;
            if (corner != nullptr) {
                XDestroyImage(corner);
            }
            if (black) {
                took = std::chrono::duration<double, std::milli>(AClock::now() - start).count();
            }
            return black;
        },
        10s);
    hack.Signal(SIGTERM);
    hack.WaitForExit(2s);
    XDestroyWindow(display, window);
    XSync(display, False);
    return took;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const char* serverText = std::getenv("XVFB_PID");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || serverText == nullptr) {
        std::fprintf(stderr, "run through tools/with-xvfb.sh (DISPLAY and XVFB_PID)\n");
        return 1;
    }
    const pid_t server = std::atoi(serverText);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    std::printf("screen %d x %d, %d s a program\n", width, height, seconds);

    std::vector<double> startUps;
    for (int i = 0; i < 5; ++i) {
        startUps.push_back(StartUpMilliseconds(display, width, height));
    }
    std::sort(startUps.begin(), startUps.end());
    std::printf("zephirol start-up to the first frame: %.1f ms (median of 5; %.1f to %.1f)\n",
                startUps[2], startUps.front(), startUps.back());

    APowerServices services;
    if (!services.Ready()) {
        std::printf("no power services' mocks (%s)\n", services.Failure().c_str());
        return 1;
    }
    const auto runHack = [&](const char* state) {
        AChildProcess hack(
            HackProgram(), {"--root", "--count", "50"},
            {{"XSCREENSAVER_WINDOW", ""}, {"DBUS_SYSTEM_BUS_ADDRESS", services.Address()}});
        const AShare share = Measure(hack, server, seconds);
        std::printf("zephirol %s memory: %ld kB resident (peak %ld kB), %ld kB proportional\n",
                    state, KiloBytes(hack.Pid(), "status", "VmRSS:"),
                    KiloBytes(hack.Pid(), "status", "VmHWM:"),
                    KiloBytes(hack.Pid(), "smaps_rollup", "Pss:"));
        return share;
    };
    const AShare zephirol = runHack("on mains");
    services.SetOnBattery(true);
    const AShare onBattery = runHack("on battery");
    services.SetProfile(pwProfiles, "power-saver");
    const AShare atRest = runHack("at rest");
    AShare fluidballs;
    {
        AChildProcess peer(FLUIDBALLS, {"-root", "-count", "50", "-size", "100"},
                           {{"XSCREENSAVER_WINDOW", ""}});
        if (!peer.Running()) {
            std::printf("no %s (Debian's xscreensaver-data-extra)\n", FLUIDBALLS);
            return 1;
        }
        fluidballs = Measure(peer, server, seconds);
    }
    std::printf("%-22s %10s %10s %10s\n", "program", "program", "X server", "together");
    for (const auto& [name, share] : {std::pair{"zephirol", zephirol},
                                      {"zephirol on battery", onBattery},
                                      {"zephirol at rest", atRest},
                                      {"fluidballs", fluidballs}}) {
        std::printf("%-22s %9.1f%% %9.1f%% %9.1f%%\n", name, 100 * share.program,
                    100 * share.server, 100 * (share.program + share.server));
    }
    std::printf("zephirol / fluidballs: %.2f\n",
                (zephirol.program + zephirol.server) / (fluidballs.program + fluidballs.server));
    std::printf("zephirol on battery / on mains: %.2f\n",
                (onBattery.program + onBattery.server) / (zephirol.program + zephirol.server));
    XCloseDisplay(display);
    return 0;
}
