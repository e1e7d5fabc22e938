/*
 * Drives a Mutter remote-desktop session over sd-bus. The constructor connects, asks the
 * RemoteDesktop object for a session path and starts that session, and Ready() holds only when
 * both steps succeeded. Every input method goes through Call, and the destructor stops a session
 * that was started.
 */
#include "wayland/tests/MutterRemoteDesktop.h"

#include <systemd/sd-bus.h>

namespace {

constexpr const char* SERVICE = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* SESSION_INTERFACE = "org.gnome.Mutter.RemoteDesktop.Session";

} // namespace

template <typename... AArgs>
bool AMutterRemoteDesktop::Call(const char* method, const char* types, AArgs... arguments) {
    // Without a bus or a session path there is nothing to call, so no failure text is written
    // here.
    if (!bus || session.empty()) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_call_method(bus.get(), SERVICE, session.c_str(), SESSION_INTERFACE,
                                          method, &error, nullptr, types, arguments...);
    if (result < 0) {
        // Each failing call overwrites the text, so Failure() reports the latest error.
        failure = std::string(method) +
                  " failed: " + (error.message != nullptr ? error.message : "no answer");
    }
    sd_bus_error_free(&error);
    return result >= 0;
}

AMutterRemoteDesktop::AMutterRemoteDesktop(const std::string& busAddress) {
    bus = ConnectToBus(busAddress, failure);
    if (!bus) {
        return;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int created = sd_bus_call_method(bus.get(), SERVICE, "/org/gnome/Mutter/RemoteDesktop",
                                           SERVICE, "CreateSession", &error, &reply, "");
    const char* path = nullptr;
    // `path` points into `reply`, so it is copied into `session` before the unref below frees it.
    if (created >= 0 && sd_bus_message_read(reply, "o", &path) >= 0 && path != nullptr) {
        session = path;
    } else {
        failure = std::string("Mutter made no remote-desktop session: ") +
                  (error.message != nullptr ? error.message : "no answer");
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    ready = !session.empty() && Call("Start", "");
}

AMutterRemoteDesktop::~AMutterRemoteDesktop() {
    if (ready) {
        Call("Stop", "");
    }
}

bool AMutterRemoteDesktop::MoveBy(double dx, double dy) {
    return ready && Call("NotifyPointerMotionRelative", "dd", dx, dy);
}

bool AMutterRemoteDesktop::Click(unsigned button) {
    // The release is sent only if the press succeeded; the "b" argument is 1 for pressed and 0 for
    // released.
    return ready && Call("NotifyPointerButton", "ib", static_cast<int>(button), 1) &&
           Call("NotifyPointerButton", "ib", static_cast<int>(button), 0);
}

bool AMutterRemoteDesktop::Type(unsigned key) {
    return ready && Call("NotifyKeyboardKeycode", "ub", key, 1) &&
           Call("NotifyKeyboardKeycode", "ub", key, 0);
}
