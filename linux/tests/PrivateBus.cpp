#include "wayland/tests/SessionBus.h"

#include <systemd/sd-bus.h>

#include <cstring>

ASessionBus::ASessionBus(const std::string& runtimeDir) {
    address = "unix:path=" + runtimeDir + "/bus";
    // The daemon writes its address once it listens: the sign that it is up.
    daemon = std::make_unique<AChildProcess>(
        "/usr/bin/env",
        std::vector<std::string>{"-i", "HOME=" + runtimeDir, "XDG_RUNTIME_DIR=" + runtimeDir,
                                 "PATH=/usr/bin:/bin", "/usr/bin/dbus-daemon", "--session",
                                 "--address=" + address, "--nofork", "--nopidfile",
                                 "--print-address=2"});
    if (!daemon->Started()) {
        return;
    }
    ready = WaitFor(
        [&] {
            return !daemon->Running() || daemon->ErrorOutput().find(address) != std::string::npos;
        },
        10s);
    ready = ready && daemon->Running();
}

std::string ASessionBus::Log() const {
    return daemon ? daemon->ErrorOutput() : "dbus-daemon did not start";
}

bool ASessionBus::Serves(const std::string& name) const {
    std::string failure;
    const ABusConnection connection = ConnectToBus(address, failure);
    if (!connection) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int owned = 0;
    const int called = sd_bus_call_method(connection.get(), "org.freedesktop.DBus",
                                          "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "NameHasOwner", &error, &reply, "s", name.c_str());
    const bool served = called >= 0 && sd_bus_message_read(reply, "b", &owned) >= 0 && owned != 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return served;
}

void ABusDeleter::operator()(sd_bus* bus) const {
    sd_bus_flush_close_unref(bus);
}

ABusConnection ConnectToBus(const std::string& address, std::string& failure) {
    sd_bus* bus = nullptr;
    int result = sd_bus_new(&bus);
    if (result >= 0) {
        result = sd_bus_set_address(bus, address.c_str());
    }
    if (result >= 0) {
        result = sd_bus_set_bus_client(bus, 1);
    }
    if (result >= 0) {
        result = sd_bus_start(bus);
    }
    if (result < 0) {
        failure = "cannot connect to the bus at " + address + ": " + std::strerror(-result);
        sd_bus_unref(bus);
        return nullptr;
    }
    return ABusConnection(bus);
}
