// The window's keys follow the layout in effect: the compositor's keymap, its modifiers and its
// layout group, as a compositor sends them.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "wayland/Keyboard_wayland.h"

namespace {

// The keymap of `layouts` as a compositor sends it: its text, ended by a 0 byte, in a memory
// file; -1 when it cannot be made.
int KeymapFile(const char* layouts, std::uint32_t& size) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The layouts are a comma-separated list such as "us,fr", which xkbcommon turns into one group
    // per layout in that order, so group 1 is the second layout.
    const xkb_rule_names names = {"evdev", "pc105", layouts, "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    int fd = -1;
    if (keymap != nullptr) {
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        // The size counts the terminating 0 byte as well as the text, so a keymap text of 10
        // characters gives a size of 11, and all 11 bytes are written.
        size = static_cast<std::uint32_t>(std::strlen(text) + 1);
        fd = memfd_create("keymap", MFD_CLOEXEC);
        // A short write closes the descriptor and returns -1 as if no file could be made, so a
        // caller never loads a keymap that was cut off.
        if (fd >= 0 && write(fd, text, size) != static_cast<ssize_t>(size)) {
            close(fd);
            fd = -1;
        }
        // The text is already in the memory file, so the string from xkb_keymap_get_as_string is
        // released with free, and the keymap and context are unreferenced before returning.
        std::free(text);
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return fd;
}

// Masks of the modifiers as every xkb keymap of the evdev rules numbers them.
constexpr std::uint32_t SHIFT = 1u << 0;
constexpr std::uint32_t CAPS_LOCK = 1u << 1;
constexpr std::uint32_t CONTROL = 1u << 2;

TEST(KeyboardMap, QAndEscapeAreFoundInTheLayoutAndStateInEffect) {
    struct ACase {
        const char* what;
        const char* layouts;
        // These three are passed to SetModifiers as the depressed mask, the locked mask and the
        // layout group; every case leaves the latched mask at 0.
        std::uint32_t depressed, locked, group;
        std::uint32_t key;
        // Whether the key, under this layout and state, is expected to end the window.
        bool ends;
    };
    // Shift, Caps Lock and Control leave q ending the window. The French cases show the key is
    // judged by the symbol it produces: on the French layout KEY_A produces q and ends the window,
    // while KEY_Q produces a and does not.
    const ACase cases[] = {
        {"q on a US keyboard", "us", 0, 0, 0, KEY_Q, true},
        {"Escape", "us", 0, 0, 0, KEY_ESC, true},
        {"another letter", "us", 0, 0, 0, KEY_W, false},
        {"Shift+q", "us", SHIFT, 0, 0, KEY_Q, true},
        {"q with Caps Lock", "us", 0, CAPS_LOCK, 0, KEY_Q, true},
        {"Ctrl+q", "us", CONTROL, 0, 0, KEY_Q, true},
        {"French first: q is where a is", "fr", 0, 0, 0, KEY_A, true},
        {"French first: the key of q types a", "fr", 0, 0, 0, KEY_Q, false},
        {"US and French, the French group in effect: q is where a is", "us,fr", 0, 0, 1, KEY_A,
         true},
        {"US and French, the French group in effect: the key of q types a", "us,fr", 0, 0, 1,
         KEY_Q, false},
        {"US and French, the US group in effect", "us,fr", 0, 0, 0, KEY_Q, true},
        {"Escape in the second group", "us,fr", 0, 0, 1, KEY_ESC, true},
    };
    // Each case builds its own keymap file and a fresh AKeyboardMap, so no layout or modifier
    // state carries over from one case to the next.
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t size = 0;
        const int fd = KeymapFile(c.layouts, size);
        ASSERT_GE(fd, 0) << "no keymap of " << c.layouts;
        AKeyboardMap keys;
        ASSERT_TRUE(keys.Load(fd, size));
        // The modifiers are set only after the keymap has loaded, and the group selects which of
        // the listed layouts is in effect.
        keys.SetModifiers(c.depressed, 0, c.locked, c.group);
        EXPECT_EQ(keys.EndsWindow(c.key), c.ends);
    }
}

// A map that never loaded a keymap, and one whose Load failed, must both answer false for every
// key, Escape included.
TEST(KeyboardMap, NoKeymapOrABadOneEndsNothing) {
    AKeyboardMap none;
    EXPECT_FALSE(none.EndsWindow(KEY_Q));

    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The text breaks off inside its brace, and sizeof counts its 0 byte, just as the size from
    // KeymapFile does.
    const char garbage[] = "xkb_keymap { not a keymap";
    ASSERT_EQ(write(fd, garbage, sizeof garbage), static_cast<ssize_t>(sizeof garbage));
    AKeyboardMap bad;
    EXPECT_FALSE(bad.Load(fd, sizeof garbage));
    EXPECT_FALSE(bad.EndsWindow(KEY_Q));
    EXPECT_FALSE(bad.EndsWindow(KEY_ESC));
}

} // namespace
