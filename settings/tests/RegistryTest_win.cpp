/*
 * Checks ARegistry against the real HKEY_CURRENT_USER hive. Opening read-only never creates a key,
 * while opening for writing creates the whole path. Integers and Booleans written come back, and
 * reads fail on absent, wrongly typed or wrongly sized values. Each test goes through ARegistry
 * with the full path, and prepares or inspects the key directly with the Reg* functions. Values
 * written by one ARegistry are read by a second one, made after the first has left its scope.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "settings/Registry_win.h"

namespace {

// Each test works under a key of its own, removed before and after, so runs start from a known state.
class RegistryTest : public ::testing::Test {
protected:
    // Kept with its leading backslash for ARegistry. kPath + 1 skips that backslash for the Reg*
    // calls, which take a subkey name under HKEY_CURRENT_USER.
    static constexpr const char* kPath = "\\Software\\ZephirolTests\\Registry";
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kPath + 1); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kPath + 1); }

    // Stores a value of any type and size without going through ARegistry, so reads can be tried
    // on data it would never write. An ASSERT failure in this void helper returns only from the
    // helper, and the test goes on.
    void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kPath + 1, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(RegistryTest, ReadOnlyOpenNeverCreatesTheKey) {
    ARegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(kPath));
    HKEY key = nullptr;
    // A direct open must also fail, so the refused read-only open left no key behind.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kPath + 1, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, WriteCreatesThePathAndValuesReadBack) {
    {
        ARegistry reg;
        ASSERT_TRUE(reg.OpenKeyForWriting(kPath));
        EXPECT_TRUE(reg.WriteInteger("Number", 33));
        EXPECT_TRUE(reg.WriteInteger("Negative", -7));
        EXPECT_TRUE(reg.WriteBool("Yes", true));
        EXPECT_TRUE(reg.WriteBool("No", false));
    }
    ARegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kPath));
    EXPECT_EQ(reg.ReadInteger("Number"), 33);
    EXPECT_EQ(reg.ReadInteger("Negative"), -7);
    EXPECT_EQ(reg.ReadInteger("Yes"), 1); // a Boolean true is stored as the integer 1
    EXPECT_EQ(reg.ReadInteger("No"), 0);
    EXPECT_EQ(reg.ReadBool("Yes"), true);
    EXPECT_EQ(reg.ReadBool("No"), false);
}

TEST_F(RegistryTest, ReadFailsOnMissingWrongTypeOrTooLongData) {
    const char text[] = "15";
    const unsigned char eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char four[4] = {5, 0, 0, 0};
    const DWORD two = 2;
    SetRaw("Text", REG_SZ, text, sizeof text);
    SetRaw("Binary8", REG_BINARY, eight, sizeof eight);
    SetRaw("Binary4", REG_BINARY, four, sizeof four);
    SetRaw("Two", REG_DWORD, &two, sizeof two);

    ARegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kPath));
    EXPECT_FALSE(reg.ReadInteger("Missing").has_value());
    EXPECT_FALSE(reg.ReadInteger("Text").has_value());
    // Eight bytes is too long for the integer read, even though the first four would make 1.
    EXPECT_FALSE(reg.ReadInteger("Binary8").has_value());
    EXPECT_FALSE(reg.ReadInteger("Binary4").has_value()); // right size, wrong type
    EXPECT_FALSE(reg.ReadBool("Text").has_value());
    EXPECT_EQ(reg.ReadBool("Two"), true); // any non-zero value reads as true
}

TEST_F(RegistryTest, OperationsWithoutAnOpenKeyFail) {
    ARegistry reg;
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_FALSE(reg.ReadInteger("Number").has_value());
    EXPECT_FALSE(reg.WriteInteger("Number", 1));
    reg.CloseKey(); // harmless
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites) {
    {
        // Only creates the key. This object ends with the inner scope, before the read-only one
        // opens the key.
        ARegistry reg;
        ASSERT_TRUE(reg.OpenKeyForWriting(kPath));
    }
    ARegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kPath));
    EXPECT_FALSE(reg.WriteInteger("Number", 1));
}

} // namespace
