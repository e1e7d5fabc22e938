/*
 * Runs python3-dbusmock mocks of the power services on the object's own system bus and changes
 * their properties over one sd-bus connection. The constructor stops at the first trouble: a bus
 * that is not ready or cannot be reached leaves failure set, and the first service that does not
 * start keeps the rest from starting. Every setter goes through Call, which writes the reason of a
 * failed call into failure, so Ready turns false after any refused change too.
 */
#include "linux/tests/PowerServices.h"

#include <systemd/sd-bus.h>

#include <cstdarg>

namespace {

struct AServiceName {
    const char* name;
    const char* path;
    const char* interface;
};

// Indexed by APowerService, so the entries must stay in the enum's order: UPower, the first
// profiles name, the newer one.
constexpr AServiceName SERVICES[] = {
    {"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
};

constexpr const char* DISPLAY_DEVICE = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";
constexpr const char* MOCK_INTERFACE = "org.freedesktop.DBus.Mock";
// A method of the test's own on the UPower mock: sets OnBattery and names it as invalidated.
constexpr const char* TEST_INTERFACE = "test.PowerServices";

} // namespace

APowerServices::APowerServices(std::initializer_list<APowerService> running) {
    if (!bus.Ready()) {
        failure = "the system bus did not start: " + bus.Log();
        return;
    }
    connection = ConnectToBus(bus.Address(), failure);
    if (!connection) {
        return;
    }
    for (APowerService service : running) {
        if (!Start(service)) {
            return;
        }
    }
}

bool APowerServices::Start(APowerService service, const std::string& parameters) {
    const AServiceName& s = SERVICES[service];
    // Debian's Python, where python3-dbusmock is, whatever python3 the PATH finds first.
    std::vector<std::string> arguments{"-m", "dbusmock", "--system"};
    // The two templates bring their services' properties; the newer name gets a bare mock given
    // its name, path and interface, and its ActiveProfile is added below.
    switch (service) {
    case pwUPower:
        arguments.insert(arguments.end(), {"--template", "upower"});
        break;
    case pwProfiles:
        arguments.insert(arguments.end(), {"--template", "power_profiles_daemon"});
        break;
    case pwNewerProfiles:
        arguments.insert(arguments.end(), {s.name, s.path, s.interface});
        break;
    }
    if (!parameters.empty() && service != pwNewerProfiles) { // no template there
        arguments.insert(arguments.end(), {"--parameters", parameters});
    }
    // Assigning destroys any earlier mock of the same service, as Stop does.
    auto& mock = mocks[service];
    mock = std::make_unique<AChildProcess>("/usr/bin/python3", arguments, Environment());
    // Waits up to 20 s for the name to appear, giving up early if the mock exits; the mock must
    // still be running afterwards, so one that took its name and then died also fails.
    if (!mock->Started() || !WaitFor([&] { return !mock->Running() || bus.Serves(s.name); }, 20s) ||
        !mock->Running()) {
        failure = std::string("the mock of ") + s.name + " did not start: " + mock->ErrorOutput();
        return false;
    }
    // The UPower mock gets the test's own method, whose Python body sets OnBattery and emits
    // PropertiesChanged with an empty map of values and OnBattery only among the invalidated
    // names. The newer name's mock gets ActiveProfile, starting balanced.
    switch (service) {
    case pwUPower:
        return Call(s.name, s.path, MOCK_INTERFACE, "AddMethod", "sssss", TEST_INTERFACE,
                    "SetOnBatteryNamingItOnly", "b", "",
                    "self.props['org.freedesktop.UPower']['OnBattery'] = args[0]\n"
                    "self.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', "
                    "'sa{sv}as', ['org.freedesktop.UPower', {}, ['OnBattery']])");
    case pwNewerProfiles:
        return Call(s.name, s.path, MOCK_INTERFACE, "AddProperty", "ssv", s.interface,
                    "ActiveProfile", "s", "balanced");
    default:
        return true;
    }
}

void APowerServices::Stop(APowerService service) {
    mocks[service].reset(); // killed: the bus sees its names go
    // Waits up to 10 s for the name to leave the bus; a name still there afterwards is not
    // reported.
    WaitFor([&] { return !bus.Serves(SERVICES[service].name); }, 10s);
}

bool APowerServices::SetOnBattery(bool onBattery) {
    const AServiceName& s = SERVICES[pwUPower];
    // The boolean goes through the variable arguments as an int, which is what sd-bus reads for
    // "b".
    return Call(s.name, s.path, PROPERTIES_INTERFACE, "Set", "ssv", s.interface, "OnBattery", "b",
                static_cast<int>(onBattery));
}

bool APowerServices::SetWarningLevel(std::uint32_t level) {
    const AServiceName& s = SERVICES[pwUPower];
    return Call(s.name, DISPLAY_DEVICE, PROPERTIES_INTERFACE, "Set", "ssv",
                "org.freedesktop.UPower.Device", "WarningLevel", "u", level);
}

bool APowerServices::SetProfile(APowerService service, const std::string& profile) {
    const AServiceName& s = SERVICES[service];
    return Call(s.name, s.path, PROPERTIES_INTERFACE, "Set", "ssv", s.interface, "ActiveProfile",
                "s", profile.c_str());
}

bool APowerServices::SetOnBatteryNamingItOnly(bool onBattery) {
    const AServiceName& s = SERVICES[pwUPower];
    return Call(s.name, s.path, TEST_INTERFACE, "SetOnBatteryNamingItOnly", "b",
                static_cast<int>(onBattery));
}

bool APowerServices::Call(const char* service, const char* path, const char* interface,
                          const char* method, const char* signature, ...) {
    // Without a connection nothing is sent, and failure keeps the reason the constructor gave.
    if (!connection) {
        return false;
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int result =
        sd_bus_message_new_method_call(connection.get(), &call, service, path, interface, method);
    if (result >= 0) {
        va_list values;
        va_start(values, signature);
        result = sd_bus_message_appendv(call, signature, values);
        va_end(values);
    }
    if (result >= 0) {
        // The timeout is in microseconds: 10 s.
        result = sd_bus_call(connection.get(), call, 10'000'000, &error, &reply);
    }
    // error.message is set only when the far side answered with an error; a message that could not
    // be built or sent leaves it null.
    if (result < 0) {
        failure = std::string(interface) + "." + method + " on " + service + path +
                  " failed: " + (error.message != nullptr ? error.message : "cannot send it");
    }
    // Freed on every path; sd-bus's free and unref accept null, so a call that was never made
    // needs no guard.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return result >= 0;
}
