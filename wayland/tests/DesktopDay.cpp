/*
 * Starts python3-dbusmock's logind template on a private system bus, adds the session c1 on seat0
 * and makes calls on that session. Every failed step returns early and leaves ready false, so
 * Ready is true only when all steps succeeded.
 */
#include "wayland/tests/DesktopDay.h"

#include <systemd/sd-bus.h>

namespace {

constexpr const char* LOGIND = "org.freedesktop.login1";
constexpr const char* SESSION_PATH = "/org/freedesktop/login1/session/c1";
constexpr const char* SESSION = "org.freedesktop.login1.Session";

} // namespace

AMockLogind::AMockLogind() {
    if (!bus.Ready()) {
        return;
    }
    mock = std::make_unique<AChildProcess>(
        "/usr/bin/python3", std::vector<std::string>{"-m", "dbusmock", "--template", "logind"},
        std::map<std::string, std::string>{{"DBUS_SYSTEM_BUS_ADDRESS", bus.Address()}});
    // This waits up to 30 s for the mock to own the logind name or to exit. The last check catches
    // the case where it exited instead.
    if (!mock->Started() ||
        !WaitFor([&] { return !mock->Running() || bus.Serves(LOGIND); }, 30s) ||
        !mock->Running()) {
        return;
    }
    std::string failure;
    client = ConnectToBus(bus.Address(), failure);
    if (!client) {
        return;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // AddSession receives "c1", "seat0", uid 0, "root" and the boolean 1. The mock's error is
    // freed unread; only the result's sign counts.
    const int added = sd_bus_call_method(client.get(), LOGIND, "/org/freedesktop/login1",
                                         "org.freedesktop.DBus.Mock", "AddSession", &error,
                                         nullptr, "ssusb", "c1", "seat0", 0u, "root", 1);
    sd_bus_error_free(&error);
    ready = added >= 0;
}

AMockLogind::~AMockLogind() {
    // The client connection is closed before the mock is stopped. The mock gets SIGTERM and up to
    // 5 s to exit.
    client.reset();
    if (mock && mock->Running()) {
        mock->Signal(SIGTERM);
        mock->WaitForExit(5s);
    }
    mock.reset();
}

std::string AMockLogind::Log() const {
    // The mock's error output is appended only if the mock was made.
    return bus.Log() +
           (mock ? "logind's mock said:\n" + mock->ErrorOutput() : std::string());
}

std::map<std::string, std::string> AMockLogind::Environment() const {
    return {{"DBUS_SYSTEM_BUS_ADDRESS", bus.Address()}, {"XDG_SESSION_ID", "c1"}};
}

bool AMockLogind::Call(const std::string& method) {
    // Without a client this returns false. The empty signature sends no arguments, and errors are
    // discarded.
    return client && sd_bus_call_method(client.get(), LOGIND, SESSION_PATH, SESSION,
                                        method.c_str(), nullptr, nullptr, "") >= 0;
}

bool AMockLogind::SetLockedHint(bool locked) {
    return client && sd_bus_call_method(client.get(), LOGIND, SESSION_PATH, SESSION,
                                        "SetLockedHint", nullptr, nullptr, "b",
                                        locked ? 1 : 0) >= 0;
}
