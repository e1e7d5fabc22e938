/*
 * Wraps one sd-bus connection so that a poll loop can wait on it: Fd, Events and TimeoutMs say
 * what to poll and for how long, and Process then drains what arrived. A failed open or a
 * processing error leaves the pointer null, and from then on the methods answer as if there were
 * no bus.
 */
#include "wayland/Bus.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

ABus::ABus(AKind kind) {
    sd_bus* opened = nullptr;
    const int result = kind == bkSession ? sd_bus_open_user(&opened) : sd_bus_open_system(&opened);
    if (result >= 0) {
        bus = opened;
    }
}

ABus::~ABus() {
    sd_bus_flush_close_unref(bus);
}

int ABus::Fd() const {
    return bus != nullptr ? sd_bus_get_fd(bus) : -1;
}

short ABus::Events() const {
    const int events = bus != nullptr ? sd_bus_get_events(bus) : 0;
    // POLLIN is polled when there is no bus or when sd-bus asks for no events.
    return static_cast<short>(events > 0 ? events : POLLIN);
}

int ABus::TimeoutMs() const {
    std::uint64_t until = 0;
    if (bus == nullptr || sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX) {
        return -1;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
    // Rounds up so that the loop does not wake before the deadline: 1500 microseconds left gives 2
    // ms.
    return until <= nowUs ? 0 : static_cast<int>((until - nowUs + 999) / 1000);
}

bool ABus::Process() {
    if (bus == nullptr) {
        return false;
    }
    // Calls sd_bus_process until it returns 0, which means nothing more is queued.
    for (;;) {
        const int result = sd_bus_process(bus, nullptr);
        if (result < 0) {
            sd_bus_flush_close_unref(bus);
            bus = nullptr;
            return false;
        }
        if (result == 0) {
            return true;
        }
    }
}
