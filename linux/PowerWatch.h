// The watch on the machine's power supply that the Linux front ends' frame loops wait on beside
// their display connection. It reads, and then follows through their PropertiesChanged signals,
// UPower's OnBattery (org.freedesktop.UPower, /org/freedesktop/UPower) and the WarningLevel of its
// display device (/org/freedesktop/UPower/devices/DisplayDevice), and power-profiles-daemon's
// ActiveProfile under both of its names: net.hadess.PowerProfiles (/net/hadess/PowerProfiles) and
// the newer org.freedesktop.UPower.PowerProfiles (/org/freedesktop/UPower/PowerProfiles).
// A service that starts later is read when it takes its name, and one that ends counts as saying
// nothing again. It talks to the system bus through sd-bus: libsystemd is small and on every
// systemd desktop already, and its calls can all be made without waiting, so the loop never
// stalls on the bus. Nothing here starts a service that is not running.
//
// Without a system bus, UPower or power-profiles-daemon, or when the bus goes away, the readings
// stay those of a machine on mains, without a word: the program runs as it always did.
//
// In a frame loop:
//     APowerWatch power;                         // connects and asks; never waits
//     ...
//     pollfd sources[] = {display, stops, power.PollEntry()};
//     poll(sources, 3, the earlier of the loop's own wait and power.MaxWait());
//     if (power.Due(sources[2])) {
//         power.Process();                       // true when the readings changed
//     }
//     APowerPace pace = PowerPaceOf(power.State(), options.onBattery);   // linux/PowerRule.h
#pragma once

#include <poll.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "linux/PowerRule.h"

struct sd_bus;
struct sd_bus_message;

class APowerWatch {
public:
    // Connects to the system bus at the address DBUS_SYSTEM_BUS_ADDRESS names, else at the usual
    // socket, and asks for the readings; the answers come through Process.
    APowerWatch();
    ~APowerWatch();
    APowerWatch(const APowerWatch&) = delete;
    APowerWatch& operator=(const APowerWatch&) = delete;

    // Whether there is a bus to watch (false without one, and once it has gone).
    bool Connected() const { return bus != nullptr; }

    // The entry for the loop's poll(): the bus's descriptor and the events to wait for on it (it
    // asks to write too while messages wait to be sent). Without a bus the descriptor is -1,
    // which poll() passes over.
    pollfd PollEntry() const;
    // The longest the loop may sleep before Process is due even when the descriptor stays quiet
    // (a call's answer overdue, a message already read): milliseconds, 0 for now, -1 for as long
    // as it likes.
    int MaxWait() const;
    // Whether Process is due after a poll() that was given PollEntry() as `entry`.
    bool Due(const pollfd& entry) const { return entry.revents != 0 || MaxWait() == 0; }
    // Handles everything the bus has brought, without waiting; true when the readings changed.
    // A broken connection is closed, and the readings are those of mains from then on.
    bool Process();

    // Waits up to `milliseconds` for the answers to the first questions, so that a program that
    // starts on a low battery does not first show a few frames; returns at once without a bus.
    void AwaitFirstAnswers(int milliseconds);

    const APowerReadings& Readings() const { return readings; }
    APowerState State() const { return PowerStateOf(readings); }

    // A property this watch reads: its service, object, interface and name.
    struct AProperty {
        const char* service;
        const char* path;
        const char* interface;
        const char* name;
    };
    static const std::array<AProperty, 4> PROPERTIES;

private:
    // What a callback needs: the watch and which property (or service) it is about.
    struct ACallbackData {
        APowerWatch* watch;
        std::size_t index;
    };

    // The bus's callbacks (PowerWatch.cpp), which take sd-bus's own types.
    friend struct APowerWatchCallbacks;

    void Ask(std::size_t property);
    // Takes the value of a property from a message at its variant; false when it is of another
    // type than the property's.
    bool ReadValue(std::size_t property, sd_bus_message* message);
    void Forget(const char* service);
    void UpdateReadings();
    void Close();

    sd_bus* bus = nullptr;
    std::array<ACallbackData, 4> callbackData{};
    // The values as the services gave them, in the order of PROPERTIES.
    bool onBattery = false;
    std::uint32_t warningLevel = APowerReadings{}.warningLevel;
    std::array<std::string, 2> profiles; // of both power-profiles-daemon names
    APowerReadings readings;
    int questionsOpen = 0; // Get calls not answered yet
};
