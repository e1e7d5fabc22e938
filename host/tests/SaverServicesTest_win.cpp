#include "host/tests/SaverFixture_win.h"

#include <optional>

namespace {

using SaverServicesTest = SaverTest;

TEST_F(SaverServicesTest, ChooseScreenSizeInFullScreen) {
    const DEVMODEA now = CurrentMode();
    const int cw = static_cast<int>(now.dmPelsWidth), ch = static_cast<int>(now.dmPelsHeight);
    const int cf = static_cast<int>(now.dmDisplayFrequency),
              cb = static_cast<int>(now.dmBitsPerPel);
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, DWORD>> values;
        bool keyExists;
        int width, height, frequency, bits;
    } cases[] = {
        {"stored mode",
         {{"Width", 800}, {"Height", 600}, {"Freq", 75}, {"CDepth", 16}},
         true,
         800,
         600,
         75,
         16},
        {"no key", {}, false, cw, ch, cf, cb},
        {"Freq missing", {{"Width", 800}, {"Height", 600}, {"CDepth", 16}}, true, cw, ch, cf, cb},
        {"Width 0",
         {{"Width", 0}, {"Height", 600}, {"Freq", 75}, {"CDepth", 16}},
         true,
         cw,
         ch,
         cf,
         cb},
        {"CDepth 0",
         {{"Width", 800}, {"Height", 600}, {"Freq", 75}, {"CDepth", 0}},
         true,
         cw,
         ch,
         cf,
         cb},
        {"negative width kept (no mode will accept it)",
         {{"Width", 0xFFFFFFFF}, {"Height", 600}, {"Freq", 75}, {"CDepth", 16}},
         true,
         -1,
         600,
         75,
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteSettingsKey();
        if (c.keyExists) {
            ASSERT_TRUE(WriteSettingsDwords(c.values));
        }
        AScrSaver s(GetModuleHandleA(nullptr), nullptr, rmFullScreen);
        s.ChooseScreenSize();
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.frequency, c.frequency);
        EXPECT_EQ(s.bitsPerPixel, c.bits);
    }
}

TEST_F(SaverServicesTest, ChooseScreenSizeInTheOtherModes) {
    AScrSaver test(GetModuleHandleA(nullptr), nullptr, rmTestWindow);
    test.frequency = 123;
    test.ChooseScreenSize();
    EXPECT_EQ(test.width, 640);
    EXPECT_EQ(test.height, 480);
    EXPECT_EQ(test.frequency, 123); // not set outside full screen

    AScrSaver preview(GetModuleHandleA(nullptr), MakeParent(152, 112), rmPreview);
    preview.ChooseScreenSize();
    EXPECT_EQ(preview.width, 152);
    EXPECT_EQ(preview.height, 112);
}

TEST_F(SaverServicesTest, NegativeStoredValueLeavesTheDisplayAlone) {
    ASSERT_TRUE(
        WriteSettingsDwords({{"Width", 0xFFFFFFFF}, {"Height", 1}, {"Freq", 1}, {"CDepth", 1}}));
    RecordingSaver& s = Make(rmFullScreen);
    s.ChooseScreenSize();
    EXPECT_EQ(s.width, -1); // wanted: compared unsigned, no mode is that wide
    ASSERT_EQ(s.Run(), 0);
    EXPECT_TRUE(s.savedModeValid); // read, but no mode fits the record: nothing to put back
    EXPECT_FALSE(s.modeSwitched);
    // The run draws at the size that is really on the screen, not the damaged record's.
    EXPECT_EQ(s.width, static_cast<int>(modeBefore.dmPelsWidth));
    EXPECT_EQ(s.height, static_cast<int>(modeBefore.dmPelsHeight));
    const DEVMODEA now = CurrentMode();
    EXPECT_EQ(now.dmPelsWidth, modeBefore.dmPelsWidth);
    EXPECT_EQ(now.dmBitsPerPel, modeBefore.dmBitsPerPel);
}

// ---- The password library of the Windows 95/98/Me family, with the tests' stand-in ----

// Sets "Control Panel\Desktop" "ScreenSaveUsePassword" for one test and puts the old value back.
class DesktopPasswordValue {
public:
    DesktopPasswordValue() {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        old.resize(256);
        DWORD size = static_cast<DWORD>(old.size());
        hadOld =
            RegQueryValueExA(key, kName, nullptr, &oldType, old.data(), &size) == ERROR_SUCCESS;
        old.resize(size);
    }
    ~DesktopPasswordValue() {
        if (hadOld) {
            RegSetValueExA(key, kName, 0, oldType, old.data(), static_cast<DWORD>(old.size()));
        } else {
            RegDeleteValueA(key, kName);
        }
        RegCloseKey(key);
    }
    void SetDword(DWORD value) {
        RegSetValueExA(key, kName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
    }
    void SetText(const char* text) {
        RegSetValueExA(key, kName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(strlen(text) + 1));
    }
    void Remove() { RegDeleteValueA(key, kName); }

private:
    static constexpr const char* kName = "ScreenSaveUsePassword";
    HKEY key = nullptr;
    std::vector<BYTE> old;
    DWORD oldType = 0;
    bool hadOld = false;
};

struct StandIn {
    typedef void(WINAPI* SetAnswer)(BOOL);
    typedef void(WINAPI* SetDuring)(void (*)(HWND));
    typedef LONG(WINAPI* Calls)();
    typedef HWND(WINAPI* LastOwner)();
    SetAnswer setAnswer;
    SetDuring setDuring;
    Calls calls;
    LastOwner lastOwner;
};

template <typename F> F Export(HMODULE library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

std::optional<StandIn> LoadedStandIn() {
    HMODULE library = GetModuleHandleA("PASSWORD.CPL");
    if (library == nullptr) {
        return std::nullopt;
    }
    return StandIn{Export<StandIn::SetAnswer>(library, "StandInSetAnswer"),
                   Export<StandIn::SetDuring>(library, "StandInSetDuringCall"),
                   Export<StandIn::Calls>(library, "StandInCalls"),
                   Export<StandIn::LastOwner>(library, "StandInLastOwner")};
}

// A started full-screen run as on Windows 95/98/Me, where Run would have loaded the password
// library (ScreenSaveUsePassword must be set): loads the stand-in.
std::optional<StandIn> CheckPasswordAsOnWindows9x(AScrSaver& s) {
    s.isWin9x = true;
    s.PreparePassword();
    return LoadedStandIn();
}

TEST_F(SaverServicesTest, PasswordLibraryLoadedOnlyWhenTheUserAskedForIt) {
    DesktopPasswordValue value;
    struct Case {
        const char* what;
        std::function<void()> set;
        bool loaded;
    } cases[] = {
        {"value missing", [&] { value.Remove(); }, false},
        {"value 0", [&] { value.SetDword(0); }, false},
        {"value as text", [&] { value.SetText("1"); }, false},
        {"value 1", [&] { value.SetDword(1); }, true},
        {"value 7", [&] { value.SetDword(7); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        AScrSaver s(GetModuleHandleA(nullptr), nullptr, rmFullScreen);
        s.loadLibrary = LoadWithPasswordStandIn;
        s.PreparePassword();
        EXPECT_EQ(s.passwordLibrary != nullptr, c.loaded);
        EXPECT_EQ(s.verifyPassword != nullptr, c.loaded);
        EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL") != nullptr, c.loaded);
        s.FreePasswordLibrary();
        EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
    }
}

// What the saver looked like from inside the password "dialog".
struct DuringDialog {
    int calls = 0;
    bool inPasswordDialog = false;
    CursorOutcome cursor;
};
DuringDialog during;

void WINAPI_DuringCall(HWND) {
    ++during.calls;
    auto* s = static_cast<RecordingSaver*>(theSaver);
    during.inPasswordDialog = s->inPasswordDialog;
    // Input while the dialog is up comes back into the window procedure: it must not ask again.
    Inject(*s, WM_KEYDOWN, VK_SPACE, 0);
    Inject(*s, WM_LBUTTONDOWN, 0, 0);
    during.cursor = SetCursorOverClient(*s);
}

TEST_F(SaverServicesTest, Windows9xPasswordCheckDecidesWhetherTheRunEnds) {
    DesktopPasswordValue value;
    value.SetDword(1);
    during = DuringDialog{};
    RecordingSaver& s = Make(rmFullScreen);
    ASSERT_EQ(s.Run(), 0);
    EXPECT_FALSE(s.isWin9x); // Wine reports the NT family: no library loaded by Run
    EXPECT_EQ(s.passwordLibrary, nullptr);
    std::optional<StandIn> standIn = CheckPasswordAsOnWindows9x(s);
    ASSERT_TRUE(standIn.has_value());
    standIn->setAnswer(FALSE);
    standIn->setDuring(WINAPI_DuringCall);

    Inject(s, WM_MOUSEMOVE, 0, Point(1, 1));
    Inject(s, WM_MOUSEMOVE, 0, Point(2, 1));
    Inject(s, WM_KEYDOWN, VK_SPACE, 0); // asks: wrong password
    EXPECT_EQ(standIn->calls(), 1);
    EXPECT_EQ(standIn->lastOwner(), s.hWnd);
    EXPECT_EQ(during.calls, 1); // the re-entrant input did not ask again
    EXPECT_TRUE(during.inPasswordDialog);
    // The pointer stays for the dialog: WM_SETCURSOR got the default handling.
    EXPECT_FALSE(during.cursor.hidden);
    EXPECT_EQ(during.cursor.result, during.cursor.defaultResult);
    EXPECT_FALSE(s.inPasswordDialog);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.mouseMoves, 0);

    // A power suspend with a password check loaded does not end the run, nor ask.
    Inject(s, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(standIn->calls(), 1);

    // The stand-in goes with Close: count this last call from the test's side.
    standIn->setDuring([](HWND) { ++during.calls; });
    standIn->setAnswer(TRUE);
    HWND window = s.hWnd;
    Inject(s, WM_RBUTTONDOWN, 0, 0); // right password
    EXPECT_EQ(during.calls, 2);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.calls, "IC");
    EXPECT_FALSE(IsWindow(window));                       // Windows 9x: Close destroys the window
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr); // and frees the library
}

// Input that reaches the window while Close is under way (from the scene's Cleanup here; on
// Windows 9x also what the window's own destruction sends) finds the password library still
// loaded: it must not ask for the password a second time.
TEST_F(SaverServicesTest, InputWhileClosingDoesNotAskForThePasswordAgain) {
    DesktopPasswordValue value;
    value.SetDword(1);
    RecordingSaver& s = Make(rmFullScreen);
    ASSERT_EQ(s.Run(), 0);
    std::optional<StandIn> standIn = CheckPasswordAsOnWindows9x(s);
    ASSERT_TRUE(standIn.has_value());
    standIn->setAnswer(TRUE);
    standIn->setDuring(nullptr);
    const LONG before = standIn->calls();
    LONG whileClosing = -1;
    s.duringCleanup = [&] {
        Inject(s, WM_KEYDOWN, VK_SPACE, 0);
        Inject(s, WM_MBUTTONDOWN, 0, 0);
        Inject(s, WM_ACTIVATEAPP, FALSE, 0);
        for (const int x : {1, 2, 3, 4, 5, 6}) {
            Inject(s, WM_MOUSEMOVE, 0, Point(x, 1));
        }
        whileClosing = standIn->calls(); // the library goes at the end of Close
    };
    Inject(s, WM_KEYDOWN, VK_SPACE, 0); // the right password: Close begins
    EXPECT_EQ(whileClosing - before, 1);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.calls, "IC");
}

std::string ModeText(const DEVMODEA& m) {
    return std::to_string(m.dmPelsWidth) + "x" + std::to_string(m.dmPelsHeight) + "x" +
           std::to_string(m.dmBitsPerPel) + "@" + std::to_string(m.dmDisplayFrequency);
}

std::vector<std::string> ModeTexts(const std::vector<DEVMODEA>& modes) {
    std::vector<std::string> texts;
    for (const DEVMODEA& m : modes) {
        texts.push_back(ModeText(m));
    }
    return texts;
}

// Close puts back only a mode that was read when the run started and that the run changed: a
// record that could not be read is never handed to the display, and a mode someone else set
// during a run that switched nothing stays. The display is the test's own, with two modes, so
// that a restore shows whatever modes the machine's display offers.
TEST_F(SaverServicesTest, CloseRestoresOnlyADisplayModeThatWasReadAndSwitched) {
    const struct {
        const char* what;
        bool savedModeValid;
        bool modeSwitched;
        std::vector<std::string> changesAtClose;
    } cases[] = {
        {"read and switched: put back", true, true, {"1280x1024x16@60"}},
        {"read, not switched: left alone", true, false, {}},
        {"not read: left alone", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AFakeDisplay fake({ModeRecord(1920, 1080, 32, 60), ModeRecord(1280, 1024, 16, 60)});
        RecordingSaver& s = Make(rmFullScreen);
        s.display = fake.Facts();
        ASSERT_EQ(s.Run(), 0);
        s.savedMode = fake.modes[1];
        s.savedModeValid = c.savedModeValid;
        s.modeSwitched = c.modeSwitched;
        fake.changes.clear();
        s.Close();
        EXPECT_EQ(ModeTexts(fake.changes), c.changesAtClose);
        for (const DEVMODEA& change : fake.changes) {
            EXPECT_EQ(change.dmFields, DISPLAY_MODE_FIELDS);
        }
        EXPECT_FALSE(ScreenSaverRunningState()); // the rest of Close went on
        EXPECT_EQ(s.calls, "IC");
        TearDown();
        SetUp();
    }
}

// A run switches to the first listed mode at least as large as the record and Close puts the
// mode of the start back; with no record the run sets the current mode again. A record no mode
// fits switches nothing, so nothing is put back.
TEST_F(SaverServicesTest, RunSwitchesToTheRecordsModeAndCloseRestores) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, DWORD>> record;
        std::vector<std::string> changes; // at Run, then at Close
    } cases[] = {
        {"no record", {}, {"1920x1080x32@60", "1920x1080x32@60"}},
        {"1280 x 1024, 16 bits",
         {{"Width", 1280}, {"Height", 1024}, {"Freq", 60}, {"CDepth", 16}},
         {"1280x1024x16@60", "1920x1080x32@60"}},
        {"more than any mode: no switch, nothing to put back",
         {{"Width", 4000}, {"Height", 3000}, {"Freq", 60}, {"CDepth", 32}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.record.empty()) {
            ASSERT_TRUE(WriteSettingsDwords(c.record));
        }
        // The first mode at least as large is taken, in the driver's order.
        AFakeDisplay fake({ModeRecord(1280, 1024, 8, 60), ModeRecord(1280, 1024, 16, 60),
                           ModeRecord(1920, 1080, 32, 60)});
        fake.current = 2;
        RecordingSaver& s = Make(rmFullScreen);
        s.display = fake.Facts();
        ASSERT_EQ(s.Run(), 0);
        EXPECT_TRUE(s.savedModeValid);
        EXPECT_EQ(s.modeSwitched, !c.changes.empty());
        s.Close();
        EXPECT_EQ(ModeTexts(fake.changes), c.changes);
        EXPECT_EQ(fake.current, 2u) << "back in the mode of the start";
        for (const std::string& device : fake.devices) {
            EXPECT_EQ(device, "\\\\.\\DISPLAY1");
        }
        TearDown();
        SetUp();
    }
}

// A monitor that goes during the run may leave another one primary: Close puts the mode back on
// the display it was read from, not on whichever is primary at the end.
TEST_F(SaverServicesTest, CloseRestoresOntoTheDisplayTheModeWasReadFrom) {
    ASSERT_TRUE(
        WriteSettingsDwords({{"Width", 1280}, {"Height", 1024}, {"Freq", 60}, {"CDepth", 16}}));
    AFakeDisplay fake({ModeRecord(1280, 1024, 16, 60), ModeRecord(1920, 1080, 32, 60)});
    fake.current = 1;
    fake.primary = "\\\\.\\DISPLAY2";
    RecordingSaver& s = Make(rmFullScreen);
    s.display = fake.Facts();
    ASSERT_EQ(s.Run(), 0);
    fake.primary = "\\\\.\\DISPLAY3";
    s.Close();
    EXPECT_EQ(ModeTexts(fake.changes),
              (std::vector<std::string>{"1280x1024x16@60", "1920x1080x32@60"}));
    EXPECT_EQ(fake.devices, (std::vector<std::string>{"\\\\.\\DISPLAY2", "\\\\.\\DISPLAY2"}));
}

TEST_F(SaverServicesTest, OnTheNtFamilyNoPasswordIsAsked) {
    DesktopPasswordValue value;
    value.SetDword(1);
    RecordingSaver& s = Make(rmFullScreen);
    ASSERT_EQ(s.Run(), 0);
    EXPECT_EQ(s.verifyPassword, nullptr);
    Inject(s, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(s.running);
}

} // namespace
