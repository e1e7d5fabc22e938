/*
 * Keeps power readings current over the system bus without ever blocking. The constructor queues a
 * match for each property's PropertiesChanged and each service's NameOwnerChanged, then a Get for
 * every property; replies and signals arrive inside Process, reaching the callbacks with an
 * ACallbackData naming the watch and a property index. The callbacks store raw values,
 * UpdateReadings folds them into readings, and Process compares readings before and after to
 * report a change. Close drops the bus and restores every mains default.
 */
#include "linux/PowerWatch.h"

#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";
constexpr const char* POWER_SAVER_PROFILE = "power-saver";

// The indices in APowerWatch::PROPERTIES.
enum : std::size_t {
    // Kept in PROPERTIES' order: ReadValue and Forget switch on these, treating every index from
    // profileProperty on as a profile stored at index minus profileProperty, so 2 and 3 become
    // profiles[0] and profiles[1].
    onBatteryProperty,
    warningLevelProperty,
    profileProperty,
    newerProfileProperty
};

// The D-Bus type of each property's value, in the same order.
constexpr const char* PROPERTY_TYPES[] = {"b", "u", "s", "s"};

// A match whose installation failed leaves the watch without that signal; the readings it made
// stay good, so the connection is kept.
int IgnoreFailedMatch(sd_bus_message*, void*, sd_bus_error*) {
    return 0;
}

std::uint64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

} // namespace

struct APowerWatchCallbacks {
    static int OnGetAnswer(sd_bus_message* message, void* data, sd_bus_error*);
    static int OnPropertiesChanged(sd_bus_message* message, void* data, sd_bus_error*);
    static int OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*);
};

// Entries of one service must stay adjacent: the constructor adds an owner watch only where the
// service differs from the entry before, here at indices 0, 2 and 3.
const std::array<APowerWatch::AProperty, 4> APowerWatch::PROPERTIES = {{
    {"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower", "OnBattery"},
    {"org.freedesktop.UPower", "/org/freedesktop/UPower/devices/DisplayDevice",
     "org.freedesktop.UPower.Device", "WarningLevel"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles",
     "ActiveProfile"},
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles", "ActiveProfile"},
}};

APowerWatch::APowerWatch() {
    // Filled before anything else: every match and Get hands sd-bus a pointer into this array,
    // which stays put because the watch cannot be copied.
    for (std::size_t i = 0; i < PROPERTIES.size(); ++i) {
        callbackData[i] = {this, i};
    }
    // Connecting to a socket on this machine is immediate; the greeting and everything after it
    // go through Process.
    if (sd_bus_open_system(&bus) < 0) {
        bus = nullptr;
        return;
    }
    // The matches go first: a change made between a question and its answer is then not missed
    // (the bus handles a client's messages in order).
    bool good = true;
    for (std::size_t i = 0; i < PROPERTIES.size() && good; ++i) {
        const AProperty& p = PROPERTIES[i];
        // arg0 is the interface whose properties changed, so each match passes only that
        // property's interface.
        const std::string changes = std::string("type='signal',sender='") + p.service + "',path='" +
                                    p.path + "',interface='" + PROPERTIES_INTERFACE +
                                    "',member='PropertiesChanged',arg0='" + p.interface + "'";
        good = sd_bus_add_match_async(bus, nullptr, changes.c_str(),
                                      APowerWatchCallbacks::OnPropertiesChanged, IgnoreFailedMatch,
                                      &callbackData[i]) >= 0;
        // One owner watch per service, with the data of its first property.
        if (i == 0 || std::strcmp(PROPERTIES[i - 1].service, p.service) != 0) {
            const std::string owner =
                std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/"
                            "DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                            "arg0='") +
                p.service + "'";
            good = good && sd_bus_add_match_async(bus, nullptr, owner.c_str(),
                                                  APowerWatchCallbacks::OnNameOwnerChanged,
                                                  IgnoreFailedMatch, &callbackData[i]) >= 0;
        }
    }
    for (std::size_t i = 0; i < PROPERTIES.size() && good; ++i) {
        Ask(i);
    }
    if (!good) {
        Close();
    }
}

APowerWatch::~APowerWatch() {
    Close();
}

void APowerWatch::Close() {
    if (bus != nullptr) {
        // Nothing sent needs to arrive: no flush, which could wait on a stuck bus.
        sd_bus_close_unref(bus);
        bus = nullptr;
    }
    // Resetting and refolding makes a lost bus read as mains; questionsOpen at 0 ends
    // AwaitFirstAnswers' wait.
    onBattery = false;
    warningLevel = APowerReadings{}.warningLevel;
    profiles = {};
    questionsOpen = 0;
    UpdateReadings();
}

// Queues a Get for one property; each step runs only if the one before succeeded, and call is
// unreferenced in every case, sd_bus_message_unref taking null too.
void APowerWatch::Ask(std::size_t property) {
    const AProperty& p = PROPERTIES[property];
    sd_bus_message* call = nullptr;
    int result =
        sd_bus_message_new_method_call(bus, &call, p.service, p.path, PROPERTIES_INTERFACE, "Get");
    if (result >= 0) {
        result = sd_bus_message_append(call, "ss", p.interface, p.name);
    }
    if (result >= 0) {
        // A service that is not running is not started for this: it then says nothing.
        result = sd_bus_message_set_auto_start(call, 0);
    }
    if (result >= 0) {
        // A null slot leaves the pending call to the bus; timeout 0 means sd-bus's default, after
        // which the answer comes as a method error.
        result = sd_bus_call_async(bus, nullptr, call, APowerWatchCallbacks::OnGetAnswer,
                                   &callbackData[property], 0);
    }
    sd_bus_message_unref(call);
    if (result >= 0) {
        ++questionsOpen;
    }
}

// Expects the message positioned at a variant; the signature inside is checked against
// PROPERTY_TYPES before reading, so an OnBattery sent as 'u' leaves onBattery as it was.
bool APowerWatch::ReadValue(std::size_t property, sd_bus_message* message) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0 || type != 'v' ||
        contents == nullptr || std::strcmp(contents, PROPERTY_TYPES[property]) != 0) {
        sd_bus_message_skip(message, "v");
        return false;
    }
    switch (property) {
    case onBatteryProperty: {
        int value = 0;
        if (sd_bus_message_read(message, "v", "b", &value) < 0) {
            return false;
        }
        onBattery = value != 0;
        return true;
    }
    case warningLevelProperty: {
        std::uint32_t value = 0;
        if (sd_bus_message_read(message, "v", "u", &value) < 0) {
            return false;
        }
        warningLevel = value;
        return true;
    }
    default: {
        const char* value = nullptr;
        if (sd_bus_message_read(message, "v", "s", &value) < 0) {
            return false;
        }
        // The string points into the message; assigning it to a std::string copies it before the
        // message is freed.
        profiles[property - profileProperty] = value;
        return true;
    }
    }
}

// Resets each property of `service` to its default: for UPower both of its values, for a profile
// name its own slot.
void APowerWatch::Forget(const char* service) {
    for (std::size_t i = 0; i < PROPERTIES.size(); ++i) {
        if (std::strcmp(PROPERTIES[i].service, service) != 0) {
            continue;
        }
        switch (i) {
        case onBatteryProperty:
            onBattery = false;
            break;
        case warningLevelProperty:
            warningLevel = APowerReadings{}.warningLevel;
            break;
        default:
            profiles[i - profileProperty].clear();
            break;
        }
    }
}

// readings changes only here, and Process compares only readings. powerSaver holds while either
// profile name reports power-saver, an empty slot counting as not.
void APowerWatch::UpdateReadings() {
    readings.onBattery = onBattery;
    readings.warningLevel = warningLevel;
    readings.powerSaver = std::any_of(profiles.begin(), profiles.end(), [](const std::string& p) {
        return p == POWER_SAVER_PROFILE;
    });
}

int APowerWatchCallbacks::OnGetAnswer(sd_bus_message* message, void* data, sd_bus_error*) {
    const APowerWatch::ACallbackData& d = *static_cast<APowerWatch::ACallbackData*>(data);
    // Any reply, error or not, closes one question; the count never goes below 0.
    d.watch->questionsOpen = std::max(0, d.watch->questionsOpen - 1);
    // An error (no such service or property, no answer in time) leaves the value as it was: a
    // service that is not there says nothing.
    if (!sd_bus_message_is_method_error(message, nullptr) && d.watch->ReadValue(d.index, message)) {
        d.watch->UpdateReadings();
    }
    return 0;
}

// The signal carries the interface, a dictionary of changed values and a list of names changed
// without values; only this property's entry is read, every other value skipped to keep the reader
// in step.
int APowerWatchCallbacks::OnPropertiesChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const APowerWatch::ACallbackData& d = *static_cast<APowerWatch::ACallbackData*>(data);
    const APowerWatch::AProperty& p = APowerWatch::PROPERTIES[d.index];
    const char* interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0 ||
        std::strcmp(interface, p.interface) != 0 ||
        sd_bus_message_enter_container(message, 'a', "{sv}") < 0) {
        return 0;
    }
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0) {
            return 0;
        }
        if (std::strcmp(name, p.name) == 0) {
            d.watch->ReadValue(d.index, message);
        } else {
            sd_bus_message_skip(message, "v");
        }
        if (sd_bus_message_exit_container(message) < 0) {
            return 0;
        }
    }
    d.watch->UpdateReadings();
    if (sd_bus_message_exit_container(message) < 0) {
        return 0;
    }
    // A property named without its value has changed all the same: asked for anew.
    char** invalidated = nullptr;
    // sd_bus_message_read_strv allocates the array and each name, so both are freed here, every
    // string even after the property has been asked for.
    if (sd_bus_message_read_strv(message, &invalidated) >= 0 && invalidated != nullptr) {
        bool asked = false;
        for (char** name = invalidated; *name != nullptr; ++name) {
            if (!asked && std::strcmp(*name, p.name) == 0) {
                d.watch->Ask(d.index);
                asked = true;
            }
            std::free(*name);
        }
        std::free(static_cast<void*>(invalidated));
    }
    return 0;
}

int APowerWatchCallbacks::OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const APowerWatch::ACallbackData& d = *static_cast<APowerWatch::ACallbackData*>(data);
    const char* service = APowerWatch::PROPERTIES[d.index].service;
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    // NameOwnerChanged carries the name, its old owner and its new one; the match already filters
    // on arg0, and the name is checked again here.
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0 ||
        std::strcmp(name, service) != 0) {
        return 0;
    }
    // What the old owner said no longer holds; a new one is asked.
    d.watch->Forget(service);
    d.watch->UpdateReadings();
    // An empty new owner means the service left; any other, a start or a takeover, gets every
    // property of the service asked anew, for UPower both of its own.
    if (newOwner != nullptr && *newOwner != '\0') {
        for (std::size_t i = 0; i < APowerWatch::PROPERTIES.size(); ++i) {
            if (std::strcmp(APowerWatch::PROPERTIES[i].service, service) == 0) {
                d.watch->Ask(i);
            }
        }
    }
    return 0;
}

pollfd APowerWatch::PollEntry() const {
    pollfd entry{-1, 0, 0};
    if (bus != nullptr) {
        entry.fd = sd_bus_get_fd(bus);
        const int events = sd_bus_get_events(bus);
        entry.events = static_cast<short>(events > 0 ? events : POLLIN);
    }
    return entry;
}

int APowerWatch::MaxWait() const {
    std::uint64_t due = 0;
    // The deadline is absolute, UINT64_MAX for none; no bus or no deadline lets the loop sleep as
    // it likes.
    if (bus == nullptr || sd_bus_get_timeout(bus, &due) < 0 || due == UINT64_MAX) {
        return -1;
    }
    const std::uint64_t now = MonotonicMicroseconds();
    if (due <= now) {
        return 0;
    }
    // Rounded up so the loop does not wake just before the deadline: 1500 µs ahead gives (1500 +
    // 999) / 1000 = 2 ms; capped at INT_MAX for poll().
    return static_cast<int>(std::min<std::uint64_t>((due - now + 999) / 1000, INT_MAX));
}

bool APowerWatch::Process() {
    if (bus == nullptr) {
        return false;
    }
    const APowerReadings before = readings;
    for (;;) {
        // sd_bus_process handles at most one message per call, running its callbacks, and returns
        // 0 once nothing is left, so the loop drains the bus.
        const int result = sd_bus_process(bus, nullptr);
        if (result < 0) {
            Close(); // the bus went away, or refused this client
            break;
        }
        if (result == 0) {
            break;
        }
    }
    // Only the net change counts: a value that changes and returns within one call reports false.
    return readings != before;
}

void APowerWatch::AwaitFirstAnswers(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Process();
    while (bus != nullptr && questionsOpen > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            break;
        }
        const int due = MaxWait();
        pollfd entry = PollEntry();
        // -1 from MaxWait means no deadline of the bus's own, so only the time left bounds the
        // wait.
        poll(&entry, 1, due < 0 ? static_cast<int>(left) : std::min(due, static_cast<int>(left)));
        Process();
    }
}
