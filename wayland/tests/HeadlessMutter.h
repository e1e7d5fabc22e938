// A headless Mutter for the on-screen tests: GNOME's compositor (xdg-shell, no layer-shell) with
// one virtual monitor, Meta-0, of a chosen size, and a session bus of its own, on which it serves
// its remote-desktop interface (the tests' input: AMutterRemoteDesktop). It takes no pictures: its
// screen reaches other programs only as a screen cast over PipeWire. It runs as whoever runs the
// tests, root included, with a runtime folder of its own, and leaves no process and no folder
// behind.
#pragma once

#include <memory>
#include <string>

#include "linux/tests/ChildProcess.h"
#include "linux/tests/PrivateBus.h"
#include "wayland/tests/RuntimeDir.h"

class AHeadlessMutter {
public:
    // Starts Mutter with a monitor of `width` × `height` pixels and waits until a client can
    // connect.
    AHeadlessMutter(int width, int height);
    // Stop().
    ~AHeadlessMutter();
    AHeadlessMutter(const AHeadlessMutter&) = delete;
    AHeadlessMutter& operator=(const AHeadlessMutter&) = delete;

    bool Ready() const { return ready; }
    // The Wayland socket's absolute path.
    std::string Socket() const { return socket; }
    std::string RuntimeDir() const { return runtimeDir; }
    // The session bus's address, for its clients.
    std::string BusAddress() const { return bus ? bus->Address() : std::string(); }
    pid_t Pid() const { return mutter ? mutter->Pid() : -1; }
    // What Mutter and its bus said.
    std::string Log() const;
    // Ends Mutter and then its bus (SIGTERM, then SIGKILL) and removes the runtime folder; true
    // when nothing of the run is left.
    bool Stop();

private:
    bool ready = false;
    std::string runtimeDir;
    std::string socket;
    std::unique_ptr<ASessionBus> bus;
    std::unique_ptr<AChildProcess> mutter;
};
