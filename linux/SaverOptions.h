// What the command lines of the Linux front ends share: the scene's options (--count, --speed,
// --random, --no-random) with the ranges of the Windows settings, --on-battery (linux/PowerRule.h),
// --span and --no-span, --help and --version, and the way a word is read. Options take one dash or
// two (`-count 5`,
// `--count 5`, `--count=5`), as xscreensaver's own hacks do; numbers out of range are brought into
// it, as the Windows settings dialog's track bars do. Portable: plain text in, plain values out.
#pragma once

#include <optional>
#include <string>

#include "linux/PowerRule.h"
#include "settings/SettingsReaders.h"

struct ASaverOptions {
    int count = DEFAULT_NUMBER; // balls, MIN_NUMBER to MAX_NUMBER
    int speed = DEFAULT_SPEED;  // MIN_SPEED to MAX_SPEED
    bool random = false;        // a random count on every start instead of `count`
    AOnBattery onBattery = obAuto;
    bool span = false; // one scene over every monitor instead of one on each
    bool help = false;
    bool version = false;

    // The balls of this run: `count`, or a new random count (settings/SettingsReaders.h).
    int BallCount(const RandomBallCount& drawCount = DrawRandomBallCount) const;
};

// An option's name without its one or two dashes, and the value written after '=' if any.
struct AOptionWord {
    std::string name;
    std::optional<std::string> value;
};

// The option a word spells; empty when the word is no option ("count", "-", "--", "---x").
std::optional<AOptionWord> SplitOption(const char* word);

// An optional sign and one or more decimal digits, nothing else; far too large a number holds
// the largest int of its sign, which the range then brings down.
std::optional<int> ParseWholeNumber(const char* text);

// The text of an option that takes one: after '=' or the next word (then `i` moves past it).
// Empty, with `error` set, when there is none.
std::optional<std::string> OptionValue(const AOptionWord& option, int argc, const char* const* argv,
                                       int& i, std::string& error);

// Whether a flag came without a value; else `error` says it takes none.
bool IsPlainFlag(const AOptionWord& option, std::string& error);

enum ASharedOptionResult {
    soNotShared, // not one of the shared options: the front end reads it
    soRead,      // read into the options
    soWrong,     // one of them, but wrongly given: `error` says how
};

// Reads argv[i], split into `option`, when it is one of the shared options.
ASharedOptionResult ReadSharedOption(const AOptionWord& option, int argc, const char* const* argv,
                                     int& i, ASaverOptions& options, std::string& error);

// Reads the word argv[i] of a command line: a shared option into `options` (soRead); another
// option into `option` for the front end to read (soNotShared); soWrong, with `error` set, for a
// word that is no option or a shared option wrongly given.
ASharedOptionResult ReadOptionWord(int argc, const char* const* argv, int& i,
                                   ASaverOptions& options, std::optional<AOptionWord>& option,
                                   std::string& error);

// The usage lines of the scene's options (--count, --speed, --random, --no-random), of
// --on-battery, and the note that closes every usage text.
std::string SceneOptionsUsage();
std::string PowerOptionUsage();
// The usage lines of --span and --no-span.
std::string SpanOptionUsage();
std::string UsageClosingNote();
