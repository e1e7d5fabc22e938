// The keys of the window mode: the compositor's keymap read through xkbcommon, so that q and Esc
// are found where the user's layout puts them.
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
    void Load(int fd, std::uint32_t size);
    // Whether the key (the protocol's key code) is q or Escape in the present keymap.
    bool EndsWindow(std::uint32_t key) const;

private:
    xkb_context* context;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
};
