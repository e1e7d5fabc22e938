/*
 * Gives a test a pointer and keyboard on KWin through org_kde_kwin_fake_input, over a Wayland
 * connection of its own. The constructor connects, has Global bind the device during one
 * roundtrip, authenticates, then checks the answer with Sync. Each request method returns false
 * unless Ready, sends its events, then round-trips, so it returns once KWin has handled them. The
 * destructor destroys the device and registry, round-trips, then disconnects.
 */
#include "wayland/tests/KwinFakeInput.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace {

// The version whose keyboard_key request types keys.
constexpr unsigned KEYS_VERSION = 4;

} // namespace

void AKwinFakeInput::Global(void* data, wl_registry* registry, unsigned name, const char* interface,
                            unsigned version) {
    auto* self = static_cast<AKwinFakeInput*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        // Binds at most version 4, so no request of a later version is ever sent; a lower offered
        // version is kept, and Type then refuses.
        self->version = std::min(version, KEYS_VERSION);
        self->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, self->version));
    }
}

void AKwinFakeInput::GlobalRemove(void*, wl_registry*, unsigned) {}

AKwinFakeInput::AKwinFakeInput(const std::string& socket) {
    display = wl_display_connect(socket.c_str());
    if (display == nullptr) {
        failure = "cannot connect to " + socket;
        return;
    }
    // Static because libwayland keeps the listener's address after the constructor returns.
    static const wl_registry_listener listener{Global, GlobalRemove};
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, this);
    // This roundtrip delivers the globals to Global, which sets input before the check below.
    if (wl_display_roundtrip(display) < 0) {
        failure = "KWin did not answer";
        return;
    }
    if (input == nullptr) {
        failure = "KWin offers no org_kde_kwin_fake_input to this client";
        return;
    }
    // KWin grants the device to whoever asks.
    org_kde_kwin_fake_input_authenticate(input, "zephirol tests",
                                         "input for the program under test");
    // A roundtrip fails once the connection breaks, so a refusal here leaves the device unset and
    // Ready false.
    if (!Sync()) {
        failure = "KWin refused the fake input";
        org_kde_kwin_fake_input_destroy(input);
        input = nullptr;
    }
}

AKwinFakeInput::~AKwinFakeInput() {
    if (display == nullptr) {
        return;
    }
    if (input != nullptr) {
        org_kde_kwin_fake_input_destroy(input);
    }
    if (registry != nullptr) {
        wl_registry_destroy(registry);
    }
    // Sends the destroy requests to KWin before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
}

bool AKwinFakeInput::Sync() {
    return wl_display_roundtrip(display) >= 0;
}

bool AKwinFakeInput::MoveBy(double dx, double dy) {
    if (!Ready()) {
        return false;
    }
    org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
    return Sync();
}

bool AKwinFakeInput::Click(unsigned button) {
    if (!Ready()) {
        return false;
    }
    // Press and release go out together, so no button is left held between calls.
    org_kde_kwin_fake_input_button(input, button, WL_POINTER_BUTTON_STATE_PRESSED);
    org_kde_kwin_fake_input_button(input, button, WL_POINTER_BUTTON_STATE_RELEASED);
    return Sync();
}

bool AKwinFakeInput::Type(unsigned key) {
    if (!Ready() || version < KEYS_VERSION) {
        return false;
    }
    org_kde_kwin_fake_input_keyboard_key(input, key, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(input, key, WL_KEYBOARD_KEY_STATE_RELEASED);
    return Sync();
}
