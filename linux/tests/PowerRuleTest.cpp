// The rule that spares the battery: the state the power services' readings make, and for each
// state and --on-battery choice whether the frames come freely, at most every 33 ms, or not at
// all; and the option as both front ends' command lines read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/PowerRule.h"
#include "linux/SaverOptions.h"

namespace {

TEST(PowerStateOf, ThePowerSaverProfileFirstThenALowBatteryThenTheBattery) {
    struct ACase {
        APowerReadings readings;
        APowerState state;
    };
    const ACase cases[] = {
        {{}, psMains}, // nothing said: mains
        {{false, 1, false}, psMains},
        {{true, 1, false}, psBattery},
        {{true, 0, false}, psBattery}, // level unknown
        {{true, 2, false}, psBattery}, // discharging (a UPS's first level): not yet low
        {{true, 3, false}, psBatteryLow},
        {{true, 4, false}, psBatteryLow},
        {{true, 5, false}, psBatteryLow},
        {{true, 6, false}, psBattery}, // no level UPower knows
        // A warning level on mains (a battery charging) is no worry.
        {{false, 4, false}, psMains},
        // The power-saver profile is the user's own wish, on mains too.
        {{false, 1, true}, psPowerSaver},
        {{true, 1, true}, psPowerSaver},
        {{true, 4, true}, psPowerSaver},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(std::string("on battery ") + (c.readings.onBattery ? "yes" : "no") +
                     ", level " + std::to_string(c.readings.warningLevel) + ", power-saver " +
                     (c.readings.powerSaver ? "yes" : "no"));
        EXPECT_STREQ(PowerStateName(PowerStateOf(c.readings)), PowerStateName(c.state));
    }
}

TEST(PowerPaceOf, EachStateUnderEachChoice) {
    const APowerPace free{false, 0.0};
    const APowerPace capped{false, BATTERY_FRAME_INTERVAL_MS};
    const APowerPace rest{true, 0.0};
    struct ACase {
        APowerState state;
        AOnBattery choice;
        APowerPace pace;
    };
    const ACase cases[] = {
        {psMains, obAuto, free},      {psMains, obFull, free},      {psMains, obRest, free},
        {psBattery, obAuto, capped},  {psBattery, obFull, free},    {psBattery, obRest, rest},
        {psBatteryLow, obAuto, rest}, {psBatteryLow, obFull, free}, {psBatteryLow, obRest, rest},
        {psPowerSaver, obAuto, rest}, {psPowerSaver, obFull, free}, {psPowerSaver, obRest, rest},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(std::string(PowerStateName(c.state)) + ", choice " + std::to_string(c.choice));
        const APowerPace pace = PowerPaceOf(c.state, c.choice);
        EXPECT_EQ(pace.rest, c.pace.rest);
        EXPECT_EQ(pace.frameIntervalCap, c.pace.frameIntervalCap);
    }
    EXPECT_EQ(BATTERY_FRAME_INTERVAL_MS, 33.0); // 30 frames a second
}

// What ReadSharedOption makes of a command line, as both front ends' parsers call it.
struct ARead {
    ASaverOptions options;
    std::string error;
};

ARead ReadShared(std::vector<const char*> words) {
    ARead read;
    for (int i = 0; i < static_cast<int>(words.size()); ++i) {
        std::optional<AOptionWord> option;
        const ASharedOptionResult result = ReadOptionWord(
            static_cast<int>(words.size()), words.data(), i, read.options, option, read.error);
        if (result != soRead) {
            if (read.error.empty()) {
                read.error = "not a shared option";
            }
            break;
        }
    }
    return read;
}

TEST(ReadSharedOption, ReadsOnBatteryInEverySpelling) {
    struct ACase {
        std::vector<const char*> words;
        AOnBattery choice;
    };
    const ACase cases[] = {
        {{}, obAuto},
        {{"--on-battery", "full"}, obFull},
        {{"--on-battery=rest"}, obRest},
        {{"-on-battery", "auto"}, obAuto},
        {{"-on-battery=full"}, obFull},
        {{"--on-battery=rest", "--on-battery=auto"}, obAuto},
        {{"--on-battery", "full", "--count", "3"}, obFull},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "nothing" : c.words.front());
        const ARead read = ReadShared(c.words);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.options.onBattery, c.choice);
    }
}

TEST(ReadSharedOption, RefusesAnOnBatteryChoiceItDoesNotKnow) {
    struct ACase {
        std::vector<const char*> words;
        const char* saying;
    };
    const ACase cases[] = {
        {{"--on-battery"}, "--on-battery needs a value"},
        {{"--on-battery="}, "--on-battery needs auto, full or rest, not \"\""},
        {{"--on-battery", "Full"}, "not \"Full\""},
        {{"--on-battery", "half"}, "needs auto, full or rest"},
        {{"--on-battery=rest "}, "needs auto, full or rest"},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.words.back());
        const ARead read = ReadShared(c.words);
        EXPECT_NE(read.error.find(c.saying), std::string::npos) << read.error;
    }
}

TEST(PowerOptionUsage, NamesTheOptionAndEveryChoice) {
    const std::string usage = PowerOptionUsage();
    for (const char* word :
         {"--on-battery", "auto", "full", "rest", "30 frames a second", "power-saver"}) {
        SCOPED_TRACE(word);
        EXPECT_NE(usage.find(word), std::string::npos);
    }
}

} // namespace
