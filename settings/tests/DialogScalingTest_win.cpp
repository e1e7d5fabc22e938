// The settings form on a scaled screen (144 dots per inch): it keeps its proportions instead of
// shrinking to 96-DPI pixels. The screen's DPI is fixed when a process starts, so the test sets it
// in the registry of its own Wine prefix and runs the check in a new copy of itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "settings/SettingsForm_win.h"

namespace {

constexpr DWORD kScaledDpi = 144;

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void SetLogPixels(HKEY root, const char* path, DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof dpi);
        RegCloseKey(key);
    }
}

// Runs this program again with the same arguments and returns its exit code.
DWORD RunAgain() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string command =
        std::string("\"") + path + "\" --gtest_filter=" +
        ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return 1234;
    }
    WaitForSingleObject(info.hProcess, 60000);
    DWORD code = 1234;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code;
}

RECT RectInParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LOGFONTA FontOf(HWND control) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

// The form laid out for `dpi`: a few controls at their described places and sizes, each in its
// own parent's client pixels, and the form's and the link's fonts.
void ExpectLaidOutFor(const TForm1& form, int dpi) {
    struct Expected {
        const char* name;
        HWND control;
        int left, top, width, height;
    };
    const Expected expected[] = {
        {"Button1", form.Button1, 312, 128, 75, 25},
        {"btWebsite", form.btWebsite, 16, 8, 369, 49},
        {"Label6", form.Label6, 8, 20, 353, 24},
        {"tbSpeed", form.tbSpeed, 8, 40, 257, 33},
        {"GroupBox3", form.GroupBox3, 16, 272, 273, 89},
        {"cbModes", form.cbModes, 16, 32, 241, 21},
        {"cbSpan", form.cbSpan, 16, 62, 241, 17},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const RECT r = RectInParent(e.control);
        EXPECT_EQ(r.left, MulDiv(e.left, dpi, 96));
        EXPECT_EQ(r.top, MulDiv(e.top, dpi, 96));
        EXPECT_EQ(r.right - r.left, MulDiv(e.width, dpi, 96));
        EXPECT_EQ(r.bottom - r.top, MulDiv(e.height, dpi, 96));
    }
    // A label sized to its caption is as high as a line of its font.
    const RECT label = RectInParent(form.lbSpeed);
    EXPECT_EQ(label.left, MulDiv(127, dpi, 96));
    EXPECT_EQ(label.top, MulDiv(24, dpi, 96));
    EXPECT_NEAR(label.bottom - label.top, MulDiv(13, dpi, 96), MulDiv(3, dpi, 96));

    // The form's font grows too: text of height 11 at 96 DPI is about 16 or 17 pixels at 144.
    EXPECT_EQ(FontOf(form.Button1).lfHeight, MulDiv(-11, dpi, 96));
    EXPECT_EQ(FontOf(form.Label6).lfHeight, MulDiv(-19, dpi, 96));
    EXPECT_EQ(FontOf(form.Label6).lfWeight, FW_BOLD);
}

TEST(DialogScaling, FormAndControlsGrowWithTheScreensDpi) {
    const bool isCopy = GetEnvironmentVariableA("ZEPHIROL_SCALED_COPY", nullptr, 0) > 0;
    if (isCopy) {
        ASSERT_EQ(ScreenDpi(), static_cast<int>(kScaledDpi)) << "the platform ignored LogPixels";
    } else if (ScreenDpi() != static_cast<int>(kScaledDpi)) {
        SetEnvironmentVariableA("ZEPHIROL_SCALED_COPY", "1");
        SetLogPixels(HKEY_CURRENT_USER, "Control Panel\\Desktop", kScaledDpi);
        SetLogPixels(HKEY_CURRENT_CONFIG, "Software\\Fonts", kScaledDpi);
        ASSERT_EQ(RunAgain(), 0u) << "the check at " << kScaledDpi << " DPI failed (see above)";
        return;
    }
    TForm1 form(nullptr);
    ASSERT_NE(form.Handle, nullptr);
    RECT client{};
    GetClientRect(form.Handle, &client);
    EXPECT_EQ(client.right, MulDiv(401, 144, 96));
    EXPECT_EQ(client.bottom, MulDiv(395, 144, 96));

    ExpectLaidOutFor(form, 144);
}

// Moved to a screen of another scale, the form takes the rectangle that WM_DPICHANGED suggests and
// lays itself out again for the new DPI; back at 96 it is exactly as described.
TEST(DialogScaling, FormFollowsTheDpiOfTheScreenItMovesTo) {
    TForm1 form(nullptr);
    ASSERT_NE(form.Handle, nullptr);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(form.Handle, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(form.Handle, GWL_EXSTYLE));
    for (int dpi : {192, 120, 96}) {
        SCOPED_TRACE(dpi);
        RECT suggested{200, 100, 200 + MulDiv(401, dpi, 96), 100 + MulDiv(395, dpi, 96)};
        AdjustWindowRectEx(&suggested, style, FALSE, exStyle);
        const HFONT oldFont = reinterpret_cast<HFONT>(SendMessageA(form.Button1, WM_GETFONT, 0, 0));
        SendMessageA(form.Handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));

        RECT window{};
        GetWindowRect(form.Handle, &window);
        EXPECT_EQ(window.left, suggested.left);
        EXPECT_EQ(window.top, suggested.top);
        EXPECT_EQ(window.right, suggested.right);
        EXPECT_EQ(window.bottom, suggested.bottom);
        RECT client{};
        GetClientRect(form.Handle, &client);
        EXPECT_EQ(client.right, MulDiv(401, dpi, 96));
        EXPECT_EQ(client.bottom, MulDiv(395, dpi, 96));
        ExpectLaidOutFor(form, dpi);
        EXPECT_EQ(GetObjectType(oldFont), 0u) << "the font of the old scale was not deleted";
    }
}

// Made on a monitor whose scale is not the system's: no WM_DPICHANGED comes for where the window
// was made, so the form asks its window's DPI and lays itself out at it, about the same centre.
// The monitor's DPI comes through the dialog's seam; where the system does not say (0) or says
// the screen's own, the form stays at the screen's DPI.
TEST(DialogScaling, FormIsLaidOutAtTheDpiOfTheMonitorItIsMadeOn) {
    const int screen = ScreenDpi();
    static int monitorDpi = 0;
    const WindowDpiFunc platform = dialogWindowDpi;
    dialogWindowDpi = [](HWND) { return monitorDpi; };
    const struct {
        const char* what;
        int monitor;
        int laidOutAt;
    } cases[] = {
        {"a monitor of 1.5 times the scale", screen * 3 / 2, screen * 3 / 2},
        {"a monitor of 1.25 times the scale", screen * 5 / 4, screen * 5 / 4},
        {"the screen's own scale", screen, screen},
        {"a system that does not say", 0, screen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        monitorDpi = c.monitor;
        TForm1 form(nullptr);
        ASSERT_NE(form.Handle, nullptr);
        RECT client{};
        GetClientRect(form.Handle, &client);
        EXPECT_EQ(client.right, MulDiv(401, c.laidOutAt, 96));
        EXPECT_EQ(client.bottom, MulDiv(395, c.laidOutAt, 96));
        ExpectLaidOutFor(form, c.laidOutAt);
        // Still in the middle of the screen.
        RECT window{};
        GetWindowRect(form.Handle, &window);
        EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
        EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
    }
    dialogWindowDpi = platform;
    // Wine has the call: the loader finds it in user32.
    TForm1 form(nullptr);
    EXPECT_GT(PlatformWindowDpi(form.Handle), 0) << "GetDpiForWindow was not found";
}

} // namespace
