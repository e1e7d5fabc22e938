/*
 * Follows logind's lock state for this process's session over the system bus. The constructor
 * connects, finds the session's object path, and subscribes to its Lock and Unlock signals and
 * property changes. It then reads LockedHint for the starting state, and a failed step leaves the
 * session counted as unlocked. The three handlers all go through Set, which calls back only on a
 * real change, so a Lock signal and a LockedHint change for the same event notify once.
 */
#include "wayland/LockWatch.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* LOGIND = "org.freedesktop.login1";
constexpr const char* LOGIND_PATH = "/org/freedesktop/login1";
constexpr const char* MANAGER = "org.freedesktop.login1.Manager";
constexpr const char* SESSION = "org.freedesktop.login1.Session";

// logind's object of this process's session: the one XDG_SESSION_ID names, else the one this
// process belongs to; empty when logind knows none.
std::string FindSession(sd_bus* bus) {
    sd_bus_message* reply = nullptr;
    const char* id = std::getenv("XDG_SESSION_ID");
    int called;
    // An empty XDG_SESSION_ID is treated like an unset one.
    if (id != nullptr && *id != '\0') {
        called = sd_bus_call_method(bus, LOGIND, LOGIND_PATH, MANAGER, "GetSession", nullptr,
                                    &reply, "s", id);
    } else {
        called = sd_bus_call_method(bus, LOGIND, LOGIND_PATH, MANAGER, "GetSessionByPID", nullptr,
                                    &reply, "u", static_cast<std::uint32_t>(getpid()));
    }
    const char* path = nullptr;
    std::string session;
    // The reply is read only if the call succeeded; any failure leaves the path empty.
    if (called >= 0 && sd_bus_message_read(reply, "o", &path) >= 0 && path != nullptr) {
        session = path;
    }
    sd_bus_message_unref(reply);
    return session;
}

} // namespace

ALockWatch::ALockWatch(std::function<void(bool)> changed_)
    : changed(std::move(changed_)), bus(std::make_unique<ABus>(ABus::bkSystem)) {
    if (!bus->Connected()) {
        return;
    }
    session = FindSession(bus->Get());
    if (session.empty()) {
        return;
    }
    sd_bus* b = bus->Get();
    // Matches are limited to this session's object path, so locks of other sessions are not seen.
    sd_bus_match_signal(b, &slots[0], LOGIND, session.c_str(), SESSION, "Lock", Locking, this);
    sd_bus_match_signal(b, &slots[1], LOGIND, session.c_str(), SESSION, "Unlock", Unlocking, this);
    sd_bus_match_signal(b, &slots[2], LOGIND, session.c_str(), "org.freedesktop.DBus.Properties",
                        "PropertiesChanged", PropertiesChanged, this);
    int hint = 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (sd_bus_get_property_trivial(b, LOGIND, session.c_str(), SESSION, "LockedHint", &error, 'b',
                                    &hint) >= 0) {
        // The starting state is set directly, without the callback. If the property cannot be
        // read, the session stays unlocked.
        locked = hint != 0;
    }
    sd_bus_error_free(&error);
}

ALockWatch::~ALockWatch() {
    for (sd_bus_slot* slot : slots) {
        sd_bus_slot_unref(slot);
    }
}

void ALockWatch::Set(bool nowLocked) {
    if (nowLocked != locked) {
        locked = nowLocked;
        changed(locked);
    }
}

int ALockWatch::Locking(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<ALockWatch*>(data)->Set(true);
    return 0;
}

int ALockWatch::Unlocking(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<ALockWatch*>(data)->Set(false);
    return 0;
}

int ALockWatch::PropertiesChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const char* interface = nullptr;
    // The signal body is the interface name, a dictionary of changed properties and a list of
    // invalidated ones. Only the first two are read, and only changes on the Session interface
    // count.
    if (sd_bus_message_read(message, "s", &interface) < 0 || interface == nullptr ||
        std::strcmp(interface, SESSION) != 0) {
        return 0;
    }
    if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) {
        return 0;
    }
    // Each entry's variant is either read as a boolean or skipped, so the next entry starts at the
    // right place.
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0) {
            return 0;
        }
        if (name != nullptr && std::strcmp(name, "LockedHint") == 0) {
            int hint = 0;
            if (sd_bus_message_read(message, "v", "b", &hint) >= 0) {
                static_cast<ALockWatch*>(data)->Set(hint != 0);
            }
        } else {
            sd_bus_message_skip(message, "v");
        }
        sd_bus_message_exit_container(message);
    }
    return 0;
}
