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
    EXPECT_EQ(client.bottom, MulDiv(379, 144, 96));

    // Positions and sizes of a few controls, each in its own parent's client pixels.
    struct Expected {
        HWND control;
        int left, top, width, height;
    };
    const Expected expected[] = {
        {form.Button1, 312, 128, 75, 25},
        {form.btWebsite, 16, 8, 369, 49},
        {form.tbSpeed, 8, 40, 257, 33},
        {form.GroupBox3, 16, 272, 273, 73},
    };
    for (const Expected& e : expected) {
        const RECT r = RectInParent(e.control);
        EXPECT_EQ(r.left, MulDiv(e.left, 144, 96));
        EXPECT_EQ(r.top, MulDiv(e.top, 144, 96));
        EXPECT_EQ(r.right - r.left, MulDiv(e.width, 144, 96));
        EXPECT_EQ(r.bottom - r.top, MulDiv(e.height, 144, 96));
    }

    // The form's font grows too: text of height 11 at 96 DPI is about 16 or 17 pixels here.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(form.Button1, WM_GETFONT, 0, 0));
    LOGFONTA logFont{};
    ASSERT_NE(GetObjectA(font, sizeof logFont, &logFont), 0);
    EXPECT_EQ(logFont.lfHeight, MulDiv(-11, 144, 96));
}

} // namespace
