// zephirol-wayland: the balls as a screen saver, a live wallpaper or a window on Wayland.
#include <cstdio>

#include "resources/Version.h"
#include "wayland/WaylandOptions.h"
#include "wayland/WaylandRun_wayland.h"

int main(int argc, char** argv) {
    const AWaylandCommandLine commandLine = ParseWaylandCommandLine(argc, argv);
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "zephirol-wayland: %s\n\n%s", commandLine.error.c_str(),
                     WaylandUsage().c_str());
        return 1;
    }
    if (commandLine.options.help) {
        std::fputs(WaylandUsage().c_str(), stdout);
        return 0;
    }
    if (commandLine.options.version) {
        std::printf("zephirol-wayland %s\n", ZEPHIROL_VERSION_STRING);
        return 0;
    }
    return RunWayland(commandLine.options);
}
