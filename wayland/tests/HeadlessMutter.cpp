/*
 * Starts a headless Mutter with one virtual monitor of the given size, in a runtime folder and
 * with a session bus of its own, and removes them again. A failed step in the constructor leaves
 * ready false, so Log() and Stop() handle a missing bus or process. Stop() hands Mutter and then
 * the bus daemon to EndCompositor and clears the folder's name, so a later call, such as the
 * destructor's, returns true at once.
 */
#include "wayland/tests/HeadlessMutter.h"

#include <sys/stat.h>

namespace {

constexpr const char* SOCKET_NAME = "zephirol-mutter";

} // namespace

AHeadlessMutter::AHeadlessMutter(int width, int height) {
    char folder[] = "/tmp/zephirol-mutter-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    runtimeDir = folder;
    chmod(runtimeDir.c_str(), 0700);
    socket = runtimeDir + "/" + SOCKET_NAME;
    bus = std::make_unique<ASessionBus>(runtimeDir);
    if (!bus->Ready()) {
        return;
    }
    // env -i empties the environment, so Mutter sees only these variables and finds its home,
    // runtime folder and bus in the new folder.
    mutter = std::make_unique<AChildProcess>(
        "/usr/bin/env",
        std::vector<std::string>{"-i", "HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir,
                                 "PATH=/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=" + bus->Address(),
                                 "/usr/bin/mutter", "--headless", "--wayland", "--no-x11",
                                 "--virtual-monitor",
                                 std::to_string(width) + "x" + std::to_string(height),
                                 "--wayland-display", SOCKET_NAME});
    if (!mutter->Started()) {
        return;
    }
    // Up once a client can connect and its remote-desktop interface is on the bus (Mutter takes
    // its names on the bus after it opens the socket).
    ready = WaitFor(
        [&] {
            // A Mutter that died ends the wait at once rather than after 30 s; the check after the
            // wait then leaves ready false.
            if (!mutter->Running()) {
                return true;
            }
            return CompositorAnswers(socket) && bus->Serves("org.gnome.Mutter.RemoteDesktop");
        },
        30s);
    ready = ready && mutter->Running();
}

AHeadlessMutter::~AHeadlessMutter() {
    Stop();
}

std::string AHeadlessMutter::Log() const {
    if (!bus) {
        return "no runtime folder";
    }
    return (mutter ? mutter->ErrorOutput() : "mutter did not start\n") + "the session bus said:\n" +
           bus->Log();
}

bool AHeadlessMutter::Stop() {
    if (runtimeDir.empty()) {
        return true;
    }
    std::vector<AChildProcess*> processes;
    if (mutter) {
        processes.push_back(mutter.get());
    }
    if (bus) {
        processes.push_back(bus->Daemon());
    }
    const bool clean = EndCompositor(processes, runtimeDir);
    mutter.reset();
    bus.reset();
    runtimeDir.clear();
    ready = false;
    return clean;
}
