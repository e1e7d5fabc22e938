// The command line's window handle against real windows: what the platform says of each, and
// which uses may take it.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "host/RunSaver_win.h"
#include "host/WindowHandle_win.h"

namespace {

// Registered in SetUp and unregistered in TearDown, so each test registers the class anew.
constexpr const char* kClass = "ZephirolHandleTestWindow";

class WindowHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass{};
        // The default procedure is enough: the windows only need to exist and have a size, not to
        // answer messages.
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassA(&windowClass);
    }
    void TearDown() override {
        // Children go with their parents; destroy the last made first.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            // Skips handles the platform no longer knows, such as the window a test destroys
            // itself, a child already gone with its parent, or a null from a failed creation.
            if (IsWindow(*it)) {
                DestroyWindow(*it);
            }
        }
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    }
    // A window of this test whose client area is width x height (no frame, no caption).
    HWND Make(HWND parent, DWORD style, int width, int height) {
        // The style passed in must add no frame or caption, or the client area would come out
        // smaller than width x height.
        HWND window = CreateWindowExA(0, kClass, "handle", style, 10, 10, width, height, parent,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        made.push_back(window);
        return window;
    }
    std::vector<HWND> made;
};

TEST_F(WindowHandleTest, WhichWindowsEachUseTakes) {
    const HWND ordinary = Make(nullptr, WS_POPUP, 160, 120);
    const HWND messageOnly = Make(HWND_MESSAGE, WS_POPUP, 160, 120);
    // Made and destroyed at once, leaving a handle that names no window, for the destroyed-window
    // case.
    HWND gone = Make(nullptr, WS_POPUP, 160, 120);
    DestroyWindow(gone);
    // The first three flags are what FactsOf must report; the last two say whether UsableWindow
    // hands the handle back or gives null.
    struct Case {
        const char* what;
        HWND window;
        bool exists, isDesktop, isMessageOnly;
        bool asPreviewParent, asOwner;
    } cases[] = {
        {"ordinary window", ordinary, true, false, false, true, true},
        {"child window", Make(ordinary, WS_CHILD, 80, 60), true, false, false, true, true},
        {"no handle", nullptr, false, false, false, false, false},
        {"destroyed window", gone, false, false, false, false, false},
        {"the desktop", GetDesktopWindow(), true, true, false, false, false},
        // 4294967293 on the command line.
        {"HWND_MESSAGE", HWND_MESSAGE, false, false, false, false, false},
        {"message-only window", messageOnly, true, false, true, false, false},
        {"child of a message-only window", Make(messageOnly, WS_CHILD, 80, 60), true, false, true,
         false, false},
        {"client area 0 x 0", Make(nullptr, WS_POPUP, 0, 0), true, false, false, false, true},
        {"client area 160 x 0", Make(nullptr, WS_POPUP, 160, 0), true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AWindowFacts facts = FactsOf(c.window);
        EXPECT_EQ(facts.exists, c.exists);
        EXPECT_EQ(facts.isDesktop, c.isDesktop);
        EXPECT_EQ(facts.isMessageOnly, c.isMessageOnly);
        // A usable window comes back as the very handle given and an unusable one as null, checked
        // for each of the three uses.
        EXPECT_EQ(UsableWindow(c.window, rmPreview), c.asPreviewParent ? c.window : nullptr);
        EXPECT_EQ(UsableWindow(c.window, rmConfigure), c.asOwner ? c.window : nullptr);
        EXPECT_EQ(UsableWindow(c.window, rmChangePassword), c.asOwner ? c.window : nullptr);
    }
    // The number the command line carries names the same window.
    const HWND fromNumber = WindowFromCommandLine(4294967293u);
    EXPECT_EQ(fromNumber, HWND_MESSAGE);
}

} // namespace
