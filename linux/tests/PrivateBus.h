// D-Bus buses of a test's own, so that no test reaches the machine's buses or another test's:
// - a session bus of a compositor's run (KWin and Mutter serve their desktop interfaces on it):
//   a dbus-daemon listening in the run's runtime folder, with that folder as the XDG_RUNTIME_DIR
//   of the daemon and of any service it starts, so that the run's end finds them;
// - a system bus for the machine's services as mocks (UPower, power-profiles-daemon): a
//   dbus-daemon configured as a system bus that anyone may use, in a folder of its own, reached
//   by the programs under test through DBUS_SYSTEM_BUS_ADDRESS.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "linux/tests/ChildProcess.h"

struct sd_bus;

// What both buses are: a dbus-daemon at an address, up once it answers.
class APrivateBus {
public:
    APrivateBus(const APrivateBus&) = delete;
    APrivateBus& operator=(const APrivateBus&) = delete;

    bool Ready() const { return ready; }
    // The address for the bus's clients (DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS).
    const std::string& Address() const { return address; }
    std::string Log() const;
    // Whether a client owns the bus name `name` (a service is there).
    bool Serves(const std::string& name) const;
    // The daemon, for ending it (after a compositor, with EndCompositor; or to see how a client
    // takes the bus's end); the bus left running ends with this object.
    AChildProcess* Daemon() { return daemon.get(); }

protected:
    APrivateBus() = default;
    ~APrivateBus() = default;
    // Starts dbus-daemon through env -i with `environment` and `arguments` (besides the address,
    // which `address` holds already), and waits until it listens.
    void Start(const std::vector<std::string>& environment,
               const std::vector<std::string>& arguments);

    std::string address;
    std::unique_ptr<AChildProcess> daemon;

private:
    bool ready = false;
};

class ASessionBus : public APrivateBus {
public:
    // Starts the daemon on the socket `runtimeDir`/bus and waits until it answers.
    explicit ASessionBus(const std::string& runtimeDir);
};

class ASystemBus : public APrivateBus {
public:
    // Starts the daemon in a new folder under /tmp and waits until it answers.
    ASystemBus();
    // Ends the daemon and removes its folder.
    ~ASystemBus();

private:
    std::string folder;
};

// A client's connection to a bus (sd-bus), closed when it goes.
struct ABusDeleter {
    void operator()(sd_bus* bus) const;
};
using ABusConnection = std::unique_ptr<sd_bus, ABusDeleter>;
// Connects to the bus at `address`; null, with `failure` saying why, when it cannot.
ABusConnection ConnectToBus(const std::string& address, std::string& failure);
