// An input device of the tests' own on KWin, through its fake-input protocol
// (org_kde_kwin_fake_input, offered to any client by AHeadlessKwin): KWin's virtual backend has
// no input devices, so a test moves, clicks and types with this one. It is a client of its own
// connection; each request returns once KWin has handled it.
#pragma once

#include <string>

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

class AKwinFakeInput {
public:
    // Connects to KWin at `socket` (an absolute path) and asks for the device.
    explicit AKwinFakeInput(const std::string& socket);
    // Disconnects, which removes the device.
    ~AKwinFakeInput();
    AKwinFakeInput(const AKwinFakeInput&) = delete;
    AKwinFakeInput& operator=(const AKwinFakeInput&) = delete;

    // Whether KWin gave the device; when not, Failure() says why.
    bool Ready() const { return input != nullptr; }
    const std::string& Failure() const { return failure; }

    // Moves the pointer by an offset in logical pixels.
    bool MoveBy(double dx, double dy);
    // Presses and releases a button (an input event code such as BTN_LEFT).
    bool Click(unsigned button);
    // Presses and releases a key (an input event code such as KEY_ESC).
    bool Type(unsigned key);

private:
    // Waits until KWin has handled what was sent.
    bool Sync();

    static void Global(void* data, wl_registry* registry, unsigned name, const char* interface,
                       unsigned version);
    static void GlobalRemove(void* data, wl_registry* registry, unsigned name);

    std::string failure;
    unsigned version = 0;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    org_kde_kwin_fake_input* input = nullptr;
};
