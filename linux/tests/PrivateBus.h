// A D-Bus session bus of a compositor's run alone (KWin and Mutter serve their desktop interfaces
// on it): a dbus-daemon listening in the run's runtime folder, with that folder as the
// XDG_RUNTIME_DIR of the daemon and of any service it starts, so that the run's end finds them.
#pragma once

#include <memory>
#include <string>

#include "linux/tests/ChildProcess.h"

struct sd_bus;

class ASessionBus {
public:
    // Starts the daemon on the socket `runtimeDir`/bus and waits until it answers.
    explicit ASessionBus(const std::string& runtimeDir);
    ASessionBus(const ASessionBus&) = delete;
    ASessionBus& operator=(const ASessionBus&) = delete;

    bool Ready() const { return ready; }
    // DBUS_SESSION_BUS_ADDRESS for the bus's clients.
    const std::string& Address() const { return address; }
    std::string Log() const;
    // Whether a client owns the bus name `name` (a service is there).
    bool Serves(const std::string& name) const;
    // The daemon, for ending it after the compositor (EndCompositor); the bus left running ends
    // with this object.
    AChildProcess* Daemon() { return daemon.get(); }

private:
    bool ready = false;
    std::string address;
    std::unique_ptr<AChildProcess> daemon;
};

// A client's connection to a bus (sd-bus), closed when it goes.
struct ABusDeleter {
    void operator()(sd_bus* bus) const;
};
using ABusConnection = std::unique_ptr<sd_bus, ABusDeleter>;
// Connects to the bus at `address`; null, with `failure` saying why, when it cannot.
ABusConnection ConnectToBus(const std::string& address, std::string& failure);
