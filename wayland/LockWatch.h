// Whether the session is locked, from logind on the system bus: its Lock and Unlock signals and
// its LockedHint. A saver started while the session was unlocked has no business over the lock
// screen; one started under the lock (a lock screen's background) does. No system bus or no
// logind: the session counts as never locked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <systemd/sd-bus.h>

#include "wayland/Bus.h"

class ALockWatch {
public:
    // `changed` is called with the new state when the session locks or unlocks.
    explicit ALockWatch(std::function<void(bool locked)> changed);
    ~ALockWatch();
    ALockWatch(const ALockWatch&) = delete;
    ALockWatch& operator=(const ALockWatch&) = delete;

    bool Locked() const { return locked; }
    // The system bus while logind is watched (the run's loop waits on it), else null.
    ABus* Bus() { return bus && bus->Connected() && !session.empty() ? bus.get() : nullptr; }
    // The session watched (logind's object path), empty when none.
    const std::string& Session() const { return session; }

private:
    static int Locking(sd_bus_message*, void* data, sd_bus_error*);
    static int Unlocking(sd_bus_message*, void* data, sd_bus_error*);
    static int PropertiesChanged(sd_bus_message* message, void* data, sd_bus_error*);
    void Set(bool nowLocked);

    std::function<void(bool)> changed;
    std::unique_ptr<ABus> bus;
    std::string session;
    bool locked = false;
    sd_bus_slot* slots[3] = {nullptr, nullptr, nullptr};
};
