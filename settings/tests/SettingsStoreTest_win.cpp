/*
 * Runs the registry-backed settings store against the real settings key under HKEY_CURRENT_USER.
 * Each case writes raw values of a chosen type and size straight into the key, then loads them
 * through LoadBallSettings, LoadDisplaySettings or LoadDialogSettings. The checks mirror the
 * callback-based reader tests: range checks and defaults for the scene, and reading stops at the
 * first failed read. REG_SZ and oversized data count as failed reads. Writer tests store through
 * StoreDialogSettings and check each value as a REG_DWORD. Failures are provoked by denying write
 * access to the key and by swapping the global storeWriteValue hook.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "settings/Registry_win.h"
#include "settings/SettingsStore_win.h"
#include "settings/tests/ExpectedDisplay.h"
#include "settings/tests/SettingsKeyHelpers_win.h"

namespace {

// One raw registry value as the test stores it: any type and any data, as a user or another
// program might have left it.
struct RawValue {
    const char* name;
    DWORD type;
    std::vector<std::uint8_t> data;
};

// Copies the four bytes of the signed value, so negative numbers such as -1 or -5 are stored as
// their two's-complement DWORD.
RawValue Dword(const char* name, std::int32_t value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return {name, REG_DWORD, bytes};
}
// Includes the terminating NUL. The text is digits, so only the REG_SZ type makes an integer read
// fail.
RawValue Text(const char* name, const char* text) {
    return {name, REG_SZ, std::vector<std::uint8_t>(text, text + std::strlen(text) + 1)};
}
// Eight bytes, too long for a DWORD read whatever the content.
RawValue Binary8(const char* name) {
    return {name, REG_BINARY, {9, 0, 0, 0, 0, 0, 0, 0}};
}

// Works on the real settings key: removed before and after every case.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }

    void Store(const std::vector<RawValue>& values) {
        // Starts from an empty key on every call, so values from the previous row cannot leak into
        // this one. An ASSERT failure here returns only from Store.
        DeleteSettingsKey();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGS_SUBKEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const RawValue& v : values) {
            ASSERT_EQ(RegSetValueExA(key, v.name, 0, v.type, v.data.data(),
                                     static_cast<DWORD>(v.data.size())),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
};

// With no key at all, each loader must fall back to its defaults and must not create the key, as
// the last check confirms.
TEST_F(SettingsStoreTest, NoKeyKeepsEveryReadersDefaults) {
    BallSettings balls = LoadBallSettings();
    EXPECT_EQ(balls.number, 21);
    EXPECT_EQ(balls.speed, 7);
    EXPECT_FALSE(balls.randomNumber);
    DisplaySettings display = LoadDisplaySettings();
    EXPECT_FALSE(display.allRead);
    EXPECT_EQ(display.mode.width, 0);
    DialogSettings dialog = LoadDialogSettings();
    EXPECT_FALSE(dialog.allRead);
    EXPECT_EQ(dialog.number, 21);
    EXPECT_EQ(dialog.speed, 7);
    EXPECT_FALSE(SettingsKeyExists()) << "a reader created the key";
}

struct BallCase {
    const char* what;
    std::vector<RawValue> values;
    int number; // 0: drawn at random, 1 to 50
    int speed;
    bool random;
};

// Mirrors the callback scene rows on real registry values. The real time-seeded draw is used here,
// so a random row can only be checked to lie within 1 to 50.
TEST_F(SettingsStoreTest, SceneReaderOnTheRealKey) {
    const BallCase cases[] = {
        {"all valid", {Dword("Number", 33), Dword("Speed", 12), Dword("RndNum", 0)}, 33, 12, false},
        {"Number 0", {Dword("Number", 0), Dword("Speed", 12), Dword("RndNum", 0)}, 21, 12, false},
        {"Number 51", {Dword("Number", 51), Dword("Speed", 12), Dword("RndNum", 0)}, 21, 12, false},
        {"Number -1", {Dword("Number", -1), Dword("Speed", 12), Dword("RndNum", 0)}, 21, 12, false},
        {"Number 1, Speed 20 kept",
         {Dword("Number", 1), Dword("Speed", 20), Dword("RndNum", 0)},
         1,
         20,
         false},
        {"Speed 0", {Dword("Number", 9), Dword("Speed", 0), Dword("RndNum", 0)}, 9, 7, false},
        {"Speed 21", {Dword("Number", 9), Dword("Speed", 21), Dword("RndNum", 0)}, 9, 7, false},
        {"RndNum 2 reads true",
         {Dword("Number", 9), Dword("Speed", 5), Dword("RndNum", 2)},
         0,
         5,
         true},
        {"Number missing stops the reading",
         {Dword("Speed", 15), Dword("RndNum", 1)},
         21,
         7,
         false},
        {"Speed as REG_SZ: Number stays, RndNum unread",
         {Dword("Number", 9), Text("Speed", "15"), Dword("RndNum", 1)},
         9,
         7,
         false},
        {"Number as REG_BINARY of eight bytes",
         {Binary8("Number"), Dword("Speed", 15), Dword("RndNum", 0)},
         21,
         7,
         false},
    };
    for (const BallCase& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.values);
        BallSettings s = LoadBallSettings();
        if (c.random) {
            EXPECT_GE(s.number, 1);
            EXPECT_LE(s.number, 50);
        } else {
            EXPECT_EQ(s.number, c.number);
        }
        EXPECT_EQ(s.speed, c.speed);
        EXPECT_EQ(s.randomNumber, c.random);
    }
}

TEST_F(SettingsStoreTest, HostReaderOnTheRealKey) {
    struct Case {
        const char* what;
        std::vector<RawValue> values;
        ExpectedDisplay expected;
    } cases[] = {
        {"complete",
         {Dword("Width", 800), Dword("Height", 600), Dword("Freq", 75), Dword("CDepth", 16)},
         800,
         600,
         75,
         16,
         true},
        {"Freq missing",
         {Dword("Width", 800), Dword("Height", 600), Dword("CDepth", 16)},
         800,
         600,
         0,
         0,
         false},
        {"negative Width read as it is",
         {Dword("Width", -5), Dword("Height", 600), Dword("Freq", 75), Dword("CDepth", 16)},
         -5,
         600,
         75,
         16,
         true},
        {"Height as REG_SZ",
         {Dword("Width", 800), Text("Height", "600"), Dword("Freq", 75), Dword("CDepth", 16)},
         800,
         0,
         0,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.values);
        DisplaySettings s = LoadDisplaySettings();
        ExpectDisplaySettings(s, c.expected);
    }
}

TEST_F(SettingsStoreTest, WriterRoundTripCreatesEightDwords) {
    DialogSettings written;
    written.mode.width = 1024;
    written.mode.height = 768;
    written.mode.frequency = 60;
    written.mode.bitsPerPixel = 32;
    written.number = 0;
    written.speed = 20;
    written.randomNumber = true;
    written.span = true;
    ASSERT_TRUE(StoreDialogSettings(written)); // the key does not exist yet: created

    const DWORD expected[] = {1024, 768, 60, 32, 0, 20, 1, 1}; // Boolean true is stored as 1
    for (int i = 0; i < 8; ++i) {
        const char* name = SETTINGS_VALUE_NAMES[i];
        EXPECT_EQ(ReadSettingsDword(name), expected[i]) << name << ": missing, or not a REG_DWORD";
    }

    DialogSettings read = LoadDialogSettings();
    EXPECT_TRUE(read.allRead);
    EXPECT_EQ(read.mode.width, 1024);
    EXPECT_EQ(read.number, 0); // the dialog applies no range check
    EXPECT_EQ(read.speed, 20);
    EXPECT_TRUE(read.randomNumber);
    EXPECT_TRUE(read.span);
    // The scene reads the same record with its own check: Number 0 becomes 21, or drawn at random.
    BallSettings balls = LoadBallSettings(SETTINGS_KEY, [] { return 17; });
    EXPECT_EQ(balls.number, 17);
    EXPECT_EQ(balls.speed, 20);
    EXPECT_TRUE(balls.span);

    // Unticked, "Span" is written as 0.
    written.span = false;
    ASSERT_TRUE(StoreDialogSettings(written));
    // The key exists now, so this shows a later store overwrites the old Span 1.
    EXPECT_EQ(ReadSettingsDword("Span"), 0u);
    EXPECT_FALSE(LoadDialogSettings().span);
    EXPECT_FALSE(LoadBallSettings(SETTINGS_KEY, [] { return 17; }).span);
}

// "Span" as the registry may hold it. A value of another type or length is a failed read, as for
// every other value: the run keeps one scene per monitor. Any REG_DWORD but 0 is true, as for
// "RndNum". Whatever "Span" holds, every other value reads as it does without it.
TEST_F(SettingsStoreTest, SpanOnTheRealKey) {
    // Seven valid values without Span. Each row adds its own Span to a copy.
    const std::vector<RawValue> record = {
        Dword("Width", 800), Dword("Height", 600), Dword("Freq", 75), Dword("CDepth", 16),
        Dword("Number", 33), Dword("Speed", 12),   Dword("RndNum", 0)};
    const struct {
        const char* what;
        std::optional<RawValue> span; // empty: no "Span" in the record
        bool expected;
    } cases[] = {
        {"no Span", std::nullopt, false},
        {"Span 0", Dword("Span", 0), false},
        {"Span 1", Dword("Span", 1), true},
        {"Span 2", Dword("Span", 2), true},
        {"Span as REG_SZ \"1\"", Text("Span", "1"), false},
        {"Span as REG_BINARY of eight bytes", Binary8("Span"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RawValue> values = record;
        if (c.span) {
            values.push_back(*c.span);
        }
        Store(values);
        const BallSettings balls = LoadBallSettings();
        EXPECT_EQ(balls.span, c.expected);
        EXPECT_EQ(balls.number, 33);
        EXPECT_EQ(balls.speed, 12);
        EXPECT_FALSE(balls.randomNumber);
        const DialogSettings dialog = LoadDialogSettings();
        EXPECT_EQ(dialog.span, c.expected);
        EXPECT_TRUE(dialog.allRead);
        EXPECT_EQ(dialog.mode.width, 800);
        EXPECT_EQ(dialog.mode.bitsPerPixel, 16);
        EXPECT_EQ(dialog.number, 33);
        EXPECT_EQ(dialog.speed, 12);
        EXPECT_FALSE(dialog.randomNumber);
        // The display reader never asks for Span, so its result is the same in every row.
        ExpectDisplaySettings(LoadDisplaySettings(), {800, 600, 75, 16, true});
    }
}

TEST_F(SettingsStoreTest, WriterReportsAKeyItCannotOpenAndAWriteThatFails) {
    DialogSettings settings;
    settings.mode.width = 1024;
    settings.number = 12;
    settings.speed = 3;

    // The key holds only Width 800. After DenySettingsWrites the key cannot be opened for writing,
    // so StoreDialogSettings must fail before writing anything.
    Store({Dword("Width", 800)});
    ASSERT_TRUE(DenySettingsWrites());
    EXPECT_FALSE(StoreDialogSettings(settings));
    EXPECT_EQ(ReadSettingsDword("Width"), 800u); // nothing written
    EXPECT_FALSE(ReadSettingsDword("Number").has_value());

    // "Speed" fails: the values before it are written, it and "RndNum" are not.
    ASSERT_TRUE(AllowSettingsWrites());
    // storeWriteValue is a global hook used by StoreDialogSettings. It is saved, replaced by a
    // writer that refuses Speed, and restored straight after the call and before the checks, so
    // later tests write through the registry again.
    const StoreValueWriter registryWrite = storeWriteValue;
    storeWriteValue = [](const ARegistry& key, const char* name, int value) {
        return std::strcmp(name, "Speed") != 0 && key.WriteInteger(name, value);
    };
    const bool stored = StoreDialogSettings(settings);
    storeWriteValue = registryWrite;
    EXPECT_FALSE(stored);
    // Width, now 1024 instead of 800, shows the values before Speed were written over the old
    // ones.
    EXPECT_EQ(ReadSettingsDword("Width"), 1024u);
    EXPECT_EQ(ReadSettingsDword("Number"), 12u);
    EXPECT_FALSE(ReadSettingsDword("Speed").has_value());
    EXPECT_FALSE(ReadSettingsDword("RndNum").has_value());
}

// An eight-byte binary Speed fails like a missing one. Number 30 is kept, speed keeps 7, RndNum 1
// is never read so randomNumber stays false, and allRead is false.
TEST_F(SettingsStoreTest, DialogReaderStopsAtAWrongType) {
    Store({Dword("Width", 800), Dword("Height", 600), Dword("Freq", 75), Dword("CDepth", 16),
           Dword("Number", 30), Binary8("Speed"), Dword("RndNum", 1)});
    DialogSettings s = LoadDialogSettings();
    EXPECT_FALSE(s.allRead);
    EXPECT_EQ(s.mode.width, 800);
    EXPECT_EQ(s.number, 30);
    EXPECT_EQ(s.speed, 7);
    EXPECT_FALSE(s.randomNumber);
}

} // namespace
