// A pointer device of the tests' own, through the wlroots virtual-pointer protocol: a headless
// sway has no pointer, so a test moves, clicks and scrolls this one. It is a client of its own
// connection; each request returns once the compositor has handled it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

class AVirtualPointer {
public:
    // Connects to the compositor at `socket` (an absolute path) and makes the device, on the seat
    // named `seat` (empty: the compositor's first).
    explicit AVirtualPointer(const std::string& socket, const std::string& seat = "");
    // Removes the device and disconnects.
    ~AVirtualPointer();
    AVirtualPointer(const AVirtualPointer&) = delete;
    AVirtualPointer& operator=(const AVirtualPointer&) = delete;

    // Whether the device was made; when not, Failure() says why.
    bool Ready() const { return pointer != nullptr; }
    const std::string& Failure() const { return failure; }

    // Puts the pointer at (x, y) of an area `width` × `height`: the box around all outputs, in
    // logical pixels.
    bool MoveTo(int x, int y, int width, int height);
    // Moves by an offset in logical pixels.
    bool MoveBy(double dx, double dy);
    // Presses and releases a button (an input event code such as BTN_LEFT).
    bool Click(unsigned button);
    // Turns the wheel by `steps` clicks (positive: down).
    bool Scroll(int steps);

private:
    // Ends a group of events and waits until the compositor has handled it.
    bool Frame();

    static void Global(void* data, wl_registry* registry, unsigned name, const char* interface,
                       unsigned version);
    static void GlobalRemove(void* data, wl_registry* registry, unsigned name);

    std::string failure;
    unsigned time = 0; // milliseconds of the device's own clock
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    std::vector<std::pair<wl_seat*, std::string>> seats; // every seat, with its name
    wl_seat* seat = nullptr;                             // the device's
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
};
