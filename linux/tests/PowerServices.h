// The machine's power services as mocks (python3-dbusmock) on a system bus of the test's own:
// UPower (its template), power-profiles-daemon under its first name (its template) and under its
// newer one (a plain mock given the same property), so that the programs under test, pointed at
// the bus by DBUS_SYSTEM_BUS_ADDRESS, can be put on battery, on a low battery or in power-saver,
// and back, while they run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "linux/tests/ChildProcess.h"
#include "linux/tests/PrivateBus.h"

enum APowerService {
    pwUPower,        // org.freedesktop.UPower
    pwProfiles,      // net.hadess.PowerProfiles
    pwNewerProfiles, // org.freedesktop.UPower.PowerProfiles
};

class APowerServices {
public:
    // Starts the bus, and on it the services named (they start on mains: not on battery, no
    // warning, the balanced profile).
    explicit APowerServices(std::initializer_list<APowerService> running = {pwUPower, pwProfiles});

    // Whether the bus and every service asked for are up; Failure says why not.
    bool Ready() const { return failure.empty(); }
    const std::string& Failure() const { return failure; }
    // DBUS_SYSTEM_BUS_ADDRESS for a program under test.
    const std::string& Address() const { return bus.Address(); }
    std::map<std::string, std::string> Environment() const {
        return {{"DBUS_SYSTEM_BUS_ADDRESS", bus.Address()}};
    }

    // Starts a service (false, with Failure set, when it does not take its name), or ends it
    // (its name goes from the bus). `parameters` (JSON) are its template's: {"OnBattery": true}
    // for UPower, {"ActiveProfile": "power-saver"} for power-profiles-daemon's first name (the
    // newer name's mock has no template: it starts balanced).
    bool Start(APowerService service, const std::string& parameters = "");
    void Stop(APowerService service);

    // Each sets a property as the service itself would, with its PropertiesChanged signal; false,
    // with Failure set, when the mock refused.
    bool SetOnBattery(bool onBattery);
    bool SetWarningLevel(std::uint32_t level); // of UPower's display device
    bool SetProfile(APowerService service, const std::string& profile);
    // Sets OnBattery and tells of it by name only: a PropertiesChanged that lists it among the
    // invalidated properties, without its value.
    bool SetOnBatteryNamingItOnly(bool onBattery);

    // The bus's daemon, to end it while a client runs.
    AChildProcess* BusDaemon() { return bus.Daemon(); }

private:
    bool Call(const char* service, const char* path, const char* interface, const char* method,
              const char* signature, ...);

    ASystemBus bus;
    ABusConnection connection;
    std::unique_ptr<AChildProcess> mocks[3];
    std::string failure;
};
