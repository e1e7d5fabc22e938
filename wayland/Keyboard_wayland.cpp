/*
 * Compiles the compositor's text keymap with xkbcommon and keeps an xkb state fed with the
 * compositor's modifier and layout masks. A protocol key code can then be looked up as the keysym
 * the present layout gives it.
 */
#include "wayland/Keyboard_wayland.h"

#include <sys/mman.h>
#include <unistd.h>

#include <xkbcommon/xkbcommon.h>

#include <cstring>

namespace {

// The protocol's key codes are the kernel's; xkb's are 8 more (the X11 convention).
constexpr std::uint32_t XKB_KEYCODE_OFFSET = 8;

} // namespace

AKeyboardMap::AKeyboardMap() : context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

AKeyboardMap::~AKeyboardMap() {
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

bool AKeyboardMap::Load(int fd, std::uint32_t size) {
    // A size of 0 counts as a mapping failure, and the fd is closed either way.
    void* text = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    close(fd);
    if (text == MAP_FAILED || context == nullptr) {
        return false;
    }
    // The text may end in a 0 byte, which is no part of it.
    const char* chars = static_cast<const char*>(text);
    // strnlen stops at a trailing 0 byte and never reads past size.
    xkb_keymap* loaded =
        xkb_keymap_new_from_buffer(context, chars, strnlen(chars, size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (loaded == nullptr) {
        return false;
    }
    // The old keymap and state are replaced only after the new keymap compiled.
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    keymap = loaded;
    state = xkb_state_new(keymap);
    return state != nullptr;
}

void AKeyboardMap::SetModifiers(std::uint32_t depressed, std::uint32_t latched,
                                std::uint32_t locked, std::uint32_t group) {
    if (state != nullptr) {
        // The group is passed as the locked layout, with depressed and latched layouts left 0.
        xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    }
}

bool AKeyboardMap::EndsWindow(std::uint32_t key) const {
    if (state == nullptr) {
        return false;
    }
    // Example: the kernel's KEY_Q, 16, is looked up as xkb code 24.
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state, key + XKB_KEYCODE_OFFSET);
    return symbol == XKB_KEY_q || symbol == XKB_KEY_Q || symbol == XKB_KEY_Escape;
}
