// The keys of the window mode: the compositor's keymap read through xkbcommon, with the modifiers
// and the layout group the compositor says are in effect, so that q and Esc are found where the
// user's present layout puts them (q is where a is on a French keyboard).
#pragma once

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

class AKeyboardMap {
public:
    AKeyboardMap();
    ~AKeyboardMap();
    AKeyboardMap(const AKeyboardMap&) = delete;
    AKeyboardMap& operator=(const AKeyboardMap&) = delete;

    // Takes the keymap the compositor sent (an xkb text keymap in `fd`, `size` bytes); closes fd.
    // False when it cannot be read (the keys then end nothing).
    bool Load(int fd, std::uint32_t size);
    // The modifiers and the layout group in effect (wl_keyboard.modifiers).
    void SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                      std::uint32_t group);
    // Whether the key (the protocol's key code) is q or Escape in the present keymap, modifiers
    // and group.
    bool EndsWindow(std::uint32_t key) const;

private:
    xkb_context* context;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
};
