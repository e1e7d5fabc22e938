/*
 * Binds one wl_seat and follows its capabilities, creating keyboard, pointer and touch proxies
 * when they appear and dropping them when they go, and turns their events into a call to
 * `context.end`. With `context.inputEnds`, a key press, button press, axis event, touch down or
 * pointer travel beyond a nudge ends the run; without it, a key that `keys.EndsWindow` accepts
 * does. Each pointer entry sets the cursor, hidden when input ends the run and otherwise the
 * theme's arrow on a surface of its own, and restarts the travel measurement.
 */
#include "wayland/Seat_wayland.h"

#include <unistd.h>

#include <wayland-cursor.h>

#include <cstdlib>

#include "wayland/Trace.h"

namespace {

// Device proxies take the seat's version, so the Drop methods check each one for its own release
// request.
constexpr std::uint32_t SEAT_VERSION = 5; // release requests
// The arrow's size where the desktop sets none (XCURSOR_SIZE).
constexpr int CURSOR_SIZE = 24;

int CursorSize() {
    const char* size = std::getenv("XCURSOR_SIZE");
    const int asked = size != nullptr ? std::atoi(size) : 0;
    // An unset, non-numeric (atoi gives 0) or out-of-range value falls back: XCURSOR_SIZE=48 gives
    // 48, while 512 gives 24.
    return asked > 0 && asked <= 256 ? asked : CURSOR_SIZE;
}

} // namespace

AWaylandSeat::AWaylandSeat(wl_registry* registry, std::uint32_t name_, std::uint32_t version,
                           const ASeatContext& context_)
    : context(context_), globalName(name_),
      seat(static_cast<wl_seat*>(wl_registry_bind(
          registry, name_, &wl_seat_interface, version < SEAT_VERSION ? version : SEAT_VERSION))),
      name("seat-" + std::to_string(name_)) {
    // One static listener serves every seat; `this` as the data tells them apart.
    static const wl_seat_listener listener = {Capabilities, Named};
    wl_seat_add_listener(seat, &listener, this);
}

AWaylandSeat::~AWaylandSeat() {
    // The devices go before the seat they were obtained from.
    DropKeyboard();
    DropPointer();
    DropTouch();
    if (cursorSurface != nullptr) {
        wl_surface_destroy(cursorSurface);
    }
    if (cursorTheme != nullptr) {
        wl_cursor_theme_destroy(cursorTheme);
    }
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        wl_seat_release(seat);
    } else {
        wl_seat_destroy(seat);
    }
}

void AWaylandSeat::Named(void* data, wl_seat*, const char* name) {
    auto* self = static_cast<AWaylandSeat*>(data);
    // An empty or missing name keeps the placeholder "seat-N".
    if (name != nullptr && *name != '\0') { // KWin names its seat with nothing
        self->name = name;
    }
    Trace("seat " + self->name);
}

void AWaylandSeat::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<AWaylandSeat*>(data);
    // Each event carries the whole set of capabilities: a device is made only while it is absent,
    // so a repeated event makes no second proxy, and it is dropped as soon as its bit clears.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && self->keyboard == nullptr) {
        self->keyboard = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener listener = {Keymap, KeyboardEnter, KeyboardLeave,
                                                      Key,    Modifiers,     RepeatInfo};
        wl_keyboard_add_listener(self->keyboard, &listener, self);
    } else if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0) {
        self->DropKeyboard();
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && self->pointer == nullptr) {
        self->pointer = wl_seat_get_pointer(seat);
        static const wl_pointer_listener listener = {
            PointerEnter,        PointerLeave,       PointerMotion,     PointerButton,
            PointerAxis,         PointerFrame,       PointerAxisSource, PointerAxisStop,
            PointerAxisDiscrete, PointerAxisValue120};
        wl_pointer_add_listener(self->pointer, &listener, self);
    } else if ((capabilities & WL_SEAT_CAPABILITY_POINTER) == 0) {
        self->DropPointer();
    }
    if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0 && self->touch == nullptr) {
        self->touch = wl_seat_get_touch(seat);
        static const wl_touch_listener listener = {TouchDown,   TouchUp,    TouchMotion,
                                                   TouchFrame,  TouchCancel, TouchShape,
                                                   TouchOrientation};
        wl_touch_add_listener(self->touch, &listener, self);
    } else if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) == 0) {
        self->DropTouch();
    }
}

void AWaylandSeat::DropKeyboard() {
    if (keyboard != nullptr) {
        wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION
            ? wl_keyboard_release(keyboard)
            : wl_keyboard_destroy(keyboard);
        // Nulled so that a later capability event makes a new one.
        keyboard = nullptr;
    }
}

void AWaylandSeat::DropPointer() {
    if (pointer != nullptr) {
        wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION
            ? wl_pointer_release(pointer)
            : wl_pointer_destroy(pointer);
        pointer = nullptr;
    }
}

void AWaylandSeat::DropTouch() {
    if (touch != nullptr) {
        wl_touch_get_version(touch) >= WL_TOUCH_RELEASE_SINCE_VERSION ? wl_touch_release(touch)
                                                                      : wl_touch_destroy(touch);
        touch = nullptr;
    }
}

void AWaylandSeat::InputCame() {
    // Without inputEnds, pointer and touch input are ignored.
    if (context.inputEnds) {
        context.end();
    }
}

void AWaylandSeat::Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                          std::uint32_t size) {
    auto* self = static_cast<AWaylandSeat*>(data);
    // The keymap matters only when keys are judged one by one; the descriptor is closed on every
    // path, by Load or here, so none is leaked.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && !self->context.inputEnds) {
        self->keys.Load(fd, size); // closes it
    } else {
        close(fd);
    }
}

void AWaylandSeat::KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                                 wl_array*) {
    // Keys typed before the compositor gave the keyboard to a surface go elsewhere: the tests
    // wait for this line before they type.
    if (Tracing()) {
        auto* self = static_cast<AWaylandSeat*>(data);
        Trace("keyboard " + self->context.labelOf(surface) + " " + self->name);
    }
}

void AWaylandSeat::Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                       std::uint32_t state) {
    auto* self = static_cast<AWaylandSeat*>(data);
    // Releases are ignored, so only a new press can end the run.
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        return;
    }
    if (self->context.inputEnds || self->keys.EndsWindow(key)) {
        self->context.end();
    }
}

void AWaylandSeat::Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                             std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    static_cast<AWaylandSeat*>(data)->keys.SetModifiers(depressed, latched, locked, group);
}

void AWaylandSeat::PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                                wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<AWaylandSeat*>(data);
    if (Tracing()) {
        Trace("pointer " + self->context.labelOf(surface) + " " + self->name);
    }
    if (self->context.inputEnds) {
        // A null surface with this entry's serial hides the cursor.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0); // no cursor over the balls
    } else if (!self->ShowCursor(pointer, serial)) {
        Trace("cursor none");
    }
    // Where it came in is no move: the surface came to the pointer, or the pointer to it.
    self->travel.Enter(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

bool AWaylandSeat::ShowCursor(wl_pointer* pointer, std::uint32_t serial) {
    if (cursorTheme == nullptr) {
        // With XCURSOR_THEME unset a null name is passed, and the cursor library loads its default
        // theme; the theme is then kept for later entries.
        cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize(), context.shm);
    }
    wl_cursor* arrow = nullptr;
    if (cursorTheme != nullptr) {
        arrow = wl_cursor_theme_get_cursor(cursorTheme, "default");
        if (arrow == nullptr) {
            // Tried when the theme has no "default" cursor.
            arrow = wl_cursor_theme_get_cursor(cursorTheme, "left_ptr");
        }
    }
    if (arrow == nullptr || arrow->image_count == 0) {
        return false;
    }
    // Only the first image is used, so an animated cursor is shown still.
    wl_cursor_image* image = arrow->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr) {
        return false;
    }
    if (cursorSurface == nullptr) {
        cursorSurface = wl_compositor_create_surface(context.compositor);
    }
    // The hotspot is given in the cursor surface's coordinates; the new content follows in the
    // commit below.
    wl_pointer_set_cursor(pointer, serial, cursorSurface, static_cast<std::int32_t>(image->hotspot_x),
                          static_cast<std::int32_t>(image->hotspot_y));
    wl_surface_attach(cursorSurface, buffer, 0, 0);
    wl_surface_damage_buffer(cursorSurface, 0, 0, static_cast<std::int32_t>(image->width),
                             static_cast<std::int32_t>(image->height));
    wl_surface_commit(cursorSurface);
    return true;
}

void AWaylandSeat::PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x,
                                 wl_fixed_t y) {
    auto* self = static_cast<AWaylandSeat*>(data);
    // Small motions add nothing; the run ends only once the travel goes beyond a nudge.
    if (self->travel.Moved(wl_fixed_to_double(x), wl_fixed_to_double(y))) {
        self->InputCame();
    }
}

void AWaylandSeat::PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                                 std::uint32_t, std::uint32_t state) {
    // A release is ignored, so a button let go after it was pressed elsewhere ends nothing.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        static_cast<AWaylandSeat*>(data)->InputCame();
    }
}

void AWaylandSeat::PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                               wl_fixed_t) {
    // Any axis event counts, whatever its axis or amount.
    static_cast<AWaylandSeat*>(data)->InputCame();
}

void AWaylandSeat::TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface*,
                             std::int32_t, wl_fixed_t, wl_fixed_t) {
    // Any touch down counts, wherever it lands.
    static_cast<AWaylandSeat*>(data)->InputCame();
}
