#include "x11/HackOptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t LARGEST_WINDOW_ID = 0x1FFFFFFF; // X keeps the top three bits of ids 0

// An optional sign and one or more decimal digits, nothing else; far too large a number holds
// the largest int of its sign, which the range then brings down.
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
        value = std::min<long long>(value * 10 + (*p - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(negative ? -value : value);
}

// The option's name without its one or two dashes, and the value written after '=' if any.
struct AOptionWord {
    std::string name;
    std::optional<std::string> value;
};

std::optional<AOptionWord> SplitOption(const char* word) {
    if (word[0] != '-') {
        return std::nullopt;
    }
    const char* name = word[1] == '-' ? word + 2 : word + 1;
    if (*name == '\0' || *name == '-') {
        return std::nullopt;
    }
    AOptionWord option;
    if (const char* equals = std::strchr(name, '=')) {
        option.name.assign(name, equals);
        option.value = std::string(equals + 1);
    } else {
        option.name = name;
    }
    return option;
}

} // namespace

int AHackOptions::BallCount(const RandomBallCount& drawCount) const {
    return random ? drawCount() : count;
}

std::optional<std::uint32_t> ParseWindowId(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (*text == '\0') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (; *text != '\0'; ++text) {
        const int c = std::tolower(static_cast<unsigned char>(*text));
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        if (value > LARGEST_WINDOW_ID) {
            return std::nullopt;
        }
    }
    if (value == 0) {
        return std::nullopt; // no window
    }
    return static_cast<std::uint32_t>(value);
}

AHackCommandLine ParseHackCommandLine(int argc, const char* const* argv,
                                      const char* environmentWindow) {
    AHackCommandLine result;
    AHackOptions& o = result.options;
    bool ownWindowAsked = false;
    for (int i = 1; i < argc; ++i) {
        const std::optional<AOptionWord> option = SplitOption(argv[i]);
        if (!option) {
            result.error = std::string("unexpected argument \"") + argv[i] + "\"";
            return result;
        }
        const std::string& name = option->name;
        // The text of an option that takes a value: after '=' or the next word.
        auto valueOf = [&](std::string& value) {
            if (option->value) {
                value = *option->value;
                return true;
            }
            if (i + 1 >= argc) {
                result.error = "--" + name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto flag = [&](bool& target, bool setting) {
            if (option->value) {
                result.error = "--" + name + " takes no value";
                return false;
            }
            target = setting;
            return true;
        };
        std::string value;
        bool unused = false;
        bool good = true;
        if (name == "count" || name == "speed") {
            if (!valueOf(value)) {
                return result;
            }
            const std::optional<int> number = ParseWholeNumber(value.c_str());
            if (!number) {
                result.error = "--" + name + " needs a whole number, not \"" + value + "\"";
                return result;
            }
            if (name == "count") {
                o.count = std::clamp(*number, MIN_NUMBER, MAX_NUMBER);
            } else {
                o.speed = std::clamp(*number, MIN_SPEED, MAX_SPEED);
            }
        } else if (name == "window-id") {
            if (!valueOf(value)) {
                return result;
            }
            const std::optional<std::uint32_t> id = ParseWindowId(value.c_str());
            if (!id) {
                result.error =
                    "--window-id needs a window id (0x1a2b3c or decimal), not \"" + value + "\"";
                return result;
            }
            o.window = wcWindowId;
            o.windowId = *id;
        } else if (name == "random") {
            good = flag(o.random, true);
        } else if (name == "no-random") {
            good = flag(o.random, false);
        } else if (name == "root") {
            good = flag(unused, true);
            ownWindowAsked = false;
            if (o.window != wcWindowId) {
                o.window = wcRoot;
            }
        } else if (name == "window") {
            good = flag(ownWindowAsked, true);
            if (o.window != wcWindowId) {
                o.window = wcOwnWindow;
            }
        } else if (name == "help" || name == "h") {
            good = flag(o.help, true);
        } else if (name == "version") {
            good = flag(o.version, true);
        } else {
            result.error = "unknown option \"" + std::string(argv[i]) + "\"";
            return result;
        }
        if (!good) {
            return result;
        }
    }
    if (o.window != wcWindowId && !ownWindowAsked && environmentWindow != nullptr) {
        const std::optional<std::uint32_t> id = ParseWindowId(environmentWindow);
        if (!id) {
            result.error =
                "XSCREENSAVER_WINDOW is no window id: \"" + std::string(environmentWindow) + "\"";
            return result;
        }
        o.window = wcWindowId;
        o.windowId = *id;
    }
    return result;
}

std::string HackUsage() {
    return "Usage: zephirol [options]\n"
           "Up to fifty hard, shaded balls on black, moving by an exact simulation.\n"
           "\n"
           "  --count N       number of balls, " +
           std::to_string(MIN_NUMBER) + " to " + std::to_string(MAX_NUMBER) + " (default " +
           std::to_string(DEFAULT_NUMBER) +
           ")\n"
           "  --speed N       relative speed, " +
           std::to_string(MIN_SPEED) + " (slowest) to " + std::to_string(MAX_SPEED) + " (default " +
           std::to_string(DEFAULT_SPEED) +
           ")\n"
           "  --random        a random number of balls on every start\n"
           "  --no-random     the number of --count (the default)\n"
           "  --root          draw on the root window, or on XSCREENSAVER_WINDOW when it is set\n"
           "  --window        draw in a window of its own (the default); q, Esc or closing it\n"
           "                  ends it\n"
           "  --window-id ID  draw on the window ID (0x1a2b3c or decimal)\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Options may start with one dash or two. Numbers out of range are brought into it.\n";
}
