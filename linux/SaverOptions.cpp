/*
 * Reads the command-line options that the Linux front ends share, and writes their usage text. A
 * word goes through ReadOptionWord: SplitOption turns it into a name and an optional '=' value,
 * then ReadSharedOption fills ASaverOptions. Options that take a value get it from OptionValue,
 * which takes it after '=' or moves `i` to the next word; flags get checked by IsPlainFlag.
 * ReadSharedOption hands back soNotShared, with the split word still in `option`, so the caller
 * can read its own options. Numbers pass through ParseWholeNumber and are clamped to their range
 * rather than refused.
 */
#include "linux/SaverOptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

// A fresh draw is made on every call while `random` is set, so callers wanting one count per run
// should call this once.
int ASaverOptions::BallCount(const RandomBallCount& drawCount) const {
    return random ? drawCount() : count;
}

std::optional<AOptionWord> SplitOption(const char* word) {
    if (word[0] != '-') {
        return std::nullopt;
    }
    // One or two dashes are stripped: "-count" and "--count" both give "count".
    const char* name = word[1] == '-' ? word + 2 : word + 1;
    // This refuses "-", "--" and words with three or more dashes.
    if (*name == '\0' || *name == '-') {
        return std::nullopt;
    }
    AOptionWord option;
    // Only the first '=' splits the word: "--x=a=b" gives name "x" and value "a=b".
    if (const char* equals = std::strchr(name, '=')) {
        option.name.assign(name, equals);
        option.value = std::string(equals + 1);
    } else {
        option.name = name;
    }
    return option;
}

std::optional<int> ParseWholeNumber(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p == '\0') {
        return std::nullopt;
    }
    long long value = 0;
    for (; *p != '\0'; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            return std::nullopt;
        }
        // Capping at INT_MAX on each digit keeps value*10+9 well inside long long however many
        // digits follow, so a 30-digit string cannot overflow.
        value = std::min<long long>(value * 10 + (*p - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(negative ? -value : value);
}

std::optional<std::string> OptionValue(const AOptionWord& option, int argc, const char* const* argv,
                                       int& i, std::string& error) {
    // A value after '=' wins, and `i` stays put, so "--count=5 7" leaves "7" to be read as the
    // next word.
    if (option.value) {
        return option.value;
    }
    // With argv {"prog", "--count"} and i = 1 there is no next word, and this is an error rather
    // than an out-of-range read.
    if (i + 1 >= argc) {
        error = "--" + option.name + " needs a value";
        return std::nullopt;
    }
    return std::string(argv[++i]);
}

bool IsPlainFlag(const AOptionWord& option, std::string& error) {
    if (option.value) {
        error = "--" + option.name + " takes no value";
        return false;
    }
    return true;
}

ASharedOptionResult ReadSharedOption(const AOptionWord& option, int argc, const char* const* argv,
                                     int& i, ASaverOptions& options, std::string& error) {
    const std::string& name = option.name;
    if (name == "count" || name == "speed") {
        const std::optional<std::string> value = OptionValue(option, argc, argv, i, error);
        if (!value) {
            return soWrong;
        }
        const std::optional<int> number = ParseWholeNumber(value->c_str());
        if (!number) {
            error = "--" + name + " needs a whole number, not \"" + *value + "\"";
            return soWrong;
        }
        if (name == "count") {
            // Out-of-range numbers are clamped rather than refused: "--count 999" stores
            // MAX_NUMBER and "--speed -3" stores MIN_SPEED.
            options.count = std::clamp(*number, MIN_NUMBER, MAX_NUMBER);
        } else {
            options.speed = std::clamp(*number, MIN_SPEED, MAX_SPEED);
        }
        return soRead;
    }
    if (name == "on-battery") {
        const std::optional<std::string> value = OptionValue(option, argc, argv, i, error);
        if (!value) {
            return soWrong;
        }
        if (*value == "auto") {
            options.onBattery = obAuto;
        } else if (*value == "full") {
            options.onBattery = obFull;
        } else if (*value == "rest") {
            options.onBattery = obRest;
        } else {
            error = "--on-battery needs auto, full or rest, not \"" + *value + "\"";
            return soWrong;
        }
        return soRead;
    }
    // The remaining options are all flags; each maps to a field and a value so that one
    // IsPlainFlag check serves them all.
    bool* flag = nullptr;
    bool setting = true;
    if (name == "random") {
        flag = &options.random;
    } else if (name == "no-random") {
        flag = &options.random;
        setting = false;
    } else if (name == "span") {
        flag = &options.span;
    } else if (name == "no-span") {
        flag = &options.span;
        setting = false;
    } else if (name == "help" || name == "h") {
        flag = &options.help;
    } else if (name == "version") {
        flag = &options.version;
    } else {
        // Unknown names leave `options` untouched, and also `i`, so the front end can consume a
        // value itself.
        return soNotShared;
    }
    if (!IsPlainFlag(option, error)) {
        return soWrong;
    }
    *flag = setting;
    return soRead;
}

ASharedOptionResult ReadOptionWord(int argc, const char* const* argv, int& i,
                                   ASaverOptions& options, std::optional<AOptionWord>& option,
                                   std::string& error) {
    // `option` is filled even on soNotShared, because that is how the front end gets the split
    // word.
    option = SplitOption(argv[i]);
    if (!option) {
        error = std::string("unexpected argument \"") + argv[i] + "\"";
        return soWrong;
    }
    return ReadSharedOption(*option, argc, argv, i, options, error);
}

std::string SceneOptionsUsage() {
    return "  --count N       number of balls, " + std::to_string(MIN_NUMBER) + " to " +
           std::to_string(MAX_NUMBER) + " (default " + std::to_string(DEFAULT_NUMBER) +
           ")\n"
           "  --speed N       relative speed, " +
           std::to_string(MIN_SPEED) + " (slowest) to " + std::to_string(MAX_SPEED) + " (default " +
           std::to_string(DEFAULT_SPEED) +
           ")\n"
           "  --random        a random number of balls on every start\n"
           "  --no-random     the number of --count (the default)\n";
}

std::string PowerOptionUsage() {
    return "  --on-battery W  how to spare the battery: auto (the default) draws at most\n"
           "                  30 frames a second on battery, and nothing (a black screen)\n"
           "                  on a low battery or in the power-saver profile; full draws\n"
           "                  every frame; rest draws nothing on battery or in power-saver\n";
}

std::string SpanOptionUsage() {
    return "  --span          one scene across all monitors: the balls pass from one monitor to\n"
           "                  the next where their edges meet, and bounce off every other edge\n"
           "  --no-span       a scene of its own on each monitor (the default)\n";
}

std::string UsageClosingNote() {
    return "\nOptions may start with one dash or two. Numbers out of range are brought into it.\n";
}
