/*
 * Drives a pointer device that the test process creates on the compositor through the wlroots
 * virtual-pointer protocol, over its own Wayland connection. The constructor connects, collects
 * the manager and every seat from the registry, picks a seat and creates the device, recording a
 * failure message at the first step that goes wrong. Each movement, click or scroll stamps its
 * events with a private clock, ends them with a frame and then waits on a roundtrip. So a call
 * returns only after the compositor has processed that frame. The destructor releases the objects
 * and then disconnects.
 */
#include "wayland/tests/VirtualPointer.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

void AVirtualPointer::Global(void* data, wl_registry* registry, unsigned name,
                             const char* interface, unsigned version) {
    auto* self = static_cast<AVirtualPointer*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        self->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        // Seats are bound at their advertised version, capped at 5.
        auto* seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
        // The name stays empty until the seat's name event arrives during a later roundtrip.
        self->seats.push_back({seat, ""});
        // Only the second callback is handled; it stores the name for the matching seat. The first
        // callback is ignored.
        static const wl_seat_listener seatListener = {
            [](void*, wl_seat*, std::uint32_t) {},
            [](void* data, wl_seat* seat, const char* name) {
                for (auto& known : static_cast<AVirtualPointer*>(data)->seats) {
                    if (known.first == seat) {
                        known.second = name;
                    }
                }
            }};
        wl_seat_add_listener(seat, &seatListener, self);
    }
}

void AVirtualPointer::GlobalRemove(void*, wl_registry*, unsigned) {}

AVirtualPointer::AVirtualPointer(const std::string& socket, const std::string& seatName) {
    display = wl_display_connect(socket.c_str());
    if (display == nullptr) {
        failure = "cannot connect to " + socket;
        return;
    }
    static const wl_registry_listener listener{Global, GlobalRemove};
    registry = wl_display_get_registry(display);
    // The first roundtrip delivers the globals and binds them. The second delivers the name events
    // of the seats bound during the first.
    wl_registry_add_listener(registry, &listener, this);
    // The globals, then the seats' names.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        failure = "the compositor did not answer";
        return;
    }
    if (manager == nullptr) {
        failure = "the compositor offers no zwlr_virtual_pointer_manager_v1";
        return;
    }
    for (const auto& known : seats) {
        // With an empty `seatName` the first seat listed is taken. Otherwise the first seat whose
        // name matches is taken, and later duplicates are ignored.
        if (seat == nullptr && (seatName.empty() || known.second == seatName)) {
            seat = known.first;
        }
    }
    if (seat == nullptr && !seatName.empty()) {
        failure = "the compositor has no seat named " + seatName;
        return;
    }
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    // The roundtrip surfaces a protocol error from the create request before any event is sent.
    if (wl_display_roundtrip(display) < 0) {
        failure = "the compositor refused the virtual pointer";
        pointer = nullptr;
    }
}

AVirtualPointer::~AVirtualPointer() {
    if (display == nullptr) {
        return;
    }
    if (pointer != nullptr) {
        zwlr_virtual_pointer_v1_destroy(pointer);
    }
    if (manager != nullptr) {
        zwlr_virtual_pointer_manager_v1_destroy(manager);
    }
    for (const auto& known : seats) {
        wl_seat_destroy(known.first);
    }
    if (registry != nullptr) {
        wl_registry_destroy(registry);
    }
    // This roundtrip flushes the destroy requests before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
}

bool AVirtualPointer::Frame() {
    zwlr_virtual_pointer_v1_frame(pointer);
    // A negative result means the connection failed, so the caller gets false.
    return wl_display_roundtrip(display) >= 0;
}

bool AVirtualPointer::MoveTo(int x, int y, int width, int height) {
    if (!Ready()) {
        return false;
    }
    // The clock starts at 0 and gains 16 ms per event, so the first event carries 16.
    time += 16;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
    return Frame();
}

bool AVirtualPointer::MoveBy(double dx, double dy) {
    if (!Ready()) {
        return false;
    }
    time += 16;
    zwlr_virtual_pointer_v1_motion(pointer, time, wl_fixed_from_double(dx),
                                   wl_fixed_from_double(dy));
    return Frame();
}

bool AVirtualPointer::Click(unsigned button) {
    if (!Ready()) {
        return false;
    }
    time += 16;
    zwlr_virtual_pointer_v1_button(pointer, time, button, WL_POINTER_BUTTON_STATE_PRESSED);
    // The press and the release go in separate frames, 16 ms apart, so the compositor sees two
    // distinct events.
    if (!Frame()) {
        return false;
    }
    time += 16;
    zwlr_virtual_pointer_v1_button(pointer, time, button, WL_POINTER_BUTTON_STATE_RELEASED);
    return Frame();
}

bool AVirtualPointer::Scroll(int steps) {
    if (!Ready()) {
        return false;
    }
    time += 16;
    // The source is sent in the same frame as the discrete axis event. For example, steps = 2
    // sends the value 30 with a discrete count of 2.
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    // A wheel click scrolls 15 units in libinput's convention.
    zwlr_virtual_pointer_v1_axis_discrete(pointer, time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * steps), steps);
    return Frame();
}
