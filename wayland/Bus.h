// One D-Bus connection of the program, through sd-bus (libsystemd: small, and on every systemd
// desktop, where the services it talks to live), waited on by the run's loop beside the
// compositor: the bus the environment names (DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS),
// so that tests can give it a private one.
#pragma once

#include <string>

struct sd_bus;

class ABus {
public:
    enum AKind { bkSession, bkSystem };
    // Connects; Connected() is false where there is no such bus (a container, no session).
    explicit ABus(AKind kind);
    ~ABus();
    ABus(const ABus&) = delete;
    ABus& operator=(const ABus&) = delete;

    bool Connected() const { return bus != nullptr; }
    sd_bus* Get() const { return bus; }
    // What the loop waits on: the descriptor, its poll events, and the milliseconds until the
    // bus must be looked at anyway (-1: no limit).
    int Fd() const;
    short Events() const;
    int TimeoutMs() const;
    // Handles what came (calls the handlers of signals and replies); false once the connection
    // is gone (it is then dropped, and Connected() is false).
    bool Process();

private:
    sd_bus* bus = nullptr;
};
