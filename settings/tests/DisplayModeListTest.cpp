/*
 * Tests the display-mode code and one caption helper. A filter decides which driver-reported modes
 * are offered, and a lister asks a driver reader for mode numbers from 0 upward until it returns
 * nothing. Further tests cover the text each entry is shown as and the choice of which entry to
 * preselect, from a stored record or from the current mode. The fake driver and the counting
 * current-mode reader record their calls, so the tests check call order and count as well as
 * results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/DisplayModeList.h"
#include "settings/ProductWebSite.h"

namespace {

// A driver that lists the given modes and then no more, counting how often it was asked.
struct FakeDriver {
    std::vector<ATestedMode> modes;
    std::vector<std::uint32_t> asked;
    DriverModeReader Reader() {
        // The lambda captures this, so the reader must not outlive its FakeDriver; n is logged
        // before answering, so asked also records the request that failed.
        return [this](std::uint32_t n) -> std::optional<ATestedMode> {
            asked.push_back(n);
            if (n >= modes.size()) {
                return std::nullopt;
            }
            return modes[n];
        };
    }
};

std::vector<std::string> Texts(const std::vector<ADisplayMode>& modes) {
    std::vector<std::string> texts;
    for (const ADisplayMode& mode : modes) {
        texts.push_back(DisplayModeText(mode));
    }
    return texts;
}

// Each case changes one field of an otherwise accepted mode, so a false result points at one rule:
// 640 wide, 480 high, 16 bits and 50 hertz pass, values below them such as 600, 479, 15 and 49 are
// refused, and a refused test change rejects any mode.
TEST(DisplayModeFilter, EachRuleDecidesOnItsOwn) {
    struct Case {
        const char* what;
        ATestedMode mode;
        bool listed;
    };
    const Case cases[] = {
        {"usual mode", {{800, 600, 16, 75}, true}, true},
        {"all minimums exactly", {{640, 480, 16, 50}, true}, true},
        {"600 wide", {{600, 480, 32, 60}, true}, false},
        {"479 high", {{640, 479, 32, 60}, true}, false},
        {"8 bits per pixel", {{800, 600, 8, 60}, true}, false},
        {"15 bits per pixel", {{800, 600, 15, 60}, true}, false},
        {"48 hertz", {{800, 600, 32, 48}, true}, false},
        {"49 hertz", {{800, 600, 32, 49}, true}, false},
        {"driver default frequency 0", {{800, 600, 32, 0}, true}, false},
        {"driver default frequency 1", {{800, 600, 32, 1}, true}, false},
        {"test change refused", {{1024, 768, 32, 60}, false}, false},
        // Unsigned comparison: a huge value passes where a signed one would be negative.
        {"width 0xFFFFFFFF", {{0xFFFFFFFFu, 768, 32, 60}, true}, true},
        {"frequency 0x80000000", {{1024, 768, 32, 0x80000000u}, true}, true},
    };
    for (const Case& c : cases) {
        // The loop runs every case in one test, so c.what names the failing case in the output.
        EXPECT_EQ(IsModeListed(c.mode), c.listed) << c.what;
    }
}

// Four of the eight modes are dropped, for 600 wide, 8 bits, 48 hertz and a refused test; the
// repeated 1024 x 768 survives twice, at its original position.
TEST(DisplayModeList, KeepsDriverOrderAndDuplicatesAndStopsAtFirstFailure) {
    FakeDriver driver;
    driver.modes = {
        {{1024, 768, 32, 60}, true}, {{600, 400, 32, 60}, true}, {{800, 600, 16, 75}, true},
        {{800, 600, 8, 75}, true},   {{800, 600, 16, 48}, true}, {{640, 480, 32, 60}, false},
        {{1024, 768, 32, 60}, true}, {{640, 480, 16, 60}, true},
    };
    const std::vector<ADisplayMode> modes = ListDisplayModes(driver.Reader());
    const std::vector<std::string> expected = {
        "1024 x 768, 32 bits 60htz",
        "800 x 600, 16 bits 75htz",
        "1024 x 768, 32 bits 60htz",
        "640 x 480, 16 bits 60htz",
    };
    EXPECT_EQ(Texts(modes), expected);
    // Numbers 0..8 asked; number 8 failed and ended the list.
    EXPECT_EQ(driver.asked.size(), driver.modes.size() + 1);
    // The last request is 8, equal to modes.size(), the first number past the fake's list.
    EXPECT_EQ(driver.asked.back(), driver.modes.size());
}

TEST(DisplayModeList, NoUsableModeGivesAnEmptyList) {
    FakeDriver driver;
    driver.modes = {{{320, 200, 8, 70}, true}, {{640, 480, 4, 60}, true}};
    EXPECT_TRUE(ListDisplayModes(driver.Reader()).empty());
    // A driver with no modes fails at number 0, so the list is empty before any filtering.
    FakeDriver none;
    EXPECT_TRUE(ListDisplayModes(none.Reader()).empty());
}

// 0xFFFFFFFF passes the unsigned width check, and the test expects the stored signed width to read
// -1, which the text then shows.
TEST(DisplayModeList, UnsignedDriverValuesBecomeSignedEntries) {
    FakeDriver driver;
    driver.modes = {{{0xFFFFFFFFu, 768, 32, 60}, true}};
    const std::vector<ADisplayMode> modes = ListDisplayModes(driver.Reader());
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].width, -1);
    EXPECT_EQ(DisplayModeText(modes[0]), "-1 x 768, 32 bits 60htz");
}

TEST(DisplayModeText, FieldsInOrderWidthHeightBitsFrequency) {
    EXPECT_EQ(DisplayModeText({800, 600, 16, 75}), "800 x 600, 16 bits 75htz");
    EXPECT_EQ(DisplayModeText({1024, 768, 32, 60}), "1024 x 768, 32 bits 60htz");
    EXPECT_EQ(DisplayModeText({1920, 1080, 24, 144}), "1920 x 1080, 24 bits 144htz");
}

// The entries repeat 800 x 600 at indexes 1 and 2 so first-match can be checked, and currentReads
// counts calls to the current-mode reader.
class Preselection : public ::testing::Test {
protected:
    const std::vector<std::string> entries = {
        "1024 x 768, 32 bits 60htz", "800 x 600, 16 bits 75htz", "800 x 600, 16 bits 75htz",
        "640 x 480, 16 bits 60htz"};
    int currentReads = 0;
    CurrentModeReader Current(std::optional<ADisplayMode> mode) {
        // The mode is captured by value, so the reader returns the same answer on every call,
        // while this routes the count to the fixture.
        return [this, mode] {
            ++currentReads;
            return mode;
        };
    }
};

// The stored mode matches indexes 1 and 2; expecting 1 shows that the first match is taken.
TEST_F(Preselection, StoredRecordSelectsFirstEqualEntryWithoutReadingCurrentMode) {
    EXPECT_EQ(PreselectDisplayMode(entries, ADisplayMode{800, 600, 16, 75},
                                   Current(ADisplayMode{1024, 768, 32, 60})),
              1);
    EXPECT_EQ(currentReads, 0);
}

TEST_F(Preselection, StoredModeNoLongerOfferedSelectsNothing) {
    // Also the fields must be compared in their own places: bits and frequency swapped.
    EXPECT_EQ(PreselectDisplayMode(entries, ADisplayMode{800, 600, 75, 16},
                                   Current(ADisplayMode{1024, 768, 32, 60})),
              -1);
    EXPECT_EQ(PreselectDisplayMode(entries, ADisplayMode{0, 0, 0, 0},
                                   Current(ADisplayMode{1024, 768, 32, 60})),
              -1);
    // A present record that matches nothing yields -1 instead of falling back to the current mode.
    EXPECT_EQ(currentReads, 0);
}

// With no stored record the current mode is read once; 640 x 480, 16 bits 60 hertz is entry 3.
TEST_F(Preselection, IncompleteRecordSelectsCurrentMode) {
    EXPECT_EQ(PreselectDisplayMode(entries, std::nullopt, Current(ADisplayMode{640, 480, 16, 60})),
              3);
    EXPECT_EQ(currentReads, 1);
}

// The result is -1 when the current mode cannot be read, is not listed (8 bits), or the list is
// empty.
TEST_F(Preselection, CurrentModeUnreadableOrUnlistedSelectsNothing) {
    EXPECT_EQ(PreselectDisplayMode(entries, std::nullopt, Current(std::nullopt)), -1);
    EXPECT_EQ(PreselectDisplayMode(entries, std::nullopt, Current(ADisplayMode{640, 480, 8, 60})),
              -1);
    EXPECT_EQ(PreselectDisplayMode({}, std::nullopt, Current(ADisplayMode{640, 480, 16, 60})), -1);
}

// The caption drops an https or http scheme and leaves text without a scheme unchanged; the last
// check only requires that no "://" remains in the product address.
TEST(ProductWebSite, CaptionIsTheAddressWithoutItsScheme) {
    EXPECT_EQ(WebAddressCaption("https://www.zephirol.example"), "www.zephirol.example");
    EXPECT_EQ(WebAddressCaption("http://a.example/x"), "a.example/x");
    EXPECT_EQ(WebAddressCaption("www.zephirol.example"), "www.zephirol.example");
    EXPECT_EQ(WebAddressCaption(PRODUCT_WEB_ADDRESS).find("://"), std::string::npos);
}

} // namespace
