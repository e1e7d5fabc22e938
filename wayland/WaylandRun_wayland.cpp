#include "wayland/WaylandRun_wayland.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "host/MouseMoves.h"
#include "linux/FreedMemory.h"
#include "linux/StopSignals.h"
#include "scene/SceneBuilding.h"
#include "viewporter-client-protocol.h"
#include "wayland/Keyboard_wayland.h"
#include "wayland/OutputSurface_wayland.h"
#include "wayland/Trace.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The newest version of each global that this program speaks.
constexpr std::uint32_t COMPOSITOR_VERSION = 4; // damage_buffer
constexpr std::uint32_t OUTPUT_VERSION = 4;     // the output's name
constexpr std::uint32_t SEAT_VERSION = 5;
constexpr std::uint32_t LAYER_SHELL_VERSION = 4;
constexpr std::uint32_t WM_BASE_VERSION = 3;
constexpr std::uint32_t XDG_OUTPUT_VERSION = 3; // names from version 2 on, for older wl_output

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

struct AOutput {
    std::uint32_t globalName = 0;
    wl_output* output = nullptr;
    std::uint32_t version = 0;
    zxdg_output_v1* xdgOutput = nullptr; // where wl_output tells no name
    std::string name;
    bool named = false; // the name is known, or will never be
    int scale = 1;
    bool described = false; // its first done came
    std::unique_ptr<AOutputSurface> surface;
};

class AWaylandRun {
public:
    AWaylandRun(wl_display* display, const AWaylandOptions& options);
    ~AWaylandRun();
    int Run(int stopSignals);

private:
    // Registry.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemoved(void* data, wl_registry* registry, std::uint32_t name);
    static void ShmFormat(void* data, wl_shm*, std::uint32_t format);
    static void Ping(void* data, xdg_wm_base* base, std::uint32_t serial);
    // Outputs.
    static void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    }
    static void OutputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t,
                           std::int32_t) {}
    static void OutputDone(void* data, wl_output* output);
    static void OutputScale(void* data, wl_output* output, std::int32_t factor);
    static void OutputName(void* data, wl_output* output, const char* name);
    static void OutputDescription(void*, wl_output*, const char*) {}
    static void XdgOutputPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
    static void XdgOutputSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
    static void XdgOutputDone(void*, zxdg_output_v1*) {}
    static void XdgOutputName(void* data, zxdg_output_v1* xdgOutput, const char* name);
    static void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}
    // Asks xdg-output for the output's name where wl_output tells none.
    void AskName(AOutput& output);
    static void DropOutput(AOutput& output);
    // Input.
    static void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void SeatName(void*, wl_seat*, const char*) {}
    static void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size);
    static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                              wl_array*);
    static void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void Key(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t time,
                    std::uint32_t key, std::uint32_t state);
    static void Modifiers(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
    static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                             wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    static void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
    static void PointerMotion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x,
                              wl_fixed_t y);
    static void PointerButton(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time,
                              std::uint32_t button, std::uint32_t state);
    static void PointerAxis(void* data, wl_pointer*, std::uint32_t time, std::uint32_t axis,
                            wl_fixed_t value);
    static void PointerFrame(void*, wl_pointer*) {}
    static void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*,
                          std::int32_t, wl_fixed_t, wl_fixed_t);
    static void TouchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
    static void TouchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {
    }
    static void TouchFrame(void*, wl_touch*) {}
    static void TouchCancel(void*, wl_touch*) {}
    static void TouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
    static void TouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

    AOutput* OutputOf(wl_output* output);
    // The trace's name of one of the program's surfaces ("?" for one it does not know).
    std::string LabelOf(const wl_surface* surface) const;
    // Whether the run ends on input (the saver, on layer-shell or in its stand-in windows).
    bool InputEnds() const { return options.mode == wmSaver; }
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
    // Gives an output that is fully described its surface, when the run wants one there.
    void Cover(AOutput& output);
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

    wl_display* display;
    const AWaylandOptions& options;
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_touch* touch = nullptr;
    std::vector<std::unique_ptr<AOutput>> outputs;
    std::unique_ptr<AOutputSurface> window; // --window
    ASurfaceContext context;
    std::uint32_t compositorVersion = 0;
    bool xrgbOffered = false;
    unsigned seedOffset = 0;
    AKeyboardMap keys;
    int lastPointerX = -1; // wl_fixed_t units, on the surface the pointer is over
    int lastPointerY = -1;
    int pointerMoves = 0;
    int exitStatus = -1;
    std::string failure;
    int stopSignals = -1; // readable once a stop signal has come
};

AWaylandRun::AWaylandRun(wl_display* display_, const AWaylandOptions& options_)
    : display(display_), options(options_) {
    context.display = display;
    context.ballCount = options.BallCount();
    context.speed = options.speed;
    context.outputScale = [this](wl_output* output) {
        const AOutput* known = OutputOf(output);
        return known != nullptr ? known->scale : 1;
    };
    context.nextSeed = [this] { return ProcessSceneSeed(seedOffset++); };
    context.failed = [this](const std::string& message) { Failed(message); };
}

AWaylandRun::~AWaylandRun() {
    window.reset();
    for (auto& output : outputs) {
        DropOutput(*output);
    }
    if (xdgOutputs != nullptr) {
        zxdg_output_manager_v1_destroy(xdgOutputs);
    }
    if (keyboard != nullptr) {
        wl_keyboard_destroy(keyboard);
    }
    if (pointer != nullptr) {
        wl_pointer_destroy(pointer);
    }
    if (touch != nullptr) {
        wl_touch_destroy(touch);
    }
    if (seat != nullptr) {
        wl_seat_destroy(seat);
    }
    if (context.layerShell != nullptr) {
        zwlr_layer_shell_v1_destroy(context.layerShell);
    }
    if (context.wmBase != nullptr) {
        xdg_wm_base_destroy(context.wmBase);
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
    if (which == wl_compositor_interface.name) {
        self->compositorVersion = version;
        c.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                           COMPOSITOR_VERSION);
    } else if (which == wl_shm_interface.name) {
        c.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
        static const wl_shm_listener shmListener = {ShmFormat};
        wl_shm_add_listener(c.shm, &shmListener, self);
    } else if (which == zwlr_layer_shell_v1_interface.name) {
        c.layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                 version, LAYER_SHELL_VERSION);
    } else if (which == xdg_wm_base_interface.name) {
        c.wmBase =
            Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, WM_BASE_VERSION);
        static const xdg_wm_base_listener baseListener = {Ping};
        xdg_wm_base_add_listener(c.wmBase, &baseListener, self);
    } else if (which == wp_viewporter_interface.name) {
        c.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (which == wp_fractional_scale_manager_v1_interface.name) {
        c.fractionalScales = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (which == wl_seat_interface.name && self->seat == nullptr) {
        self->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, SEAT_VERSION);
        static const wl_seat_listener seatListener = {SeatCapabilities, SeatName};
        wl_seat_add_listener(self->seat, &seatListener, self);
    } else if (which == wl_output_interface.name) {
        auto output = std::make_unique<AOutput>();
        output->globalName = name;
        output->version = version < OUTPUT_VERSION ? version : OUTPUT_VERSION;
        output->output =
            Bind<wl_output>(registry, name, &wl_output_interface, version, OUTPUT_VERSION);
        output->name = "output-" + std::to_string(name); // until it says its name
        static const wl_output_listener outputListener = {
            OutputGeometry, OutputMode, OutputDone, OutputScale, OutputName, OutputDescription};
        wl_output_add_listener(output->output, &outputListener, self);
        self->outputs.push_back(std::move(output));
        self->AskName(*self->outputs.back());
    } else if (which == zxdg_output_manager_v1_interface.name &&
               version >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) {
        self->xdgOutputs = Bind<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, version, XDG_OUTPUT_VERSION);
        for (auto& output : self->outputs) {
            self->AskName(*output);
        }
    }
}

void AWaylandRun::AskName(AOutput& output) {
    if (output.version >= WL_OUTPUT_NAME_SINCE_VERSION || output.xdgOutput != nullptr) {
        output.named = output.named || output.version >= WL_OUTPUT_NAME_SINCE_VERSION;
        return;
    }
    if (xdgOutputs == nullptr) {
        return; // named only when the registry's first answer has come and held no xdg-output
    }
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, output.output);
    static const zxdg_output_v1_listener listener = {
        XdgOutputPosition, XdgOutputSize, XdgOutputDone, XdgOutputName, XdgOutputDescription};
    zxdg_output_v1_add_listener(output.xdgOutput, &listener, this);
}

void AWaylandRun::XdgOutputName(void* data, zxdg_output_v1* xdgOutput, const char* name) {
    auto* self = static_cast<AWaylandRun*>(data);
    for (auto& output : self->outputs) {
        if (output->xdgOutput == xdgOutput && !output->named) {
            output->name = name;
            output->named = true;
            self->Cover(*output);
        }
    }
}

void AWaylandRun::DropOutput(AOutput& output) {
    output.surface.reset();
    if (output.xdgOutput != nullptr) {
        zxdg_output_v1_destroy(output.xdgOutput);
    }
    if (output.version >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output.output);
    } else {
        wl_output_destroy(output.output);
    }
}

void AWaylandRun::GlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<AWaylandRun*>(data);
    for (auto it = self->outputs.begin(); it != self->outputs.end(); ++it) {
        AOutput& output = **it;
        if (output.globalName != name) {
            continue;
        }
        const std::string label = output.surface ? output.surface->Label() : "";
        DropOutput(output);
        self->outputs.erase(it);
        ReturnFreedMemory(); // its scene's pictures
        // Said once it is all given back: what the program holds then is what it keeps.
        if (!label.empty()) {
            Trace("gone " + label);
        }
        return;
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

AOutput* AWaylandRun::OutputOf(wl_output* output) {
    for (auto& known : outputs) {
        if (known->output == output) {
            return known.get();
        }
    }
    return nullptr;
}

void AWaylandRun::OutputScale(void* data, wl_output* output, std::int32_t factor) {
    if (AOutput* known = static_cast<AWaylandRun*>(data)->OutputOf(output)) {
        known->scale = factor > 0 ? factor : 1;
    }
}

void AWaylandRun::OutputName(void* data, wl_output* output, const char* name) {
    if (AOutput* known = static_cast<AWaylandRun*>(data)->OutputOf(output)) {
        known->name = name;
        known->named = true;
    }
}

void AWaylandRun::OutputDone(void* data, wl_output* output) {
    auto* self = static_cast<AWaylandRun*>(data);
    AOutput* known = self->OutputOf(output);
    if (known == nullptr) {
        return;
    }
    known->described = true;
    if (known->surface) {
        known->surface->OutputChanged();
    } else {
        self->Cover(*known);
    }
    if (self->window) {
        self->window->OutputChanged();
    }
}

void AWaylandRun::Cover(AOutput& output) {
    if (options.mode == wmWindow || !output.described || !output.named || output.surface ||
        exitStatus >= 0 || context.compositor == nullptr || context.shm == nullptr) {
        return;
    }
    if (!options.output.empty() && options.output != output.name) {
        return;
    }
    if (context.layerShell != nullptr) {
        output.surface = std::make_unique<AOutputSurface>(
            context, options.mode == wmBackground ? skBackground : skOverlay, output.output,
            output.name, false);
    } else if (context.wmBase != nullptr && options.mode == wmSaver) {
        output.surface =
            std::make_unique<AOutputSurface>(context, skToplevel, output.output, output.name, true);
    }
}

void AWaylandRun::SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<AWaylandRun*>(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool hasTouch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
    const bool release = wl_seat_get_version(seat) >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
    if (hasKeyboard && self->keyboard == nullptr) {
        self->keyboard = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener keyboardListener = {Keymap, KeyboardEnter, KeyboardLeave,
                                                              Key,    Modifiers,     RepeatInfo};
        wl_keyboard_add_listener(self->keyboard, &keyboardListener, self);
    } else if (!hasKeyboard && self->keyboard != nullptr) {
        release ? wl_keyboard_release(self->keyboard) : wl_keyboard_destroy(self->keyboard);
        self->keyboard = nullptr;
    }
    if (hasPointer && self->pointer == nullptr) {
        self->pointer = wl_seat_get_pointer(seat);
        static const wl_pointer_listener pointerListener = {
            PointerEnter,        PointerLeave,       PointerMotion,     PointerButton,
            PointerAxis,         PointerFrame,       PointerAxisSource, PointerAxisStop,
            PointerAxisDiscrete, PointerAxisValue120};
        wl_pointer_add_listener(self->pointer, &pointerListener, self);
    } else if (!hasPointer && self->pointer != nullptr) {
        release ? wl_pointer_release(self->pointer) : wl_pointer_destroy(self->pointer);
        self->pointer = nullptr;
    }
    if (hasTouch && self->touch == nullptr) {
        self->touch = wl_seat_get_touch(seat);
        static const wl_touch_listener touchListener = {
            TouchDown, TouchUp, TouchMotion, TouchFrame, TouchCancel, TouchShape, TouchOrientation};
        wl_touch_add_listener(self->touch, &touchListener, self);
    } else if (!hasTouch && self->touch != nullptr) {
        release ? wl_touch_release(self->touch) : wl_touch_destroy(self->touch);
        self->touch = nullptr;
    }
}

void AWaylandRun::Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                         std::uint32_t size) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && self->options.mode == wmWindow) {
        self->keys.Load(fd, size); // closes it
    } else {
        close(fd);
    }
}

void AWaylandRun::Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                      std::uint32_t state) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        return;
    }
    if (self->InputEnds() || (self->options.mode == wmWindow && self->keys.EndsWindow(key))) {
        self->End(0);
    }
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

void AWaylandRun::KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                                wl_array*) {
    // Keys typed before the compositor gave the keyboard to a surface go elsewhere: the tests
    // wait for this line before they type.
    if (Tracing()) {
        Trace("keyboard " + static_cast<AWaylandRun*>(data)->LabelOf(surface));
    }
}

void AWaylandRun::Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t, std::uint32_t) {}

void AWaylandRun::PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                               wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (Tracing()) {
        Trace("pointer " + self->LabelOf(surface));
    }
    if (self->InputEnds()) {
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0); // no cursor over the balls
    }
    // Where it came in is no move: the surface came to the pointer, or the pointer to it.
    self->lastPointerX = x;
    self->lastPointerY = y;
}

void AWaylandRun::PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x,
                                wl_fixed_t y) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (self->InputEnds() &&
        CountMouseMove(x, y, self->lastPointerX, self->lastPointerY, self->pointerMoves)) {
        self->End(0);
    }
}

void AWaylandRun::PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                                std::uint32_t, std::uint32_t state) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (self->InputEnds() && state == WL_POINTER_BUTTON_STATE_PRESSED) {
        self->End(0);
    }
}

void AWaylandRun::PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (self->InputEnds()) {
        self->End(0);
    }
}

void AWaylandRun::TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*,
                            std::int32_t, wl_fixed_t, wl_fixed_t) {
    auto* self = static_cast<AWaylandRun*>(data);
    if (self->InputEnds()) {
        self->End(0);
    }
}

void AWaylandRun::Tidy() {
    for (auto& output : outputs) {
        if (output->surface && output->surface->Closed()) {
            if (output->surface->IsToplevel()) {
                End(0); // the saver's window was closed
                return;
            }
            const std::string label = output->surface->Label();
            output->surface.reset();
            ReturnFreedMemory(); // its scene's pictures
            Trace("gone " + label);
        }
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
        if (context.wmBase == nullptr) {
            return Failed("the compositor offers neither layer-shell nor xdg-shell");
        }
        std::fprintf(stderr, "zephirol-wayland: the compositor offers no layer-shell: a "
                             "full-screen window on each output instead\n");
    }
    bool asked = false; // an output's name from xdg-output
    for (auto& output : outputs) {
        output->named = output->named || xdgOutputs == nullptr; // else nothing tells it
        asked = asked || output->xdgOutput != nullptr;
    }
    if (asked && !Roundtrip()) { // the names xdg-output tells
        return false;
    }
    if (options.mode == wmWindow) {
        if (context.wmBase == nullptr) {
            return Failed("the compositor offers no xdg-shell: no window can be made");
        }
        wl_output* on = nullptr;
        for (auto& output : outputs) {
            if (!options.output.empty() && output->name == options.output) {
                on = output->output;
            }
        }
        window =
            std::make_unique<AOutputSurface>(context, skToplevel, on, "window", options.fullscreen);
        return true;
    }
    bool named = options.output.empty();
    for (auto& output : outputs) {
        Cover(*output);
        named = named || output->name == options.output;
    }
    if (!named) {
        std::fprintf(stderr, "zephirol-wayland: no output is named \"%s\" (yet); waiting for it\n",
                     options.output.c_str());
    }
    return true;
}

bool AWaylandRun::Dispatch(const std::function<bool()>& done) {
    const int connection = wl_display_get_fd(display);
    for (;;) {
        if (wl_display_dispatch_pending(display) < 0) {
            return Failed(ConnectionError());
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
        pollfd sources[2] = {{connection, POLLIN, 0}, {stopSignals, POLLIN, 0}};
        // Send what is queued; when the socket is full, wait until it takes more too.
        if (wl_display_flush(display) < 0 && errno == EAGAIN) {
            sources[0].events |= POLLOUT;
        } else if (wl_display_get_error(display) != 0) {
            wl_display_cancel_read(display);
            return Failed(ConnectionError());
        }
        if (poll(sources, 2, -1) < 0 && errno != EINTR) {
            wl_display_cancel_read(display);
            return Failed(std::string("cannot wait for the compositor: ") + std::strerror(errno));
        }
        if ((sources[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (wl_display_read_events(display) < 0) {
                return Failed(ConnectionError());
            }
        } else {
            wl_display_cancel_read(display);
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
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        return Fail(std::string("cannot connect to the Wayland display \"") +
                    (name != nullptr ? name : "wayland-0") + "\"");
    }
    int status;
    {
        AWaylandRun run(display, options);
        status = run.Run(stopSignals);
    }
    wl_display_disconnect(display);
    return status;
}
