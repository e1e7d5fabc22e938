// When the desktop has been idle for a while, and when the user is back: from the compositor's
// ext_idle_notifier_v1 (KWin, sway 1.8 and later, Hyprland, niri, COSMIC), else its
// org_kde_kwin_idle (sway 1.7 and other wlroots compositors of its age), else Mutter's idle monitor
// on the session bus (GNOME). Every seat counts: the desktop is idle when every seat has been idle
// that long, and the user is back on input on any seat, wherever it went (a lock screen, a key the
// compositor keeps for itself). These sources honour the desktop's idle inhibitors (a video
// playing) as they do for its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <systemd/sd-bus.h>
#include <wayland-client.h>

#include "wayland/Bus.h"

struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

class AIdleWatch {
public:
    struct AEvents {
        std::function<void()> idled;   // the desktop has been idle for the time asked
        std::function<void()> resumed; // after idled: the user is back
    };
    explicit AIdleWatch(AEvents events);
    ~AIdleWatch();
    AIdleWatch(const AIdleWatch&) = delete;
    AIdleWatch& operator=(const AIdleWatch&) = delete;

    // Takes the global if it is an idle protocol's; true when it did.
    bool Bind(wl_registry* registry, std::uint32_t name, const std::string& interface,
              std::uint32_t version);
    // Starts watching for `timeoutMs` of idleness on the seats there are and those added later;
    // false when the desktop offers no idle source at all.
    bool Start(int timeoutMs);
    void SeatAdded(wl_seat* seat);
    void SeatRemoved(wl_seat* seat);
    // The source in use, for the trace: ext-idle-notify, kde-idle, mutter or none.
    const char* SourceName() const;
    // The session bus when Mutter is the source (the run's loop waits on it), else null.
    ABus* Bus() const { return mutterBus && mutterBus->Connected() ? mutterBus.get() : nullptr; }
    bool Idle() const { return idle; }

private:
    struct ASeatNotification {
        ext_idle_notification_v1* ext = nullptr;
        org_kde_kwin_idle_timeout* kde = nullptr;
        bool idle = false;
    };
    void Watch(wl_seat* seat);
    static void ExtIdled(void* data, ext_idle_notification_v1* notification);
    static void ExtResumed(void* data, ext_idle_notification_v1* notification);
    static void KdeIdle(void* data, org_kde_kwin_idle_timeout* timeout);
    static void KdeResumed(void* data, org_kde_kwin_idle_timeout* timeout);
    // A seat's notification changed: the desktop as a whole idles or resumes.
    void SeatIdle(void* notification, bool idle);
    bool StartMutter();
    static int MutterWatchFired(sd_bus_message* message, void* data, sd_bus_error*);
    void BecomeIdle();
    void Resume();

    AEvents events;
    ext_idle_notifier_v1* extNotifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    int timeoutMs = 0;
    bool started = false;
    std::map<wl_seat*, ASeatNotification> seats;
    bool idle = false;
    // Mutter's idle monitor.
    std::unique_ptr<ABus> mutterBus;
    sd_bus_slot* mutterSignal = nullptr;
    std::uint32_t idleWatch = 0;
    std::uint32_t activeWatch = 0;
};
