// One wl_seat and its input: its keyboard, pointer and touch, made and dropped as the seat gains
// and loses them. Every seat the compositor offers has one, so that input on any of them (a
// second keyboard's seat, a tablet's, a remote desktop's) reaches the program. The saver ends on
// a key, a button, the wheel, a touch or a move beyond a nudge; the window on q or Escape in the
// seat's own layout, and has a cursor over it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wayland-client.h>

#include "wayland/Keyboard_wayland.h"
#include "wayland/PointerTravel.h"

struct wl_cursor_theme;

// What a seat's input does to the run.
struct ASeatContext {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    // Input ends the run (the saver); else only q and Escape do (the window).
    bool inputEnds = true;
    // Ends the run with status 0.
    std::function<void()> end;
    // The trace's name of one of the program's surfaces.
    std::function<std::string(const wl_surface*)> labelOf;
};

class AWaylandSeat {
public:
    AWaylandSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                 const ASeatContext& context);
    ~AWaylandSeat();
    AWaylandSeat(const AWaylandSeat&) = delete;
    AWaylandSeat& operator=(const AWaylandSeat&) = delete;

    std::uint32_t GlobalName() const { return globalName; }
    wl_seat* Proxy() const { return seat; }

private:
    static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void Named(void* data, wl_seat*, const char* name);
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
    static void TouchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t,
                            wl_fixed_t) {}
    static void TouchFrame(void*, wl_touch*) {}
    static void TouchCancel(void*, wl_touch*) {}
    static void TouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
    static void TouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

    // Input that ends the saver came.
    void InputCame();
    // Shows the arrow over the window at the pointer's entry `serial`; false when the cursor
    // theme has none.
    bool ShowCursor(wl_pointer* pointer, std::uint32_t serial);
    void DropKeyboard();
    void DropPointer();
    void DropTouch();

    const ASeatContext& context;
    std::uint32_t globalName;
    wl_seat* seat;
    std::string name;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_touch* touch = nullptr;
    AKeyboardMap keys;
    APointerTravel travel;
    wl_cursor_theme* cursorTheme = nullptr; // loaded when the window's pointer first enters
    wl_surface* cursorSurface = nullptr;
};
