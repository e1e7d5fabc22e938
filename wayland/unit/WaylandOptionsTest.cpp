// The Wayland front end's command line: the shared options read as the X11 mode reads them, the
// output and the three ways to run, and every way a command line can be wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wayland/WaylandOptions.h"

namespace {

// The program name is put in front as argv[0], so each case lists only its arguments; the vector
// lives through the call, so the pointers handed over stay valid.
AWaylandCommandLine Parse(std::vector<const char*> words) {
    words.insert(words.begin(), "zephirol-wayland");
    return ParseWaylandCommandLine(static_cast<int>(words.size()), words.data());
}

// Every word is followed by a space, so {"--count", "5"} is traced as "--count 5 " and an empty
// list as an empty string.
std::string Spelled(const std::vector<const char*>& words) {
    std::string line;
    for (const char* w : words) {
        line += std::string(w) + " ";
    }
    return line;
}

// With no arguments the defaults are count 21, speed 7, no random, saver mode, not full screen and
// no output. Out-of-range numbers are brought into range rather than refused: count 0 becomes 1,
// count 500 becomes 50, speed -4 becomes 1, and a speed too large for an int becomes 20.
TEST(ParseWaylandCommandLine, ReadsEveryOption) {
    struct ACase {
        std::vector<const char*> words;
        int count;
        int speed;
        bool random;
        AWaylandMode mode;
        bool fullscreen;
        const char* output;
    };
    // Both "--name value" and "-name=value" are read. When an option is given twice, the later one
    // wins, which is why --random then --no-random gives false and a second --output replaces the
    // first. --fullscreen on its own selects window mode.
    const ACase cases[] = {
        {{}, 21, 7, false, wmSaver, false, ""},
        {{"--count", "5", "--speed", "3"}, 5, 3, false, wmSaver, false, ""},
        {{"-count=50", "-speed=20"}, 50, 20, false, wmSaver, false, ""},
        {{"--count", "0"}, 1, 7, false, wmSaver, false, ""},    // brought into range
        {{"--count", "500"}, 50, 7, false, wmSaver, false, ""}, // brought into range
        {{"--speed", "-4"}, 21, 1, false, wmSaver, false, ""},
        {{"--speed", "99999999999999"}, 21, 20, false, wmSaver, false, ""},
        {{"--random"}, 21, 7, true, wmSaver, false, ""},
        {{"--random", "--no-random"}, 21, 7, false, wmSaver, false, ""},
        {{"--output", "HEADLESS-2"}, 21, 7, false, wmSaver, false, "HEADLESS-2"},
        {{"-output=DP-1"}, 21, 7, false, wmSaver, false, "DP-1"},
        {{"--output", "DP-1", "--output", "DP-2"}, 21, 7, false, wmSaver, false, "DP-2"},
        {{"--background"}, 21, 7, false, wmBackground, false, ""},
        {{"--background", "--output", "X"}, 21, 7, false, wmBackground, false, "X"},
        {{"--window"}, 21, 7, false, wmWindow, false, ""},
        {{"--window", "--fullscreen"}, 21, 7, false, wmWindow, true, ""},
        {{"--fullscreen"}, 21, 7, false, wmWindow, true, ""}, // a full-screen window
        {{"-window", "--count", "9"}, 9, 7, false, wmWindow, false, ""},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AWaylandCommandLine result = Parse(c.words);
        // ASSERT ends this case as soon as an error appears, so the fields of a failed parse are
        // never compared.
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.options.count, c.count);
        EXPECT_EQ(result.options.speed, c.speed);
        EXPECT_EQ(result.options.random, c.random);
        EXPECT_EQ(result.options.mode, c.mode);
        EXPECT_EQ(result.options.fullscreen, c.fullscreen);
        EXPECT_EQ(result.options.output, c.output);
        EXPECT_FALSE(result.options.help);
        EXPECT_FALSE(result.options.version);
    }
}

TEST(ParseWaylandCommandLine, ReadsSpanWithEveryMode) {
    struct ACase {
        std::vector<const char*> words;
        bool span;
        AWaylandMode mode;
    };
    // --span is accepted with every mode, --no-span given later clears it, and it does not
    // conflict with --idle.
    const ACase cases[] = {
        {{}, false, wmSaver},
        {{"--span"}, true, wmSaver},
        {{"--background", "-span"}, true, wmBackground},
        {{"--span", "--no-span", "--idle", "60"}, false, wmSaver},
        // No error: a window is one scene with or without it.
        {{"--window", "--span"}, true, wmWindow},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AWaylandCommandLine result = Parse(c.words);
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.options.span, c.span);
        EXPECT_EQ(result.options.mode, c.mode);
    }
}

// --on-battery, read with the options the front ends share, beside the Wayland program's own.
TEST(ParseWaylandCommandLine, ReadsOnBattery) {
    struct ACase {
        std::vector<const char*> words;
        AOnBattery choice;
    };
    // An absent --on-battery means auto, and a later --on-battery overrides an earlier one in
    // either spelling.
    const ACase cases[] = {
        {{"--background"}, obAuto},
        {{"--on-battery", "rest", "--window"}, obRest},
        {{"--output", "DP-1", "-on-battery=full"}, obFull},
        {{"--on-battery=full", "--on-battery", "auto"}, obAuto},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AWaylandCommandLine result = Parse(c.words);
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.options.onBattery, c.choice);
    }
    // A choice other than auto, full or rest is refused with a message naming the three.
    EXPECT_NE(Parse({"--on-battery=always"}).error.find("--on-battery needs auto, full or rest"),
              std::string::npos);
}

TEST(ParseWaylandCommandLine, ReadsTheIdleTime) {
    struct ACase {
        std::vector<const char*> words;
        int seconds;
    };
    // Without --idle the time is 0, and accepted values run from 1 to 86400; the last --idle given
    // wins. Setting it keeps the saver mode, as checked below.
    const ACase cases[] = {
        {{}, 0},
        {{"--idle", "300"}, 300},
        {{"-idle=1"}, 1},
        {{"--idle", "86400", "--output", "DP-1"}, 86400},
        {{"--idle", "60", "--idle", "120"}, 120},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AWaylandCommandLine result = Parse(c.words);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.options.idleSeconds, c.seconds);
        EXPECT_EQ(result.options.mode, wmSaver);
    }
}

TEST(ParseWaylandCommandLine, ReadsHelpAndVersion) {
    // Help is read from a single- or double-dash spelling of either help or h.
    for (const char* word : {"--help", "-help", "-h", "--h"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(Parse({word}).options.help);
    }
    EXPECT_TRUE(Parse({"--version"}).options.version);
    EXPECT_TRUE(Parse({"-version"}).options.version);
}

TEST(ParseWaylandCommandLine, RefusesWhatItDoesNotKnow) {
    struct ACase {
        std::vector<const char*> words;
        const char* saying; // part of the message
    };
    // Each case pins only a part of the message, so the rest of the wording can change. The
    // refusals cover options this front end does not take, bare words and "--" alone, missing or
    // empty values, values given to switches, --background combined with --window or --fullscreen
    // in either order, an --idle outside 1 to 86400 or not a whole number, and --idle combined
    // with --window or --background.
    const ACase cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--root"}, "unknown option \"--root\""}, // the X11 mode's, not ours
        {{"--window-id", "0x1a"}, "unknown option"},
        {{"output"}, "unexpected argument \"output\""},
        {{"--"}, "unexpected argument"},
        {{"--count"}, "--count needs a value"},
        {{"--count", "5x"}, "whole number, not \"5x\""},
        {{"--speed="}, "--speed needs a whole number"},
        {{"--output"}, "--output needs a value"},
        {{"--output="}, "--output needs the name of an output"},
        {{"--background=1"}, "--background takes no value"},
        {{"--window=yes"}, "--window takes no value"},
        {{"--fullscreen=1"}, "--fullscreen takes no value"},
        {{"--random=1"}, "--random takes no value"},
        {{"--background", "--window"}, "--background draws on the desktop"},
        {{"--fullscreen", "--background"}, "--background draws on the desktop"},
        {{"--idle"}, "--idle needs a value"},
        {{"--idle", "0"},
         "--idle needs the seconds without input before the saver shows, 1 to 86400"},
        {{"--idle=-5"}, "1 to 86400, not \"-5\""},
        {{"--idle", "86401"}, "1 to 86400"},
        {{"--idle", "5m"}, "not \"5m\""},
        {{"--idle", "300", "--window"}, "--idle shows the screen saver when the desktop is idle"},
        {{"--background", "--idle=60"}, "leave out --background"},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(Spelled(c.words));
        const AWaylandCommandLine result = Parse(c.words);
        EXPECT_NE(result.error.find(c.saying), std::string::npos) << result.error;
    }
}

TEST(WaylandUsage, NamesEveryOption) {
    const std::string usage = WaylandUsage();
    // The usage text must name every option and also give the ranges of count and speed.
    for (const char* option :
         {"Usage: zephirol-wayland", "--count N", "--speed N", "--random", "--no-random",
          "--output NAME", "--idle SECONDS", "--background", "--window", "--fullscreen", "--span",
          "--no-span", "--on-battery W", "--help", "--version", "1 to 50", "1 (slowest) to 20"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(usage.find(option), std::string::npos);
    }
}

} // namespace
