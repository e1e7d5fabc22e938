// Input on a headless Mutter, which has no input devices: a remote-desktop session of Mutter's
// own D-Bus interface (org.gnome.Mutter.RemoteDesktop), whose virtual keyboard and pointer
// belong to Mutter's seat. The session is the connection's: it ends when this object goes. Each
// call returns once Mutter has taken the event.
#pragma once

#include <string>

#include "linux/tests/PrivateBus.h"

class AMutterRemoteDesktop {
public:
    // Connects to Mutter's session bus at `busAddress` and starts a session.
    explicit AMutterRemoteDesktop(const std::string& busAddress);
    // Stops the session.
    ~AMutterRemoteDesktop();
    AMutterRemoteDesktop(const AMutterRemoteDesktop&) = delete;
    AMutterRemoteDesktop& operator=(const AMutterRemoteDesktop&) = delete;

    // Whether the session runs; when not, Failure() says why.
    bool Ready() const { return ready; }
    const std::string& Failure() const { return failure; }

    // Moves the pointer by an offset in logical pixels.
    bool MoveBy(double dx, double dy);
    // Presses and releases a button (an input event code such as BTN_LEFT).
    bool Click(unsigned button);
    // Presses and releases a key (an input event code such as KEY_ESC).
    bool Type(unsigned key);

private:
    // Calls a method of the session with `arguments` of the D-Bus signature `types`; true when
    // Mutter answered without an error, else Failure() says why.
    template <typename... AArgs>
    bool Call(const char* method, const char* types, AArgs... arguments);

    bool ready = false;
    std::string failure;
    std::string session; // the session's object path
    ABusConnection bus;
};
