// The settings dialog driven as a user drives it: RunConfiguration runs on a thread of its own,
// the test finds the dialog by its caption, reads its controls, posts keys and clicks to them and
// reads the record back from the real registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings/DisplayModeList.h"
#include "settings/ProductWebSite.h"
#include "settings/Registry_win.h"
#include "settings/RunConfiguration_win.h"
#include "settings/SettingsForm_win.h"
#include "settings/SettingsStore_win.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

constexpr DWORD WAIT_MS = 10000;

// What the hooks saw.
struct MessageBoxCall {
    HWND owner;
    std::string text, caption;
    UINT type;
};
std::vector<MessageBoxCall> messageBoxCalls;
struct ShellCall {
    HWND owner;
    std::string verb, file;
    bool noParameters, noDirectory;
    INT show;
};
std::vector<ShellCall> shellCalls;

int WINAPI RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    messageBoxCalls.push_back({owner, text ? text : "", caption ? caption : "", type});
    return IDOK;
}

HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                    LPCSTR directory, INT show) {
    shellCalls.push_back({owner, verb ? verb : "", file ? file : "", parameters == nullptr,
                          directory == nullptr, show});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
}

// Set when the dialog's thread takes the marker message: everything posted before it is done.
HANDLE settled = nullptr;
constexpr UINT MARKER = WM_APP + 77;

LRESULT CALLBACK WatchForMarker(int code, WPARAM removed, LPARAM message) {
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->hwnd == nullptr &&
        msg->message == MARKER) {
        SetEvent(settled);
    }
    return CallNextHookEx(nullptr, code, removed, message);
}

// Handles messages sent to the test thread's windows (the dialog enables and disables them).
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

template <typename Condition> bool PumpUntil(Condition done, DWORD timeoutMs = WAIT_MS) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Pump();
        Sleep(5);
    }
    return true;
}

std::string Text(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A control's rectangle in client pixels of its parent.
RECT PlaceOf(HWND control) {
    RECT rc{};
    GetWindowRect(control, &rc);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// The eight values of the record in their order; each must be there as a REG_DWORD.
std::vector<DWORD> ReadRecord() {
    std::vector<DWORD> record;
    for (const char* name : SETTINGS_VALUE_NAMES) {
        const std::optional<DWORD> value = ReadSettingsDword(name);
        EXPECT_TRUE(value.has_value()) << name << " is missing or not a REG_DWORD";
        record.push_back(value.value_or(0));
    }
    return record;
}

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[128] = {};
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// The display's mode as the test reads it from the platform's record, field by field.
ADisplayMode ModeOf(const DEVMODEA& mode) {
    ADisplayMode read;
    read.width = static_cast<int>(mode.dmPelsWidth);
    read.height = static_cast<int>(mode.dmPelsHeight);
    read.bitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
    read.frequency = static_cast<int>(mode.dmDisplayFrequency);
    return read;
}

// The modes the display offers, through the same rules as the dialog, straight from the platform.
std::vector<ADisplayMode> ListedModes() {
    return ListDisplayModes([](std::uint32_t n) -> std::optional<ATestedMode> {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsA(nullptr, n, &mode)) {
            return std::nullopt;
        }
        ATestedMode tested;
        tested.mode.width = mode.dmPelsWidth;
        tested.mode.height = mode.dmPelsHeight;
        tested.mode.bitsPerPixel = mode.dmBitsPerPel;
        tested.mode.frequency = mode.dmDisplayFrequency;
        tested.testChangeSucceeded =
            ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
        return tested;
    });
}

ADisplayMode CurrentMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return ModeOf(mode);
}

// A window of another program, shown and active, for tests of activation.
HWND MakeBystander() {
    return CreateWindowExA(0, "Static", "Dialog test bystander", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           240, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
}

// The ways a user ends the dialog.
enum CloseWay { cwEscape, cwCancelButton, cwOkButton, cwCloseBox, cwApplicationClosed };
const char* const CLOSE_WAY_NAMES[] = {"Esc", "Cancel", "OK", "close box", "application closed"};

// One configuring-mode run on a thread of its own.
class DialogRun {
public:
    explicit DialogRun(HWND owner) : owner(owner) {
        thread = CreateThread(nullptr, 0, &DialogRun::Main, this, 0, &threadId);
        const bool shown = PumpUntil([this] {
            form = FindWindowA("TForm1", FORM1_CAPTION);
            return form != nullptr && IsWindowVisible(form);
        });
        if (shown) {
            self = Application.mainForm.get();
            hook = SetWindowsHookExA(WH_GETMESSAGE, WatchForMarker, nullptr, threadId);
        }
    }
    ~DialogRun() {
        if (!Finished()) {
            PostMessageA(form, WM_CLOSE, 0, 0);
            WaitForEnd();
        }
        CloseHandle(thread);
        if (hook != nullptr) {
            UnhookWindowsHookEx(hook);
        }
    }
    bool Finished() const { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }
    DWORD ThreadId() const { return threadId; }
    bool WaitForEnd() {
        return PumpUntil([this] { return Finished(); });
    }
    // The control that has the keyboard focus in the dialog's thread, or the form.
    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (GetGUIThreadInfo(threadId, &info) && info.hwndFocus != nullptr) {
            return info.hwndFocus;
        }
        return form;
    }
    void PressKey(HWND target, WPARAM key) {
        PostMessageA(target, WM_KEYDOWN, key, 1);
        PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }
    void PressKey(WPARAM key) { PressKey(Focus(), key); }
    void Click(HWND target) {
        RECT rc{};
        GetClientRect(target, &rc);
        const LPARAM at = MAKELPARAM(rc.right / 2, rc.bottom / 2);
        PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(target, WM_LBUTTONUP, 0, at);
    }
    void CloseBy(CloseWay way) {
        switch (way) {
        case cwEscape:
            PressKey(VK_ESCAPE);
            break;
        case cwCancelButton:
            Click(self->Button2);
            break;
        case cwOkButton:
            Click(self->Button1);
            break;
        case cwCloseBox:
            PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case cwApplicationClosed:
            PostMessageA(Application.handle, WM_CLOSE, 0, 0);
            break;
        }
    }
    // Waits until the dialog's thread has handled everything posted to it so far (posted
    // messages are taken in order; the marker comes last).
    void Settle() {
        ResetEvent(settled);
        PostThreadMessageA(threadId, MARKER, 0, 0);
        EXPECT_TRUE(PumpUntil([] { return WaitForSingleObject(settled, 0) == WAIT_OBJECT_0; }));
    }

    HWND owner;
    HWND form = nullptr;
    TForm1* self = nullptr;

private:
    static DWORD WINAPI Main(void* run) {
        RunConfiguration(static_cast<DialogRun*>(run)->owner);
        return 0;
    }
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HHOOK hook = nullptr;
};

// A display of the test's own, with modes the list must leave out.
const ATestedMode FAKE_MODES[] = {
    {{1024, 768, 32, 60}, true}, {{600, 480, 32, 60}, true},    // 600 wide: left out
    {{800, 600, 16, 75}, true},  {{800, 600, 8, 75}, true},     // 8 bits: left out
    {{800, 600, 32, 48}, true},  {{1280, 1024, 32, 60}, false}, // 48 Hz, refused test: left out
    {{640, 480, 16, 60}, true},  {{1024, 768, 32, 60}, true},   // listed twice: kept twice
};
const std::vector<std::string> FAKE_ENTRIES = {
    "1024 x 768, 32 bits 60htz", "800 x 600, 16 bits 75htz", "640 x 480, 16 bits 60htz",
    "1024 x 768, 32 bits 60htz"};
std::optional<ADisplayMode> fakeCurrentMode = ADisplayMode{640, 480, 16, 60};

std::optional<ATestedMode> ReadFakeMode(std::uint32_t n) {
    if (n >= sizeof FAKE_MODES / sizeof FAKE_MODES[0]) {
        return std::nullopt;
    }
    return FAKE_MODES[n];
}

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { settled = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    static void TearDownTestSuite() { CloseHandle(settled); }
    void SetUp() override {
        DeleteSettingsKey();
        messageBoxCalls.clear();
        shellCalls.clear();
        dialogMessageBox = RecordMessageBox;
        dialogShellExecute = RecordShellExecute;
        platformModes = dialogReadDriverMode;
        platformCurrentMode = dialogReadCurrentMode;
        dialogReadDriverMode = ReadFakeMode;
        dialogReadCurrentMode = [] { return fakeCurrentMode; };
        fakeCurrentMode = ADisplayMode{640, 480, 16, 60};
        registryWrite = storeWriteValue;
    }
    void TearDown() override {
        dialogReadDriverMode = platformModes;
        dialogReadCurrentMode = platformCurrentMode;
        storeWriteValue = registryWrite;
        DeleteSettingsKey();
    }
    void UsePlatformDisplay() {
        dialogReadDriverMode = platformModes;
        dialogReadCurrentMode = platformCurrentMode;
    }

    DriverModeReader platformModes;
    CurrentModeReader platformCurrentMode;
    StoreValueWriter registryWrite = nullptr;

    // A full record that the dialog can show: a listed mode and the given ball values.
    void StoreRecord(const ADisplayMode& mode, DWORD number, DWORD speed, DWORD random,
                     DWORD span = 0) {
        ASSERT_TRUE(WriteSettingsDwords({{"Width", static_cast<DWORD>(mode.width)},
                                         {"Height", static_cast<DWORD>(mode.height)},
                                         {"Freq", static_cast<DWORD>(mode.frequency)},
                                         {"CDepth", static_cast<DWORD>(mode.bitsPerPixel)},
                                         {"Number", number},
                                         {"Speed", speed},
                                         {"RndNum", random},
                                         {"Span", span}}));
    }
};

TEST_F(DialogTest, FormAndControlsLieWhereTheFormDescriptionSays) {
    DialogRun run(nullptr);
    ASSERT_NE(run.form, nullptr) << "no window captioned " << FORM1_CAPTION;
    ASSERT_NE(run.self, nullptr);
    const TForm1& f = *run.self;

    RECT client{};
    GetClientRect(run.form, &client);
    EXPECT_EQ(client.right, 401);
    EXPECT_EQ(client.bottom, 395);
    const LONG_PTR style = GetWindowLongPtrA(run.form, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    RECT frame{};
    GetWindowRect(run.form, &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2), 1);
    EXPECT_EQ(GetClassLongPtrA(run.form, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    // The application window owns the form and carries the application's title.
    HWND application = GetWindow(run.form, GW_OWNER);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(Text(application), "The Zephirol Screen Saver");

    struct Row {
        const char* name;
        HWND control;
        HWND parent;
        const char* className;        // compared without case
        int left, top, width, height; // width -1: sized to its caption
        const char* caption;          // nullptr: not compared here
        bool visible;
    };
    const Row rows[] = {
        {"btWebsite", f.btWebsite, run.form, "ZephirolPanel", 16, 8, 369, 49, "", true},
        {"Label5", f.Label5, f.btWebsite, "Static", 8, 7, 353, 13, "Visit our website", true},
        {"Label6", f.Label6, f.btWebsite, "Static", 8, 20, 353, 24, "www.zephirol.example", true},
        {"GroupBox1", f.GroupBox1, run.form, "Button", 16, 80, 273, 81, " Number of balls: ", true},
        {"Label1", f.Label1, f.GroupBox1, "Static", 16, 24, -1, -1, "0", true},
        {"Label2", f.Label2, f.GroupBox1, "Static", 245, 24, -1, -1, "50", true},
        {"lbNumOfBalls", f.lbNumOfBalls, f.GroupBox1, "Static", 128, 24, -1, -1, "21", true},
        {"Label7", f.Label7, f.GroupBox1, "Static", 179, -2, 39, 13, "             ", true},
        {"tbNumOfBalls", f.tbNumOfBalls, f.GroupBox1, TRACKBAR_CLASSA, 8, 40, 257, 33, nullptr,
         true},
        {"cbRandom", f.cbRandom, run.form, "Button", 200, 78, 65, 17, "Random", true},
        {"GroupBox2", f.GroupBox2, run.form, "Button", 16, 176, 273, 81, " Relative Speed: ", true},
        {"Label3", f.Label3, f.GroupBox2, "Static", 16, 24, -1, -1, "Min", true},
        {"Label4", f.Label4, f.GroupBox2, "Static", 238, 24, -1, -1, "Max", true},
        {"lbSpeed", f.lbSpeed, f.GroupBox2, "Static", 127, 24, -1, -1, "7", true},
        {"tbSpeed", f.tbSpeed, f.GroupBox2, TRACKBAR_CLASSA, 8, 40, 257, 33, nullptr, true},
        {"GroupBox3", f.GroupBox3, run.form, "Button", 16, 272, 273, 89, " Display mode: ", true},
        {"cbModes", f.cbModes, f.GroupBox3, "ComboBox", 16, 32, 241, 21, nullptr, true},
        {"cbSpan", f.cbSpan, f.GroupBox3, "Button", 16, 62, 241, 17,
         "One scene across all monitors", true},
        {"Button1", f.Button1, run.form, "Button", 312, 128, 75, 25, "OK", true},
        {"Button2", f.Button2, run.form, "Button", 312, 160, 75, 25, "Cancel", true},
        {"Button4", f.Button4, run.form, "Button", 312, 200, 75, 25, "Balls...", false},
        {"Label9", f.Label9, run.form, "Static", 8, 376, -1, -1, "Ver.1.0.1", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        EXPECT_EQ(GetParent(row.control), row.parent);
        EXPECT_EQ(_stricmp(ClassOf(row.control).c_str(), row.className), 0) << ClassOf(row.control);
        const RECT place = PlaceOf(row.control);
        EXPECT_EQ(place.left, row.left);
        EXPECT_EQ(place.top, row.top);
        if (row.width >= 0) {
            EXPECT_EQ(place.right - place.left, row.width);
            EXPECT_EQ(place.bottom - place.top, row.height);
        } else {
            // Sized to the caption: wider for a longer caption, one text line high.
            EXPECT_GT(place.right - place.left, 0);
            EXPECT_GE(place.bottom - place.top, 10);
            EXPECT_LE(place.bottom - place.top, 16);
        }
        if (row.caption) {
            EXPECT_EQ(Text(row.control), row.caption);
        }
        EXPECT_EQ(IsWindowVisible(row.control) != FALSE, row.visible);
    }
    EXPECT_GT(PlaceOf(f.Label9).right - PlaceOf(f.Label9).left,
              PlaceOf(f.Label1).right - PlaceOf(f.Label1).left);

    // Track bars: their ranges, and a tick for every value.
    EXPECT_EQ(SendMessageA(f.tbNumOfBalls, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageA(f.tbNumOfBalls, TBM_GETRANGEMAX, 0, 0), 50);
    EXPECT_EQ(SendMessageA(f.tbSpeed, TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendMessageA(f.tbSpeed, TBM_GETRANGEMAX, 0, 0), 20);
    EXPECT_EQ(SendMessageA(f.tbNumOfBalls, TBM_GETNUMTICS, 0, 0), 51);
    EXPECT_EQ(SendMessageA(f.tbSpeed, TBM_GETNUMTICS, 0, 0), 20);
    // A drop-down box with an edit field, not sorted; the default button is OK.
    const LONG_PTR comboStyle = GetWindowLongPtrA(f.cbModes, GWL_STYLE);
    EXPECT_EQ(comboStyle & 3, CBS_DROPDOWN);
    EXPECT_FALSE(comboStyle & CBS_SORT);
    EXPECT_EQ(GetWindowLongPtrA(f.Button1, GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageA(f.cbRandom, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(f.cbSpan, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(GetWindowLongPtrA(f.cbSpan, GWL_STYLE) & 0xF, BS_AUTOCHECKBOX);

    // The form's font, and the link's maroon bold font.
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(f.Button1, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(f.Label6, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -19);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_FALSE(font.lfUnderline);

    // Tab order: through the group boxes' controls, the buttons, then Random.
    const std::vector<HWND> expectedTabs = {f.tbNumOfBalls, f.tbSpeed, f.Button1, f.Button2,
                                            f.cbModes,      f.cbSpan,  f.cbRandom};
    ASSERT_TRUE(PumpUntil([&] { return run.Focus() == f.tbNumOfBalls; }))
        << "the first control of the tab order has not got the focus";
    std::vector<HWND> tabs;
    for (std::size_t i = 0; i < expectedTabs.size(); ++i) {
        HWND focus = run.Focus();
        tabs.push_back(GetParent(focus) == f.cbModes ? f.cbModes : focus);
        run.PressKey(VK_TAB);
        run.Settle();
    }
    EXPECT_EQ(tabs, expectedTabs);
    EXPECT_EQ(run.Focus(), f.tbNumOfBalls); // and round again

    run.PressKey(VK_ESCAPE);
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_FALSE(SettingsKeyExists()) << "Esc wrote the record";
}

TEST_F(DialogTest, FirstUseListsTheUsableModesSelectsTheCurrentOneAndOkWritesAllSeven) {
    DialogRun run(nullptr);
    ASSERT_NE(run.self, nullptr);
    const TForm1& f = *run.self;

    EXPECT_EQ(ComboItems(f.cbModes), FAKE_ENTRIES);
    EXPECT_EQ(f.displayModes.size(), FAKE_ENTRIES.size());
    EXPECT_EQ(SendMessageA(f.tbNumOfBalls, TBM_GETPOS, 0, 0), 21);
    EXPECT_EQ(SendMessageA(f.tbSpeed, TBM_GETPOS, 0, 0), 7);
    EXPECT_EQ(Text(f.lbNumOfBalls), "21");
    EXPECT_EQ(Text(f.lbSpeed), "7");
    EXPECT_EQ(SendMessageA(f.cbModes, CB_GETCURSEL, 0, 0), 2); // the current 640 x 480
    EXPECT_EQ(Text(f.cbModes), "640 x 480, 16 bits 60htz");

    // Move the ball count two to the right with the keyboard, the speed to its end, tick Random.
    run.PressKey(f.tbNumOfBalls, VK_RIGHT);
    run.PressKey(f.tbNumOfBalls, VK_RIGHT);
    run.PressKey(f.tbSpeed, VK_END);
    run.Click(f.cbRandom);
    run.Settle();
    EXPECT_EQ(Text(f.lbNumOfBalls), "23");
    EXPECT_EQ(Text(f.lbSpeed), "20");
    run.PressKey(f.tbNumOfBalls, VK_RETURN); // Enter presses OK
    ASSERT_TRUE(run.WaitForEnd());

    EXPECT_EQ(ReadRecord(), (std::vector<DWORD>{640, 480, 60, 16, 23, 20, 1, 0}));
    EXPECT_TRUE(messageBoxCalls.empty());
}

TEST_F(DialogTest, ChoosingAnotherModeStoresItsFourValuesInRecordOrder) {
    DialogRun run(nullptr);
    ASSERT_NE(run.self, nullptr);
    // Open the list and pick the second entry as a user does with the keyboard.
    run.PressKey(run.self->cbModes, VK_UP);
    run.Settle();
    ASSERT_EQ(SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0), 1);
    run.Click(run.self->Button1);
    ASSERT_TRUE(run.WaitForEnd());
    // Width, Height, Freq, CDepth: the frequency comes before the colour depth.
    EXPECT_EQ(ReadRecord(), (std::vector<DWORD>{800, 600, 75, 16, 21, 7, 0, 0}));
}

TEST_F(DialogTest, OnTheRealDisplayTheListFollowsThePlatformsModes) {
    UsePlatformDisplay();
    const std::vector<ADisplayMode> listed = ListedModes();
    DialogRun run(nullptr);
    ASSERT_NE(run.self, nullptr);
    std::vector<std::string> expected;
    for (const ADisplayMode& mode : listed) {
        expected.push_back(DisplayModeText(mode));
    }
    EXPECT_EQ(ComboItems(run.self->cbModes), expected);
    const std::string current = DisplayModeText(CurrentMode());
    const LRESULT selected = SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0);
    if (std::find(expected.begin(), expected.end(), current) != expected.end()) {
        EXPECT_EQ(Text(run.self->cbModes), current);
    } else {
        // A virtual display reports 0 hertz for its modes, so it offers none of them.
        EXPECT_EQ(selected, CB_ERR);
        EXPECT_EQ(Text(run.self->cbModes), "Select screen resolution");
    }
}

TEST_F(DialogTest, CancelEscAndCloseBoxLeaveTheRegistryUnchanged) {
    for (CloseWay way : {cwEscape, cwCancelButton, cwCloseBox}) {
        SCOPED_TRACE(CLOSE_WAY_NAMES[way]);
        StoreRecord({800, 600, 16, 75}, 33, 12, 0);
        const std::vector<DWORD> before = ReadRecord();
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        run.PressKey(run.self->tbNumOfBalls, VK_HOME); // a change that must not be stored
        run.Click(run.self->cbRandom);
        run.Click(run.self->cbSpan);
        run.Settle();
        EXPECT_EQ(Text(run.self->lbNumOfBalls), "0");
        EXPECT_EQ(SendMessageA(run.self->cbSpan, BM_GETCHECK, 0, 0), BST_CHECKED);
        run.CloseBy(way);
        ASSERT_TRUE(run.WaitForEnd());
        EXPECT_EQ(ReadRecord(), before);
    }
}

TEST_F(DialogTest, StoredValuesOutOfRangeAreHeldByTheTrackBars) {
    struct Case {
        DWORD number, speed;
        int shownNumber, shownSpeed;
    };
    const Case cases[] = {
        {0, 35, 0, 20},                      // speed 35 shows and stores 20
        {51, 0, 50, 1},                      // both above and below their ranges
        {static_cast<DWORD>(-1), 20, 0, 20}, // a negative count shows 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "Number " << static_cast<int>(c.number) << " Speed " << c.speed);
        StoreRecord({800, 600, 16, 75}, c.number, c.speed, 1);
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        EXPECT_EQ(SendMessageA(run.self->tbNumOfBalls, TBM_GETPOS, 0, 0), c.shownNumber);
        EXPECT_EQ(SendMessageA(run.self->tbSpeed, TBM_GETPOS, 0, 0), c.shownSpeed);
        EXPECT_EQ(Text(run.self->lbNumOfBalls), std::to_string(c.shownNumber));
        EXPECT_EQ(Text(run.self->lbSpeed), std::to_string(c.shownSpeed));
        EXPECT_EQ(SendMessageA(run.self->cbRandom, BM_GETCHECK, 0, 0), BST_CHECKED);
        run.Click(run.self->Button1);
        ASSERT_TRUE(run.WaitForEnd());
        EXPECT_EQ(ReadRecord(),
                  (std::vector<DWORD>{800, 600, 75, 16, static_cast<DWORD>(c.shownNumber),
                                      static_cast<DWORD>(c.shownSpeed), 1, 0}));
    }
}

TEST_F(DialogTest, StoredModeIsPreselectedOnlyWhenAllSevenValuesWereRead) {
    StoreRecord({800, 600, 16, 75}, 9, 4, 0);
    {
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        EXPECT_EQ(SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(Text(run.self->cbModes), "800 x 600, 16 bits 75htz");
        EXPECT_EQ(Text(run.self->lbNumOfBalls), "9");
        EXPECT_EQ(Text(run.self->lbSpeed), "4");
    }
    // "RndNum" missing: count and speed as stored, Random unchecked, the current mode selected.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, "RndNum");
    ASSERT_TRUE(WriteSettingsDwords({{"Number", 44}, {"Speed", 3}}));
    {
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        EXPECT_EQ(SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(Text(run.self->cbModes), "640 x 480, 16 bits 60htz");
        EXPECT_EQ(Text(run.self->lbNumOfBalls), "44");
        EXPECT_EQ(Text(run.self->lbSpeed), "3");
        EXPECT_EQ(SendMessageA(run.self->cbRandom, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    // The first of two equal entries is the one selected.
    fakeCurrentMode = ADisplayMode{1024, 768, 32, 60};
    {
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        EXPECT_EQ(SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0), 0);
    }
}

// "Span": the check box shows the stored value and OK writes the box as it is then. A record from
// before there was a "Span" shows every other value as it always did, with the box unticked;
// "Span" is read after the other seven, so a failed read before it leaves the box unticked.
TEST_F(DialogTest, SpanCheckBoxShowsTheStoredValueAndOkWritesIt) {
    struct Case {
        const char* what;
        std::optional<DWORD> stored; // empty: the record has no "Span"
        bool withoutRndNum;          // "RndNum" missing from the record
        bool shown;                  // the box ticked when the dialog opens
        bool clicked;                // the user clicks the box before OK
        DWORD written;
    };
    const Case cases[] = {
        {"no Span: unticked, OK writes 0", std::nullopt, false, false, false, 0},
        {"no Span, ticked by the user", std::nullopt, false, false, true, 1},
        {"Span 0, ticked by the user", 0, false, false, true, 1},
        {"Span 1 kept", 1, false, true, false, 1},
        {"Span 1, unticked by the user", 1, false, true, true, 0},
        {"Span 2 reads as ticked and is written as 1", 2, false, true, false, 1},
        {"RndNum missing: Span not read", 1, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteSettingsKey();
        StoreRecord({800, 600, 16, 75}, 9, 4, 1, c.stored.value_or(0));
        if (!c.stored) {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, "Span");
        }
        if (c.withoutRndNum) {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, "RndNum");
        }
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        const TForm1& f = *run.self;
        // Every other value as the record has it (the stored mode only after all seven reads).
        EXPECT_EQ(Text(f.cbModes),
                  c.withoutRndNum ? "640 x 480, 16 bits 60htz" : "800 x 600, 16 bits 75htz");
        EXPECT_EQ(Text(f.lbNumOfBalls), "9");
        EXPECT_EQ(Text(f.lbSpeed), "4");
        EXPECT_EQ(SendMessageA(f.cbRandom, BM_GETCHECK, 0, 0),
                  c.withoutRndNum ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_EQ(SendMessageA(f.cbSpan, BM_GETCHECK, 0, 0), c.shown ? BST_CHECKED : BST_UNCHECKED);
        if (c.clicked) {
            run.Click(f.cbSpan);
            run.Settle();
            EXPECT_EQ(SendMessageA(f.cbSpan, BM_GETCHECK, 0, 0),
                      c.shown ? BST_UNCHECKED : BST_CHECKED);
        }
        run.Click(f.Button1);
        ASSERT_TRUE(run.WaitForEnd());
        const std::vector<DWORD> expected =
            c.withoutRndNum ? std::vector<DWORD>{640, 480, 60, 16, 9, 4, 0, c.written}
                            : std::vector<DWORD>{800, 600, 75, 16, 9, 4, 1, c.written};
        EXPECT_EQ(ReadRecord(), expected);
    }
}

TEST_F(DialogTest, WithoutASelectedModeOkStoresZeroForTheDisplayValues) {
    // The stored mode is not offered by this display: nothing is selected.
    StoreRecord({1234, 567, 32, 60}, 5, 6, 0);
    {
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        EXPECT_EQ(SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(Text(run.self->cbModes), "Select screen resolution");
        run.PressKey(VK_RETURN);
        ASSERT_TRUE(run.WaitForEnd());
        EXPECT_EQ(ReadRecord(), (std::vector<DWORD>{0, 0, 0, 0, 5, 6, 0, 0}));
    }
    // The current mode is selected, then the user types into the box's text field.
    DeleteSettingsKey();
    {
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        ASSERT_NE(SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0), CB_ERR);
        HWND edit = FindWindowExA(run.self->cbModes, nullptr, "Edit", nullptr);
        ASSERT_NE(edit, nullptr);
        PostMessageA(edit, WM_CHAR, 'x', 1);
        run.Settle();
        EXPECT_EQ(SendMessageA(run.self->cbModes, CB_GETCURSEL, 0, 0), CB_ERR);
        run.PressKey(edit, VK_RETURN);
        ASSERT_TRUE(run.WaitForEnd());
        EXPECT_EQ(ReadRecord(), (std::vector<DWORD>{0, 0, 0, 0, 21, 7, 0, 0}));
    }
    EXPECT_TRUE(messageBoxCalls.empty());
}

TEST_F(DialogTest, ItemWithoutAModeEntryShowsError101ThenStoresAndCloses) {
    DialogRun run(nullptr);
    ASSERT_NE(run.self, nullptr);
    // An item that the list of modes does not know.
    const LRESULT index = SendMessageA(run.self->cbModes, CB_ADDSTRING, 0,
                                       reinterpret_cast<LPARAM>("999 x 999, 32 bits 60htz"));
    SendMessageA(run.self->cbModes, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    run.Click(run.self->Button1);
    ASSERT_TRUE(run.WaitForEnd());
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].owner, run.form);
    EXPECT_EQ(messageBoxCalls[0].text,
              "101 - Invalid screen resolution. Contact the developer of the screen saver.");
    EXPECT_EQ(messageBoxCalls[0].caption, "Error");
    EXPECT_EQ(messageBoxCalls[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(ReadRecord(), (std::vector<DWORD>{0, 0, 0, 0, 21, 7, 0, 0}));
}

// The registry's write of "Number" fails; the values before it are written.
bool FailAtNumber(const ARegistry& key, const char* name, int value) {
    return std::strcmp(name, "Number") != 0 && key.WriteInteger(name, value);
}

TEST_F(DialogTest, OkThatCannotSaveShowsAnErrorAndKeepsTheDialogOpen) {
    struct Case {
        const char* what;
        bool keyNotWritable;                   // otherwise the write of "Number" fails
        std::vector<DWORD> recordAfterFailure; // the eight values, Width to Span
    };
    const Case cases[] = {
        {"key cannot be opened for writing", true, {800, 600, 75, 16, 9, 4, 0, 0}},
        {"write of Number fails", false, {1024, 768, 60, 32, 9, 4, 0, 0}}, // new mode, old rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreRecord({800, 600, 16, 75}, 9, 4, 0);
        DialogRun run(nullptr);
        ASSERT_NE(run.self, nullptr);
        run.PressKey(run.self->cbModes, VK_UP); // 1024 x 768, 32 bits 60htz
        run.PressKey(run.self->tbNumOfBalls, VK_HOME);
        run.PressKey(run.self->tbSpeed, VK_END);
        run.Settle();
        if (c.keyNotWritable) {
            ASSERT_TRUE(DenySettingsWrites());
        } else {
            storeWriteValue = FailAtNumber;
        }
        messageBoxCalls.clear();
        run.Click(run.self->Button1);
        run.Settle();

        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].owner, run.form);
        EXPECT_EQ(messageBoxCalls[0].text, "The settings could not be saved.");
        EXPECT_EQ(messageBoxCalls[0].caption, "Error");
        EXPECT_EQ(messageBoxCalls[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_FALSE(run.Finished()) << "the dialog closed as if the settings were saved";
        EXPECT_TRUE(IsWindowVisible(run.form));
        EXPECT_EQ(ReadRecord(), c.recordAfterFailure);

        // Once the registry takes the record again, OK saves it and closes the dialog.
        ASSERT_TRUE(AllowSettingsWrites());
        storeWriteValue = registryWrite;
        messageBoxCalls.clear();
        run.Click(run.self->Button1);
        ASSERT_TRUE(run.WaitForEnd());
        EXPECT_TRUE(messageBoxCalls.empty());
        EXPECT_EQ(ReadRecord(), (std::vector<DWORD>{1024, 768, 60, 32, 0, 20, 0, 0}));
    }
}

TEST_F(DialogTest, OwnerWindowIsDisabledWhileOpenThenEnabledAndInFront) {
    HWND owner = CreateWindowExA(0, "Static", "Dialog test owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(IsWindowEnabled(owner));
    // Another program's window above the owner: without the dialog's own call, the platform
    // would activate this one when the dialog goes, not the owner.
    HWND other = MakeBystander();
    ASSERT_NE(other, nullptr);
    {
        DialogRun run(owner);
        ASSERT_NE(run.self, nullptr);
        EXPECT_EQ(run.self->parentWindow, owner);
        EXPECT_FALSE(IsWindowEnabled(owner));
        run.PressKey(VK_ESCAPE);
        ASSERT_TRUE(run.WaitForEnd());
    }
    Pump();
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
    DestroyWindow(other);
    DestroyWindow(owner);

    // Without a window: nothing to disable.
    DialogRun run(nullptr);
    ASSERT_NE(run.self, nullptr);
    EXPECT_EQ(run.self->parentWindow, nullptr);
}

// Whether the owner was enabled when the form began to go: when it was hidden (which hands the
// activation on) or, failing that, destroyed. Seen from the dialog's thread before the form's
// window procedure; -1 until then.
HWND watchedForm = nullptr;
HWND watchedOwner = nullptr;
std::atomic<int> ownerEnabledAsTheFormWent{-1};

LRESULT CALLBACK WatchTheFormGo(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->hwnd == watchedForm && ownerEnabledAsTheFormWent < 0) {
        const bool hidden =
            call->message == WM_WINDOWPOSCHANGING &&
            (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_HIDEWINDOW) != 0;
        if (hidden || call->message == WM_DESTROY) {
            ownerEnabledAsTheFormWent = IsWindowEnabled(watchedOwner) ? 1 : 0;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(DialogTest, OwnerIsEnabledBeforeTheFormGoes) {
    HWND owner = CreateWindowExA(0, "Static", "Dialog test owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    for (CloseWay way : {cwEscape, cwCancelButton, cwOkButton, cwCloseBox, cwApplicationClosed}) {
        SCOPED_TRACE(CLOSE_WAY_NAMES[way]);
        DialogRun run(owner);
        ASSERT_NE(run.self, nullptr);
        ASSERT_FALSE(IsWindowEnabled(owner));
        watchedForm = run.form;
        watchedOwner = owner;
        ownerEnabledAsTheFormWent = -1;
        HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchTheFormGo, nullptr, run.ThreadId());
        ASSERT_NE(hook, nullptr);
        run.CloseBy(way);
        EXPECT_TRUE(run.WaitForEnd());
        UnhookWindowsHookEx(hook);
        EXPECT_EQ(ownerEnabledAsTheFormWent.load(), 1)
            << (ownerEnabledAsTheFormWent < 0 ? "the form was never seen to go"
                                              : "the owner was still disabled");
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    DestroyWindow(owner);
}

TEST_F(DialogTest, FocusComesBackToItsControlWhenTheFormIsActivatedAgain) {
    HWND other = MakeBystander();
    ASSERT_NE(other, nullptr);
    DialogRun run(nullptr);
    ASSERT_NE(run.self, nullptr);
    const TForm1& f = *run.self;
    ASSERT_TRUE(PumpUntil([&] { return run.Focus() == f.tbNumOfBalls; }));
    run.PressKey(VK_TAB);
    run.Settle();
    ASSERT_EQ(run.Focus(), f.tbSpeed);

    SetForegroundWindow(other);
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }));
    SetForegroundWindow(run.form);
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == run.form; }));
    run.Settle();
    EXPECT_EQ(run.Focus(), f.tbSpeed) << "the focus went to another control than the one it left";
    DestroyWindow(other);
}

TEST_F(DialogTest, LinkPanelOpensTheWebSiteAndLabel6FollowsThePointer) {
    DialogRun run(nullptr);
    ASSERT_NE(run.self, nullptr);
    const TForm1& f = *run.self;
    EXPECT_EQ(Text(f.Label6), WebAddressCaption(PRODUCT_WEB_ADDRESS));

    for (HWND target : {f.btWebsite, f.Label5, f.Label6}) {
        run.Click(target);
    }
    run.Settle();
    ASSERT_EQ(shellCalls.size(), 3u);
    for (const ShellCall& call : shellCalls) {
        EXPECT_EQ(call.owner, nullptr);
        EXPECT_EQ(call.verb, "open");
        EXPECT_EQ(call.file, PRODUCT_WEB_ADDRESS);
        EXPECT_TRUE(call.noParameters);
        EXPECT_TRUE(call.noDirectory);
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
    }

    // A pointing hand over the panel and its labels.
    for (HWND target : {f.btWebsite, f.Label5, f.Label6}) {
        const LRESULT handled = SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_TRUE(handled);
    }
    EXPECT_EQ(GetClassLongPtrA(f.btWebsite, GCLP_HCURSOR),
              reinterpret_cast<LONG_PTR>(LoadCursor(nullptr, IDC_HAND)));

    // The real pointer over Label6, then away from it.
    auto underlined = [&f] {
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(f.Label6, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        return font.lfUnderline != 0 && font.lfWeight == FW_BOLD;
    };
    SetWindowPos(run.form, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    POINT saved{};
    GetCursorPos(&saved);
    RECT label{};
    GetWindowRect(f.Label6, &label);
    SetCursorPos((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    EXPECT_TRUE(PumpUntil(underlined, 3000)) << "Label6 not underlined under the pointer";
    RECT form{};
    GetWindowRect(run.form, &form);
    SetCursorPos(form.left + 30, form.bottom - 30);
    EXPECT_TRUE(PumpUntil([&] { return !underlined(); }, 3000))
        << "Label6 still underlined after the pointer left";
    SetCursorPos(saved.x, saved.y);
}

} // namespace
