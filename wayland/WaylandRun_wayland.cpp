#include "wayland/WaylandRun_wayland.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <libdecor.h>
#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "linux/FreedMemory.h"
#include "linux/PowerWatch.h"
#include "linux/StopSignals.h"
#include "scene/SceneBuilding.h"
#include "viewporter-client-protocol.h"
#include "wayland/IdleWatch_wayland.h"
#include "wayland/LockWatch.h"
#include "wayland/OutputSurface_wayland.h"
#include "wayland/Output_wayland.h"
#include "wayland/Seat_wayland.h"
#include "wayland/Trace.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The newest version of each global that this program speaks.
constexpr std::uint32_t COMPOSITOR_VERSION = 4; // damage_buffer
constexpr std::uint32_t LAYER_SHELL_VERSION = 4;
constexpr std::uint32_t WM_BASE_VERSION = 3;
constexpr std::uint32_t XDG_OUTPUT_VERSION = 3;
// The saver started by an idle daemon ends when the desktop reports the user back; the desktop
// reports that only after it reported idleness, which it does after this long.
constexpr int RESUME_WATCH_MS = 1000;
// How long the start waits for the power services' first answers (they come in a millisecond or
// two where the services run).
constexpr int POWER_ANSWER_MS = 250;

int Fail(const std::string& message) {
    std::fprintf(stderr, "zephirol-wayland: %s\n", message.c_str());
    return 1;
}

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t newest) {
    return static_cast<T*>(
        wl_registry_bind(registry, name, interface, offered < newest ? offered : newest));
}

class AWaylandRun {
public:
    // `handedSocket`: the connection is one a parent handed over (WAYLAND_SOCKET), whose end is
    // the run's normal end (a lock screen's plugin host closes it at unlock).
    AWaylandRun(wl_display* display, const AWaylandOptions& options, bool handedSocket);
    ~AWaylandRun();
    int Run(int stopSignals);

private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemoved(void* data, wl_registry* registry, std::uint32_t name);
    static void ShmFormat(void* data, wl_shm*, std::uint32_t format);
    static void Ping(void* data, xdg_wm_base* base, std::uint32_t serial);
    static void DecorationError(libdecor*, libdecor_error, const char* message);

    // An output is fully described, or described anew.
    void OutputDescribed(AWaylandOutput& output);
    // The trace's name of one of the program's surfaces ("?" for one it does not know).
    std::string LabelOf(const wl_surface* surface) const;
    // libdecor, made on first use; null when it cannot be.
    libdecor* ClientDecorations();
    void End(int status) {
        if (exitStatus < 0) {
            exitStatus = status;
        }
    }
    // Ends the run with status 1 and `message` (the first failure's, when there are several);
    // false, for the caller to return.
    bool Failed(const std::string& message) {
        if (failure.empty()) {
            failure = message;
        }
        End(1);
        return false;
    }
    // The connection failed: the end of a handed-over socket is the normal end, any other
    // failure the run's.
    bool ConnectionFailed();
    // Gives an output that is fully described its surface, when the run wants one there.
    void Cover(AWaylandOutput& output);
    // Whether the outputs' surfaces show parts of one world (--span), not scenes of their own.
    bool Spanning() const { return options.span && options.mode != wmWindow; }
    // With --span: forms the world over the outputs that have a surface, or forms it anew when
    // they came, went, moved or changed size, and gives each surface its part.
    void Span();
    // With --idle: the saver appears on every output, or goes (holding no buffers while it waits).
    void Show();
    void Hide();
    // The user is back (input on the saver, or anywhere the desktop saw it; q or Escape in the
    // window): the run ends, or with --idle the saver hides.
    void UserBack();
    // Starts watching the desktop's idleness and the session's lock, for the saver; false when
    // the run cannot go on (--idle where the desktop tells no idle time).
    bool WatchTheDesktop();
    // The buses the loop waits on besides the compositor (idleness, the lock): null where there
    // is none. Fixed, so that the loop allocates nothing on its way round.
    std::array<ABus*, 2> Buses();
    // The power supply's readings changed: every surface takes the pace they allow.
    void FollowPower();
    // Every surface of the run.
    std::vector<AOutputSurface*> Surfaces();
    // Drops the surfaces the compositor closed; ends the run when its window closed.
    void Tidy();
    // Binds the globals and covers the outputs; false when the run ended meanwhile (it cannot
    // go on here, a stop signal came, or input ended it).
    bool Start();
    // Dispatches the compositor's events, waiting on the connection and the stop signals together,
    // until `done` holds or the run ends (input that ends it, a stop signal, a failure); true when
    // `done` held first. Every wait of the run is this one, so that a compositor that never
    // answers cannot keep the program from a stop signal.
    bool Dispatch(const std::function<bool()>& done);
    // Waits until the compositor has handled everything sent so far and its answers are
    // dispatched; false when the run ended first.
    bool Roundtrip();
    std::string ConnectionError() const;
    // The outputs' names, for a message.
    std::string OutputNames() const;

    wl_display* display;
    const AWaylandOptions& options;
    bool handedSocket;
    wl_registry* registry = nullptr;
    bool registryAnswered = false; // every global of the first answer is bound
    // Surfaces are made from then on: once the run knows the desktop's state (locked, idle), so
    // that no change of it goes unseen while the saver already shows.
    bool covering = false;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::unique_ptr<ASpanShare> span; // with --span, while there are surfaces to show it
    std::vector<std::unique_ptr<AWaylandOutput>> outputs;
    std::vector<std::unique_ptr<AWaylandSeat>> seats;
    ASeatContext seatContext;
    AIdleWatch idle;
    std::unique_ptr<ALockWatch> lock;
    APowerWatch power;
    APowerPace pace; // as the power supply allows now
    bool powerTraced = false;
    APowerState tracedPower = psMains;
    bool startedLocked = false;             // the saver was started under the lock screen
    bool shown = true;                      // with --idle: the saver's surfaces are up
    std::unique_ptr<AOutputSurface> window; // --window
    ASurfaceContext context;
    libdecor* decorations = nullptr;
    bool decorationsTried = false;
    std::uint32_t compositorVersion = 0;
    bool xrgbOffered = false;
    unsigned seedOffset = 0;
    int exitStatus = -1;
    std::string failure;
    int stopSignals = -1; // readable once a stop signal has come
};

// libdecor's errors name no run; a process has one.
AWaylandRun* decoratedRun = nullptr;

AWaylandRun::AWaylandRun(wl_display* display_, const AWaylandOptions& options_, bool handedSocket_)
    : display(display_), options(options_), handedSocket(handedSocket_),
      idle({[this] {
                if (options.idleSeconds > 0 && !(lock && lock->Locked())) {
                    Show();
                }
            },
            [this] { UserBack(); }}) {
    context.display = display;
    context.ballCount = options.BallCount();
    context.speed = options.speed;
    context.nextSeed = [this] { return ProcessSceneSeed(seedOffset++); };
    context.failed = [this](const std::string& message) { Failed(message); };
    context.shell.clientDecorations = [this] { return ClientDecorations(); };
    shown = options.idleSeconds == 0;
    seatContext.inputEnds = options.mode == wmSaver;
    seatContext.end = [this] { UserBack(); };
    seatContext.labelOf = [this](const wl_surface* surface) { return LabelOf(surface); };
}

AWaylandRun::~AWaylandRun() {
    window.reset();
    outputs.clear();
    seats.clear();
    if (decorations != nullptr) {
        libdecor_unref(decorations);
        decoratedRun = nullptr;
    }
    if (xdgOutputs != nullptr) {
        zxdg_output_manager_v1_destroy(xdgOutputs);
    }
    if (context.layerShell != nullptr) {
        zwlr_layer_shell_v1_destroy(context.layerShell);
    }
    if (context.shell.decorations != nullptr) {
        zxdg_decoration_manager_v1_destroy(context.shell.decorations);
    }
    if (context.shell.wmBase != nullptr) {
        xdg_wm_base_destroy(context.shell.wmBase);
    }
    if (context.viewporter != nullptr) {
        wp_viewporter_destroy(context.viewporter);
    }
    if (context.fractionalScales != nullptr) {
        wp_fractional_scale_manager_v1_destroy(context.fractionalScales);
    }
    if (context.shm != nullptr) {
        wl_shm_destroy(context.shm);
    }
    if (context.compositor != nullptr) {
        wl_compositor_destroy(context.compositor);
    }
    if (registry != nullptr) {
        wl_registry_destroy(registry);
    }
    wl_display_flush(display);
}

void AWaylandRun::Global(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
    auto* self = static_cast<AWaylandRun*>(data);
    const std::string which = interface;
    ASurfaceContext& c = self->context;
    if (self->idle.Bind(registry, name, which, version)) {
        return;
    }
    if (which == wl_compositor_interface.name) {
        self->compositorVersion = version;
        c.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                           COMPOSITOR_VERSION);
        self->seatContext.compositor = c.compositor;
    } else if (which == wl_shm_interface.name) {
        c.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
        static const wl_shm_listener shmListener = {ShmFormat};
        wl_shm_add_listener(c.shm, &shmListener, self);
        self->seatContext.shm = c.shm;
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        c.layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                 version, LAYER_SHELL_VERSION);
    } else if (which == xdg_wm_base_interface.name) {
        c.shell.wmBase =
            Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, WM_BASE_VERSION);
        static const xdg_wm_base_listener baseListener = {Ping};
        xdg_wm_base_add_listener(c.shell.wmBase, &baseListener, self);
    } else if (which == zxdg_decoration_manager_v1_interface.name) {
        c.shell.decorations = Bind<zxdg_decoration_manager_v1>(
            registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (which == wp_viewporter_interface.name) {
        c.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (which == wp_fractional_scale_manager_v1_interface.name) {
        c.fractionalScales = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (which == wl_seat_interface.name) {
        self->seats.push_back(
            std::make_unique<AWaylandSeat>(registry, name, version, self->seatContext));
        self->idle.SeatAdded(self->seats.back()->Proxy());
    } else if (which == wl_output_interface.name) {
        self->outputs.push_back(std::make_unique<AWaylandOutput>(
            registry, name, version,
            [self](AWaylandOutput& output) { self->OutputDescribed(output); }));
        if (self->registryAnswered) { // else once every global of the first answer is known
            self->outputs.back()->AskName(self->xdgOutputs);
            if (self->Spanning()) {
                self->outputs.back()->AskPlace(self->xdgOutputs);
            }
        }
    } else if (which == zxdg_output_manager_v1_interface.name) {
        self->xdgOutputs = Bind<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, version, XDG_OUTPUT_VERSION);
        if (self->registryAnswered) {
            for (auto& output : self->outputs) {
                output->AskName(self->xdgOutputs);
                if (self->Spanning()) {
                    output->AskPlace(self->xdgOutputs);
                }
            }
        }
    }
}

void AWaylandRun::GlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<AWaylandRun*>(data);
    for (auto it = self->outputs.begin(); it != self->outputs.end(); ++it) {
        if ((*it)->GlobalName() != name) {
            continue;
        }
        if (self->window) {
            self->window->OutputGone((*it)->Proxy());
        }
        const std::string label = (*it)->surface ? (*it)->surface->Label() : "";
        self->outputs.erase(it); // its surface first
        ReturnFreedMemory();     // its scene's pictures
        // Said once it is all given back: what the program holds then is what it keeps.
        if (!label.empty()) {
            Trace("gone " + label);
        }
        self->Span(); // over the outputs left
        return;
    }
    for (auto it = self->seats.begin(); it != self->seats.end(); ++it) {
        if ((*it)->GlobalName() == name) {
            self->idle.SeatRemoved((*it)->Proxy());
            self->seats.erase(it);
            return;
        }
    }
}

void AWaylandRun::ShmFormat(void* data, wl_shm*, std::uint32_t format) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (format == self->context.shmFormat) {
        self->xrgbOffered = true;
    }
}

void AWaylandRun::Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

void AWaylandRun::DecorationError(libdecor*, libdecor_error, const char* message) {
    if (decoratedRun != nullptr) {
        decoratedRun->Failed(std::string("the window's decorations failed: ") + message);
    }
}

libdecor* AWaylandRun::ClientDecorations() {
    if (!decorationsTried) {
        decorationsTried = true;
        static libdecor_interface decorationInterface = [] {
            libdecor_interface callbacks{};
            callbacks.error = DecorationError;
            return callbacks;
        }();
        decoratedRun = this;
        decorations = libdecor_new(display, &decorationInterface);
        if (decorations == nullptr) {
            decoratedRun = nullptr;
            std::fprintf(stderr, "zephirol-wayland: the compositor draws no title bars and "
                                 "libdecor cannot: the window has none\n");
        }
    }
    return decorations;
}

void AWaylandRun::OutputDescribed(AWaylandOutput& output) {
    if (output.surface) {
        output.surface->OutputChanged();
    } else {
        Cover(output);
    }
    if (window) {
        window->OutputChanged();
    }
    Span(); // the output came, or moved, or changed size
}

void AWaylandRun::Cover(AWaylandOutput& output) {
    if (options.mode == wmWindow || !covering || !shown || !output.Ready() || output.surface ||
        exitStatus >= 0 || context.compositor == nullptr || context.shm == nullptr) {
        return;
    }
    if (!options.output.empty() && options.output != output.Name()) {
        return;
    }
    if (context.layerShell != nullptr) {
        output.surface = std::make_unique<AOutputSurface>(
            context, options.mode == wmBackground ? skBackground : skOverlay, output.Proxy(),
            output.Name(), false);
    } else if (context.shell.wmBase != nullptr && options.mode == wmSaver) {
        output.surface = std::make_unique<AOutputSurface>(context, skFullScreen, output.Proxy(),
                                                          output.Name(), true);
    }
    if (output.surface) {
        output.surface->SetPace(pace);
    }
}

void AWaylandRun::Span() {
    if (!Spanning()) {
        return;
    }
    std::vector<AWaylandOutput*> spanned;
    std::vector<AScreenRect> rects;
    for (auto& output : outputs) {
        if (output->surface && !output->surface->Closed()) {
            spanned.push_back(output.get());
            rects.push_back(output->LogicalRect());
        }
    }
    if (rects.empty()) {
        return; // the world waits as it is for an output to show it
    }
    // The sizes follow the output at the layout's origin, the compositor's first; else the
    // first output there is.
    AScreenRect primary = rects.front();
    for (const AScreenRect& rect : rects) {
        if (rect.left == 0 && rect.top == 0) {
            primary = rect;
            break;
        }
    }
    if (!span) {
        span = std::make_unique<ASpanShare>(context.ballCount, context.speed);
    }
    bool formed = false;
    if (!span->world.IsLaidOut()) {
        span->seed = context.nextSeed();
        span->world.Layout(rects, primary, span->seed);
        span->pacing.Restart();
        formed = true;
    } else if (!span->world.Covers(rects)) {
        // Balls that stay on an output stay where they are; the others are placed again.
        span->world.Reform(rects, primary, span->seed);
        formed = true;
    }
    bool partsChanged = formed;
    for (std::size_t i = 0; i < spanned.size(); ++i) {
        partsChanged = partsChanged || !spanned[i]->surface->ShowsPart(rects[i]);
    }
    if (!partsChanged) {
        return;
    }
    if (Tracing()) {
        std::string line = "span";
        for (std::size_t i = 0; i < spanned.size(); ++i) {
            const AScreenRect& r = rects[i];
            line += " " + spanned[i]->Name() + " " + std::to_string(r.left) + "," +
                    std::to_string(r.top) + "," + std::to_string(r.Width()) + "," +
                    std::to_string(r.Height());
        }
        Trace(line);
    }
    // Every part anew once the world changed; else the surfaces whose part is new.
    for (std::size_t i = 0; i < spanned.size(); ++i) {
        if (formed || !spanned[i]->surface->ShowsPart(rects[i])) {
            spanned[i]->surface->ShowPart(*span, rects[i]);
        }
    }
}

void AWaylandRun::Show() {
    if (shown || exitStatus >= 0) {
        return;
    }
    shown = true;
    Trace("saver shown");
    for (auto& output : outputs) {
        Cover(*output);
    }
    Span();
}

void AWaylandRun::Hide() {
    if (!shown) {
        return;
    }
    shown = false;
    for (auto& output : outputs) {
        output->surface.reset();
    }
    span.reset();        // shown again, it is a new world, as each output gets a new scene
    ReturnFreedMemory(); // the scenes' pictures
    Trace("saver hidden");
}

void AWaylandRun::UserBack() {
    if (options.idleSeconds > 0) {
        Hide();
    } else {
        End(0);
    }
}

bool AWaylandRun::WatchTheDesktop() {
    lock = std::make_unique<ALockWatch>([this](bool locked) {
        Trace(std::string("lock ") + (locked ? "locked" : "unlocked"));
        if (!locked) {
            return;
        }
        if (options.idleSeconds > 0) {
            Hide(); // until the desktop is idle again after the unlock
        } else if (!startedLocked) {
            End(0); // a saver over the lock screen hides it
        }
    });
    startedLocked = lock->Locked();
    Trace(std::string("session ") + (lock->Bus() == nullptr ? "unknown"
                                     : startedLocked        ? "locked"
                                                            : "unlocked"));
    const int timeoutMs = options.idleSeconds > 0 ? options.idleSeconds * 1000 : RESUME_WATCH_MS;
    const bool watching = idle.Start(timeoutMs);
    Trace(std::string("idle ") + idle.SourceName());
    if (!watching && options.idleSeconds > 0) {
        return Failed("the desktop tells no program when it is idle (no ext-idle-notify, no "
                      "org_kde_kwin_idle, no Mutter idle monitor on the session bus): --idle "
                      "cannot work here; start the saver from an idle daemon instead");
    }
    return true;
}

std::array<ABus*, 2> AWaylandRun::Buses() {
    return {idle.Bus(), lock ? lock->Bus() : nullptr};
}

void AWaylandRun::FollowPower() {
    const APowerState state = power.State();
    const APowerPace now = PowerPaceOf(state, options.onBattery);
    if (Tracing() && (!powerTraced || state != tracedPower)) {
        powerTraced = true;
        tracedPower = state;
        std::string name = PowerStateName(state);
        std::replace(name.begin(), name.end(), ' ', '-'); // one word: "battery-low"
        Trace("power " + name);
    }
    if (now.rest == pace.rest && now.frameIntervalCap == pace.frameIntervalCap) {
        return;
    }
    if (span && pace.rest && !now.rest) {
        span->pacing.Restart(); // the world goes on from where it rested
    }
    pace = now;
    for (AOutputSurface* surface : Surfaces()) {
        surface->SetPace(pace);
    }
}

std::vector<AOutputSurface*> AWaylandRun::Surfaces() {
    std::vector<AOutputSurface*> surfaces;
    for (auto& output : outputs) {
        if (output->surface) {
            surfaces.push_back(output->surface.get());
        }
    }
    if (window) {
        surfaces.push_back(window.get());
    }
    return surfaces;
}

std::string AWaylandRun::LabelOf(const wl_surface* surface) const {
    for (const auto& output : outputs) {
        if (output->surface && output->surface->Surface() == surface) {
            return output->surface->Label();
        }
    }
    if (window && window->Surface() == surface) {
        return window->Label();
    }
    return "?";
}

void AWaylandRun::Tidy() {
    bool dropped = false;
    for (auto& output : outputs) {
        if (output->surface && output->surface->Closed()) {
            if (output->surface->IsWindow()) {
                UserBack(); // the saver's window was closed
                return;
            }
            const std::string label = output->surface->Label();
            output->surface.reset();
            ReturnFreedMemory(); // its scene's pictures
            Trace("gone " + label);
            dropped = true;
        }
    }
    if (dropped) {
        Span(); // over the surfaces left
    }
    if (window && window->Closed()) {
        End(0);
    }
}

std::string AWaylandRun::ConnectionError() const {
    const int error = wl_display_get_error(display);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        return "protocol error " + std::to_string(code) + " on " +
               (interface != nullptr ? interface->name : "an object") + "@" + std::to_string(id);
    }
    if (error == 0 || error == EPIPE || error == ECONNRESET) {
        return "the compositor closed the connection";
    }
    return std::string("the connection to the compositor failed: ") + std::strerror(error);
}

bool AWaylandRun::ConnectionFailed() {
    const int error = wl_display_get_error(display);
    if (handedSocket && (error == 0 || error == EPIPE || error == ECONNRESET)) {
        End(0); // the host that handed the socket over is done with the saver
        return false;
    }
    return Failed(ConnectionError());
}

std::string AWaylandRun::OutputNames() const {
    std::string names;
    for (const auto& output : outputs) {
        names += (names.empty() ? "" : ", ") + output->Name();
    }
    return names.empty() ? "none" : names;
}

bool AWaylandRun::Start() {
    // Little-endian 0x00RRGGBB pixels are XRGB8888; the same values stored big-endian read as
    // BGRX8888.
    const std::uint32_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const unsigned char*>(&probe) == 1;
    context.shmFormat = littleEndian ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_BGRX8888;
    xrgbOffered = littleEndian; // every compositor offers XRGB8888
    registry = wl_display_get_registry(display);
    static const wl_registry_listener registryListener = {Global, GlobalRemoved};
    wl_registry_add_listener(registry, &registryListener, this);
    // The globals, then what they tell at once (outputs' names and scales, shm formats).
    if (!Roundtrip() || !Roundtrip()) {
        return false;
    }
    registryAnswered = true;
    if (context.compositor == nullptr || compositorVersion < COMPOSITOR_VERSION ||
        context.shm == nullptr) {
        return Failed("the compositor offers no wl_compositor of version 4 or no wl_shm");
    }
    if (!xrgbOffered) {
        return Failed("the compositor offers no pixel format this machine can draw in");
    }
    if (options.mode != wmWindow && context.layerShell == nullptr) {
        if (options.mode == wmBackground) {
            return Failed("the compositor offers no layer-shell: --background needs it");
        }
        if (context.shell.wmBase == nullptr) {
            return Failed("the compositor offers neither layer-shell nor xdg-shell");
        }
        std::fprintf(stderr, "zephirol-wayland: the compositor offers no layer-shell: a "
                             "full-screen window on each output instead\n");
    }
    for (auto& output : outputs) {
        output->AskName(xdgOutputs); // where wl_output tells none
        if (Spanning()) {
            output->AskPlace(xdgOutputs);
        }
    }
    if (!Roundtrip()) { // the names and places xdg-output tells
        return false;
    }
    bool named = options.output.empty();
    for (auto& output : outputs) {
        named = named || output->Name() == options.output;
    }
    if (options.mode == wmWindow) {
        if (context.shell.wmBase == nullptr) {
            return Failed("the compositor offers no xdg-shell: no window can be made");
        }
        wl_output* on = nullptr;
        for (auto& output : outputs) {
            if (!options.output.empty() && output->Name() == options.output) {
                on = output->Proxy();
            }
        }
        if (!named) {
            std::fprintf(stderr,
                         "zephirol-wayland: no output is named \"%s\" (the outputs: %s); the "
                         "window goes where the compositor puts it\n",
                         options.output.c_str(), OutputNames().c_str());
        }
        power.AwaitFirstAnswers(POWER_ANSWER_MS);
        FollowPower();
        window =
            std::make_unique<AOutputSurface>(context, skWindow, on, "window", options.fullscreen);
        window->SetPace(pace);
        return exitStatus < 0;
    }
    if (options.mode == wmSaver && !WatchTheDesktop()) {
        return false;
    }
    // A machine that starts on a low battery shows no frame before it rests.
    power.AwaitFirstAnswers(POWER_ANSWER_MS);
    FollowPower();
    covering = true;
    for (auto& output : outputs) {
        Cover(*output);
    }
    Span();
    if (!named) {
        std::fprintf(stderr,
                     "zephirol-wayland: no output is named \"%s\" yet (the outputs: %s); waiting "
                     "for it\n",
                     options.output.c_str(), OutputNames().c_str());
    }
    return true;
}

bool AWaylandRun::Dispatch(const std::function<bool()>& done) {
    const int connection = wl_display_get_fd(display);
    for (;;) {
        if (wl_display_dispatch_pending(display) < 0) {
            return ConnectionFailed();
        }
        Tidy();
        if (exitStatus >= 0) {
            return false;
        }
        if (StopSignalArrived() != 0) {
            End(0);
            return false;
        }
        if (done()) {
            return true;
        }
        if (wl_display_prepare_read(display) != 0) {
            continue; // events are queued: dispatched first, then looked at again
        }
        // The compositor, the stop signals, and the desktop's buses (idleness, the lock).
        const std::array<ABus*, 2> buses = Buses();
        // A bus there is not has descriptor -1, which poll passes over.
        std::array<pollfd, 5> sources = {{{connection, POLLIN, 0},
                                          {stopSignals, POLLIN, 0},
                                          power.PollEntry(),
                                          {-1, 0, 0},
                                          {-1, 0, 0}}};
        int timeoutMs = power.MaxWait();
        for (std::size_t i = 0; i < buses.size(); ++i) {
            if (buses[i] == nullptr) {
                continue;
            }
            sources[3 + i] = {buses[i]->Fd(), buses[i]->Events(), 0};
            const int busTimeout = buses[i]->TimeoutMs();
            if (busTimeout >= 0 && (timeoutMs < 0 || busTimeout < timeoutMs)) {
                timeoutMs = busTimeout;
            }
        }
        // Send what is queued; when the socket is full, wait until it takes more too.
        if (wl_display_flush(display) < 0 && errno == EAGAIN) {
            sources[0].events |= POLLOUT;
        } else if (wl_display_get_error(display) != 0) {
            wl_display_cancel_read(display);
            return ConnectionFailed();
        }
        if (poll(sources.data(), sources.size(), timeoutMs) < 0 && errno != EINTR) {
            wl_display_cancel_read(display);
            return Failed(std::string("cannot wait for the compositor: ") + std::strerror(errno));
        }
        if ((sources[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (wl_display_read_events(display) < 0) {
                return ConnectionFailed();
            }
        } else {
            wl_display_cancel_read(display);
        }
        if (power.Due(sources[2]) && power.Process()) {
            FollowPower();
        }
        for (ABus* bus : buses) {
            if (bus != nullptr) {
                bus->Process(); // a bus that went is dropped: the desktop tells nothing more
            }
        }
    }
}

bool AWaylandRun::Roundtrip() {
    bool answered = false;
    wl_callback* sync = wl_display_sync(display);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(sync, &listener, &answered);
    const bool done = Dispatch([&answered] { return answered; });
    wl_callback_destroy(sync);
    return done;
}

int AWaylandRun::Run(int stopSignals_) {
    stopSignals = stopSignals_;
    if (Start()) {
        Dispatch([] { return false; }); // until the run ends
    }
    if (!failure.empty()) {
        return Fail(failure);
    }
    return exitStatus;
}

} // namespace

int RunWayland(const AWaylandOptions& options) {
    // Before connecting: from the first request on, a stop signal ends the run with status 0.
    const int stopSignals = CatchStopSignals();
    if (stopSignals < 0) {
        return Fail("cannot catch the stop signals");
    }
    // Read before connecting, which takes it out of the environment.
    const bool handedSocket = std::getenv("WAYLAND_SOCKET") != nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        if (handedSocket) {
            return Fail("cannot use the Wayland connection handed over in WAYLAND_SOCKET");
        }
        const char* name = std::getenv("WAYLAND_DISPLAY");
        return Fail(std::string("cannot connect to the Wayland display \"") +
                    (name != nullptr ? name : "wayland-0") + "\"");
    }
    int status;
    {
        AWaylandRun run(display, options, handedSocket);
        status = run.Run(stopSignals);
    }
    wl_display_disconnect(display);
    return status;
}
