/*
 * Checks IsUsableWindow against a table of window facts. Each case starts from an ordinary 160 x
 * 120 window, spoils one fact and states whether the window may be a preview parent and whether it
 * may own the configure and change-password runs, which share one expectation.
 */
#include <gtest/gtest.h>

#include "host/WindowHandle.h"

namespace {

// An ordinary window with a client area; each case spoils one fact of it.
AWindowFacts Ordinary() {
    AWindowFacts facts;
    facts.exists = true;
    facts.clientWidth = 160;
    facts.clientHeight = 120;
    return facts;
}

// Each call builds a fresh copy of the ordinary facts, so no case's change leaks into another.
AWindowFacts With(void (*spoil)(AWindowFacts&)) {
    AWindowFacts facts = Ordinary();
    spoil(facts);
    return facts;
}

struct Case {
    const char* what;
    AWindowFacts facts;
    bool asPreviewParent;
    bool asOwner; // of the settings dialog (/c) and of the password change (/a)
};

// Only the preview needs a client area with size: a zero width or height alone turns it away,
// while one pixel each way is enough.
const Case kCases[] = {
    {"ordinary window", Ordinary(), true, true},
    {"no window", With([](AWindowFacts& f) { f.exists = false; }), false, false},
    {"the desktop", With([](AWindowFacts& f) { f.isDesktop = true; }), false, false},
    {"message-only", With([](AWindowFacts& f) { f.isMessageOnly = true; }), false, false},
    {"empty client area", With([](AWindowFacts& f) { f.clientWidth = f.clientHeight = 0; }), false,
     true},
    {"no width", With([](AWindowFacts& f) { f.clientWidth = 0; }), false, true},
    {"no height", With([](AWindowFacts& f) { f.clientHeight = 0; }), false, true},
    {"one pixel", With([](AWindowFacts& f) { f.clientWidth = f.clientHeight = 1; }), true, true},
};

TEST(IsUsableWindow, TableOfWindowsByUse) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsUsableWindow(c.facts, rmPreview), c.asPreviewParent);
        EXPECT_EQ(IsUsableWindow(c.facts, rmConfigure), c.asOwner);
        EXPECT_EQ(IsUsableWindow(c.facts, rmChangePassword), c.asOwner);
    }
}

} // namespace
