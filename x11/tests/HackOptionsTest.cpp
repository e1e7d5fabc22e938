// The command line and the window to draw on: spellings, ranges, precedence and every way a
// command line can be wrong.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "x11/HackOptions.h"

namespace {

// Gives the parser a command line as main would get it, with a program name first, and passes
// `environmentWindow` as the value of XSCREENSAVER_WINDOW, nullptr meaning unset.
AHackCommandLine Parse(std::vector<const char*> words, const char* environmentWindow = nullptr) {
    // The parser reads options from the second word on, as from argv. Without a first word here, a
    // case's first option would sit where the program's name goes. `words` is taken by value, so
    // the caller's table is not changed.
    words.insert(words.begin(), "zephirol");
    // The count is taken after the insert, so {"--count", "5"} is passed with argc 3.
    return ParseHackCommandLine(static_cast<int>(words.size()), words.data(), environmentWindow);
}

// The words of a case as one line, for its trace.
std::string Spelled(const std::vector<const char*>& words) {
    std::string line;
    for (const char* w : words) {
        // Each word is followed by a space, so {"--count", "5"} becomes "--count 5 ", and the
        // trace at the call can append "with ..." directly.
        line += std::string(w) + " ";
    }
    return line;
}

// The rule shown by the table: a 0x or 0X prefix means hex, anything else is decimal even with a
// leading zero, and leading blanks are allowed but trailing ones are not. Ids run from 1 to
// 0x1FFFFFFF (536870911). One more, in either base, is refused, and so is zero.
TEST(ParseWindowId, AcceptsHexAndDecimalAfterSpaces) {
    struct ACase {
        const char* text;
        // Empty where the text must be refused.
        std::optional<std::uint32_t> id;
    };
    const ACase cases[] = {
        {"0x1a", 26},
        {"0X1A", 26},
        {"0x00000001a", 26},
        {"26", 26},
        {"012", 12}, // decimal, not octal
        {"  0x4000c", 0x4000C},
        {"\t26", 26},
        {"0x1FFFFFFF", 0x1FFFFFFF},
        {"536870911", 0x1FFFFFFF},
        // Out of range: no window has such an id.
        {"0x20000000", std::nullopt},
        {"536870912", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        // Not a window id at all.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0x", std::nullopt},
        {"1a", std::nullopt},
        {"0x1g", std::nullopt},
        {"26 ", std::nullopt},
        {"-26", std::nullopt},
        {"+26", std::nullopt},
        {"x1a", std::nullopt},
        {"window", std::nullopt},
    };
    for (const ACase& c : cases) {
        // The quotes make blanks visible, so a failing "26 " cannot be read as "26".
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ParseWindowId(c.text), c.id);
    }
    // A null text is refused rather than read, as it is for an unset variable.
    EXPECT_EQ(ParseWindowId(nullptr), std::nullopt);
}

// One command line with its XSCREENSAVER_WINDOW value and the options expected from it. `windowId`
// is only checked when `window` is wcWindowId.
struct AOptionsCase {
    std::vector<const char*> words;
    const char* environmentWindow;
    int count;
    int speed;
    bool random;
    AWindowChoice window;
    std::uint32_t windowId;
};

TEST(ParseHackCommandLine, ReadsEveryOptionInEverySpelling) {
    // The values expected when the option is not given.
    const int N = DEFAULT_NUMBER, S = DEFAULT_SPEED;
    // Each option works with one or two dashes and with its value after a space or '='. A later
    // option overrides an earlier one. A leading '+' is accepted. Out-of-range values clamp to
    // count 1..50 and speed 1..20, so "--count 0" gives 1 and "--count 51" gives 50.
    const AOptionsCase cases[] = {
        {{}, nullptr, N, S, false, wcOwnWindow, 0},
        {{"--count", "5"}, nullptr, 5, S, false, wcOwnWindow, 0},
        {{"-count", "5"}, nullptr, 5, S, false, wcOwnWindow, 0},
        {{"--count=5"}, nullptr, 5, S, false, wcOwnWindow, 0},
        {{"-count=50"}, nullptr, 50, S, false, wcOwnWindow, 0},
        {{"--count", "+7"}, nullptr, 7, S, false, wcOwnWindow, 0},
        {{"--speed", "20"}, nullptr, N, 20, false, wcOwnWindow, 0},
        {{"-speed", "1", "-count", "1"}, nullptr, 1, 1, false, wcOwnWindow, 0},
        {{"--count", "3", "--count", "4"}, nullptr, 4, S, false, wcOwnWindow, 0},
        // Out of range: to the nearest end, as the dialog's track bars do.
        {{"--count", "0"}, nullptr, 1, S, false, wcOwnWindow, 0},
        {{"--count", "51"}, nullptr, 50, S, false, wcOwnWindow, 0},
        {{"--count", "-3"}, nullptr, 1, S, false, wcOwnWindow, 0},
        {{"--count", "99999999999999999999"}, nullptr, 50, S, false, wcOwnWindow, 0},
        {{"--speed", "0"}, nullptr, N, 1, false, wcOwnWindow, 0},
        {{"--speed", "21"}, nullptr, N, 20, false, wcOwnWindow, 0},
        {{"--speed=-99999999999999999999"}, nullptr, N, 1, false, wcOwnWindow, 0},
        {{"--random"}, nullptr, N, S, true, wcOwnWindow, 0},
        {{"-random", "--no-random"}, nullptr, N, S, false, wcOwnWindow, 0},
        {{"--no-random", "-random"}, nullptr, N, S, true, wcOwnWindow, 0},
        // The window: --window-id over everything, then the last of --root and --window;
        // XSCREENSAVER_WINDOW unless --window or --window-id says otherwise.
        {{"--root"}, nullptr, N, S, false, wcRoot, 0},
        {{"-root"}, "0x4000c", N, S, false, wcWindowId, 0x4000C},
        {{}, " 262156", N, S, false, wcWindowId, 262156},
        {{"--window"}, "0x4000c", N, S, false, wcOwnWindow, 0},
        {{"--window", "--root"}, nullptr, N, S, false, wcRoot, 0},
        {{"--root", "--window"}, "0x4000c", N, S, false, wcOwnWindow, 0},
        {{"--window", "--root"}, "0x4000c", N, S, false, wcWindowId, 0x4000C},
        {{"--window-id", "0x2a"}, "0x1a", N, S, false, wcWindowId, 0x2A},
        {{"--root", "--window-id", "42"}, nullptr, N, S, false, wcWindowId, 42},
        {{"-window-id=42", "--window"}, nullptr, N, S, false, wcWindowId, 42},
        {{"--window-id", " 0x2a", "--root"}, "0x1a", N, S, false, wcWindowId, 0x2A},
        // A bad XSCREENSAVER_WINDOW is no error when it is not used.
        {{"--window"}, "garbage", N, S, false, wcOwnWindow, 0},
        {{"--window-id", "7"}, "garbage", N, S, false, wcWindowId, 7},
    };
    for (const AOptionsCase& c : cases) {
        SCOPED_TRACE(Spelled(c.words) + "with XSCREENSAVER_WINDOW " +
                     (c.environmentWindow ? c.environmentWindow : "unset"));
        const AHackCommandLine result = Parse(c.words, c.environmentWindow);
        // ASSERT returns from the whole test, so an unexpected error stops the remaining cases as
        // well as this one.
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.options.count, c.count);
        EXPECT_EQ(result.options.speed, c.speed);
        EXPECT_EQ(result.options.random, c.random);
        EXPECT_EQ(result.options.window, c.window);
        // With any other window choice the id is not compared, and the table writes 0 there.
        if (c.window == wcWindowId) {
            EXPECT_EQ(result.options.windowId, c.windowId);
        }
        EXPECT_FALSE(result.options.help);
        EXPECT_FALSE(result.options.version);
    }
}

// --on-battery, read with the options the front ends share, beside the display mode's own.
TEST(ParseHackCommandLine, ReadsOnBattery) {
    struct ACase {
        std::vector<const char*> words;
        AOnBattery choice;
    };
    // Without --on-battery the choice is obAuto, and it may come before or after the window
    // options.
    const ACase cases[] = {
        {{"--root"}, obAuto},
        {{"--on-battery", "rest", "--root"}, obRest},
        {{"-root", "-on-battery=full"}, obFull},
        {{"--window-id", "0x2a", "--on-battery=auto"}, obAuto},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AHackCommandLine result = Parse(c.words);
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.options.onBattery, c.choice);
    }
    // A value other than the three choices is an error whose message lists them. Only that part of
    // the message is matched.
    EXPECT_NE(Parse({"--on-battery", "never"}).error.find("--on-battery needs auto, full or rest"),
              std::string::npos);
}

// --span, shared with the Wayland program: the last of --span and --no-span counts, and neither
// takes a value.
TEST(ParseHackCommandLine, ReadsSpan) {
    struct ACase {
        std::vector<const char*> words;
        bool span;
    };
    // Like --random and --no-random, the last of the pair decides, and the default is off.
    const ACase cases[] = {
        {{"--root"}, false},
        {{"--root", "--span"}, true},
        {{"-span", "--window-id", "7"}, true},
        {{"--span", "--no-span"}, false},
        {{"--no-span", "-span"}, true},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AHackCommandLine result = Parse(c.words);
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.options.span, c.span);
    }
    // '=' after a flag is refused rather than ignored.
    EXPECT_NE(Parse({"--span=1"}).error.find("--span takes no value"), std::string::npos);
}

TEST(ParseHackCommandLine, HelpAndVersion) {
    // Only help has the single-letter spelling -h.
    for (const char* word : {"--help", "-help", "-h"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(Parse({word}).options.help);
    }
    EXPECT_TRUE(Parse({"--version"}).options.version);
    EXPECT_TRUE(Parse({"-version"}).options.version);
}

// Each case must fail with a message containing `saying`. Options are case-sensitive. Three
// dashes, a bare "-" or "--" and a plain word are reported as unexpected arguments, not unknown
// options. A count value with a leading blank is refused even though window ids allow one.
// XSCREENSAVER_WINDOW is checked whenever it would be used, so --root does not excuse a bad value,
// and an empty value is an error where unset is not.
TEST(ParseHackCommandLine, RefusesWhatItDoesNotKnow) {
    struct ACase {
        std::vector<const char*> words;
        const char* environmentWindow;
        const char* saying; // part of the message
    };
    const ACase cases[] = {
        {{"--bogus"}, nullptr, "unknown option \"--bogus\""},
        {{"-fps"}, nullptr, "unknown option"},
        {{"--Count", "5"}, nullptr, "unknown option"},
        {{"count"}, nullptr, "unexpected argument \"count\""},
        {{"-"}, nullptr, "unexpected argument"},
        {{"--"}, nullptr, "unexpected argument"},
        {{"---count", "5"}, nullptr, "unexpected argument"},
        {{"--count"}, nullptr, "--count needs a value"},
        {{"--count", "5x"}, nullptr, "whole number, not \"5x\""},
        {{"--count", ""}, nullptr, "whole number"},
        {{"--count", "5.0"}, nullptr, "whole number"},
        {{"--count", " 5"}, nullptr, "whole number"},
        {{"--count", "-"}, nullptr, "whole number"},
        {{"--count="}, nullptr, "whole number"},
        {{"--speed", "fast"}, nullptr, "--speed needs a whole number"},
        {{"--random=1"}, nullptr, "--random takes no value"},
        {{"--root=yes"}, nullptr, "--root takes no value"},
        {{"--window-id"}, nullptr, "--window-id needs a value"},
        {{"--window-id", "zz"}, nullptr, "needs a window id"},
        {{"--window-id", "0x20000000"}, nullptr, "needs a window id"},
        {{"--root"}, "garbage", "XSCREENSAVER_WINDOW is no window id: \"garbage\""},
        {{}, "", "XSCREENSAVER_WINDOW is no window id"},
        {{"--count", "5"}, "0x", "XSCREENSAVER_WINDOW"},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AHackCommandLine result = Parse(c.words, c.environmentWindow);
        // The message actually returned is printed, to show what was said instead.
        EXPECT_NE(result.error.find(c.saying), std::string::npos) << result.error;
    }
}

// BallCount takes the count source as a function. With `random` off it returns `count` and must
// not call the function, which the zero `draws` proves.
TEST(HackOptions, DrawsACountOnlyWhenRandom) {
    AHackOptions options;
    options.count = 9;
    int draws = 0;
    // Counts its calls and always returns 33, a value different from `count`, so the source of the
    // result is clear.
    const auto draw = [&draws] {
        ++draws;
        return 33;
    };
    EXPECT_EQ(options.BallCount(draw), 9);
    EXPECT_EQ(draws, 0);
    options.random = true;
    EXPECT_EQ(options.BallCount(draw), 33);
    EXPECT_EQ(draws, 1);
}

// The usage text must contain each spelling with its placeholder. "--window " ends in a space, so
// the "--window" inside "--window-id" does not satisfy it.
TEST(HackUsage, NamesEveryOption) {
    const std::string usage = HackUsage();
    for (const char* option :
         {"--count N", "--speed N", "--random", "--no-random", "--root", "--window ",
          "--window-id ID", "--span", "--no-span", "--on-battery W", "--help", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(usage.find(option), std::string::npos);
    }
}

} // namespace
