/*
 * Tracks whether every Wayland seat has been idle for a set time, through the ext-idle-notify or
 * KDE idle protocol bound in Bind, or else through Mutter's idle monitor on the session bus. Bind
 * must see the registry globals before Start, which chooses the source. With a Wayland protocol,
 * each seat in the map gets one notification object from Watch, whether the seat was known at
 * Start or added later. Per-seat idle flags feed SeatIdle, which folds them into one desktop
 * state. BecomeIdle and Resume fire the events only when that state changes, while the Mutter path
 * pairs an idle watch with a one-shot user-active watch.
 */
#include "wayland/IdleWatch_wayland.h"

#include <systemd/sd-bus.h>

#include <algorithm>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace {

constexpr const char* MUTTER_IDLE = "org.gnome.Mutter.IdleMonitor";
constexpr const char* MUTTER_IDLE_PATH = "/org/gnome/Mutter/IdleMonitor/Core";

} // namespace

AIdleWatch::AIdleWatch(AEvents events_) : events(std::move(events_)) {}

// Per-seat notifications are destroyed before the global objects that created them.
AIdleWatch::~AIdleWatch() {
    for (auto& [seat, notification] : seats) {
        if (notification.ext != nullptr) {
            ext_idle_notification_v1_destroy(notification.ext);
        }
        if (notification.kde != nullptr) {
            org_kde_kwin_idle_timeout_release(notification.kde);
        }
    }
    if (extNotifier != nullptr) {
        ext_idle_notifier_v1_destroy(extNotifier);
    }
    if (kdeIdle != nullptr) {
        org_kde_kwin_idle_destroy(kdeIdle);
    }
    sd_bus_slot_unref(mutterSignal);
}

bool AIdleWatch::Bind(wl_registry* registry, std::uint32_t name, const std::string& interface,
                      std::uint32_t) {
    // The version bound is always 1, whatever version the compositor advertises.
    if (interface == ext_idle_notifier_v1_interface.name) {
        extNotifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        return true;
    }
    if (interface == org_kde_kwin_idle_interface.name) {
        kdeIdle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
        return true;
    }
    return false;
}

const char* AIdleWatch::SourceName() const {
    if (!started) {
        return "none";
    }
    // ext-idle-notify is reported first because Watch prefers it when both globals were bound.
    if (extNotifier != nullptr) {
        return "ext-idle-notify";
    }
    if (kdeIdle != nullptr) {
        return "kde-idle";
    }
    // Started with neither Wayland global means Mutter was tried; Bus() is null once that
    // connection is gone.
    return Bus() != nullptr ? "mutter" : "none";
}

bool AIdleWatch::Start(int timeoutMs_) {
    timeoutMs = timeoutMs_;
    // With no Wayland idle global, Mutter is the only remaining source, and its result alone
    // decides started.
    if (extNotifier == nullptr && kdeIdle == nullptr) {
        started = StartMutter();
        return started;
    }
    started = true;
    // Seats announced before Start were only recorded by SeatAdded; they get their notifications
    // here.
    for (auto& [seat, notification] : seats) {
        Watch(seat);
    }
    return true;
}

void AIdleWatch::SeatAdded(wl_seat* seat) {
    // emplace leaves an existing entry, and its notification, untouched for a seat already known.
    seats.emplace(seat, ASeatNotification{});
    if (started) {
        Watch(seat);
    }
}

void AIdleWatch::SeatRemoved(wl_seat* seat) {
    const auto found = seats.find(seat);
    if (found == seats.end()) {
        return;
    }
    if (found->second.ext != nullptr) {
        ext_idle_notification_v1_destroy(found->second.ext);
    }
    if (found->second.kde != nullptr) {
        org_kde_kwin_idle_timeout_release(found->second.kde);
    }
    seats.erase(found);
}

void AIdleWatch::Watch(wl_seat* seat) {
    // operator[] adds an entry for an unknown seat. An existing notification makes the call a
    // no-op, so Start and SeatAdded can both reach a seat without doubling it.
    ASeatNotification& notification = seats[seat];
    if (notification.ext != nullptr || notification.kde != nullptr) {
        return;
    }
    if (extNotifier != nullptr) {
        notification.ext = ext_idle_notifier_v1_get_idle_notification(
            extNotifier, static_cast<std::uint32_t>(timeoutMs), seat);
        // Static listener tables outlive every proxy; this travels as the user data that the
        // static callbacks cast back.
        static const ext_idle_notification_v1_listener listener = {ExtIdled, ExtResumed};
        ext_idle_notification_v1_add_listener(notification.ext, &listener, this);
    } else if (kdeIdle != nullptr) {
        notification.kde =
            org_kde_kwin_idle_get_idle_timeout(kdeIdle, seat, static_cast<std::uint32_t>(timeoutMs));
        static const org_kde_kwin_idle_timeout_listener listener = {KdeIdle, KdeResumed};
        org_kde_kwin_idle_timeout_add_listener(notification.kde, &listener, this);
    }
}

void AIdleWatch::ExtIdled(void* data, ext_idle_notification_v1* notification) {
    static_cast<AIdleWatch*>(data)->SeatIdle(notification, true);
}

void AIdleWatch::ExtResumed(void* data, ext_idle_notification_v1* notification) {
    static_cast<AIdleWatch*>(data)->SeatIdle(notification, false);
}

void AIdleWatch::KdeIdle(void* data, org_kde_kwin_idle_timeout* timeout) {
    static_cast<AIdleWatch*>(data)->SeatIdle(timeout, true);
}

void AIdleWatch::KdeResumed(void* data, org_kde_kwin_idle_timeout* timeout) {
    static_cast<AIdleWatch*>(data)->SeatIdle(timeout, false);
}

// Example with seats A and B: A idles, nothing fires; B idles, all are idle and idled fires; A
// resumes, not all are idle and this is a resume, so resumed fires. A seat going idle while
// another is active fires nothing.
void AIdleWatch::SeatIdle(void* notification, bool seatIdle) {
    for (auto& [seat, known] : seats) {
        // A seat holds only one of the two protocol objects, so the reporting pointer matches at
        // most one field.
        if (known.ext == notification || known.kde == notification) {
            known.idle = seatIdle;
        }
    }
    // An empty seat map never counts as idle.
    const bool all = !seats.empty() && std::all_of(seats.begin(), seats.end(), [](const auto& s) {
        return s.second.idle;
    });
    if (all) {
        BecomeIdle();
    } else if (!seatIdle) {
        Resume();
    }
}

void AIdleWatch::BecomeIdle() {
    // The flag makes repeated idle reports fire idled only once.
    if (!idle) {
        idle = true;
        events.idled();
    }
}

void AIdleWatch::Resume() {
    // resumed fires only after idled, never for activity while the desktop is already active.
    if (idle) {
        idle = false;
        events.resumed();
    }
}

bool AIdleWatch::StartMutter() {
    mutterBus = std::make_unique<ABus>(ABus::bkSession);
    if (!mutterBus->Connected()) {
        return false;
    }
    sd_bus* bus = mutterBus->Get();
    // The signal match is registered before AddIdleWatch, so WatchFired is subscribed to before
    // the watch exists.
    if (sd_bus_match_signal(bus, &mutterSignal, MUTTER_IDLE, MUTTER_IDLE_PATH, MUTTER_IDLE,
                            "WatchFired", MutterWatchFired, this) < 0) {
        return false;
    }
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int called =
        sd_bus_call_method(bus, MUTTER_IDLE, MUTTER_IDLE_PATH, MUTTER_IDLE, "AddIdleWatch", &error,
                           &reply, "t", static_cast<std::uint64_t>(timeoutMs));
    // AddIdleWatch takes the time as a uint64 of milliseconds and answers with the watch's uint32
    // id. The reply is read only when the call succeeded.
    const bool watching = called >= 0 && sd_bus_message_read(reply, "u", &idleWatch) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (!watching) {
        // Dropping the bus makes Bus() null, so SourceName reports none and the loop has no bus to
        // wait on.
        mutterBus.reset();
    }
    return watching;
}

int AIdleWatch::MutterWatchFired(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<AIdleWatch*>(data);
    std::uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) < 0) {
        return 0;
    }
    // Any id that matches neither watch is ignored.
    if (id == self->idleWatch) {
        // Mutter tells of the user's return once per watch: one for each idle time.
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(self->mutterBus->Get(), MUTTER_IDLE, MUTTER_IDLE_PATH, MUTTER_IDLE,
                               "AddUserActiveWatch", nullptr, &reply, "") >= 0) {
            sd_bus_message_read(reply, "u", &self->activeWatch);
        }
        sd_bus_message_unref(reply);
        // Idleness is reported even if adding the active watch failed, but then no resume can
        // follow from Mutter.
        self->BecomeIdle();
    } else if (id == self->activeWatch && id != 0) {
        self->activeWatch = 0;
        self->Resume();
    }
    return 0;
}
