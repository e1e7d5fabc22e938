// zephirol: the Linux display mode, a hack for xscreensaver and the desktops that run its hacks.
#include <cstdio>
#include <cstdlib>

#include "resources/Version.h"
#include "x11/HackLoop_x11.h"
#include "x11/HackOptions.h"

int main(int argc, char** argv) {
    const AHackCommandLine commandLine =
        ParseHackCommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "zephirol: %s\n\n%s", commandLine.error.c_str(), HackUsage().c_str());
        return 1;
    }
    if (commandLine.options.help) {
        std::fputs(HackUsage().c_str(), stdout);
        return 0;
    }
    if (commandLine.options.version) {
        std::printf("zephirol %s\n", ZEPHIROL_VERSION_STRING);
        return 0;
    }
    return RunHack(commandLine.options);
}
