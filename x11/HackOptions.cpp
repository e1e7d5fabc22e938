/*
 * Turns the display mode's command line and the XSCREENSAVER_WINDOW value into options and an
 * error text. ParseHackCommandLine gives each word to the shared reader first and handles only the
 * words that reader leaves over, namely --window-id, --root and --window. After the loop, the
 * environment's window id takes over unless --window-id was given or --window came after the last
 * --root. ParseWindowId checks both the option's value and the environment's text. HackUsage
 * builds the help text from the shared option texts around the window options.
 */
#include "x11/HackOptions.h"

#include <cctype>

namespace {

constexpr std::uint32_t LARGEST_WINDOW_ID = 0x1FFFFFFF; // X keeps the top three bits of ids 0

} // namespace

std::optional<std::uint32_t> ParseWindowId(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    // Only spaces and tabs are skipped, and only in front. A trailing space fails at 395, because
    // every character left must be a digit.
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    // A leading "0" without x stays decimal, so "010" reads as 10. A bare "0x" leaves empty text
    // and is refused at 383.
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
        // The 64-bit value is checked after every digit, so it never grows past 0x1FFFFFFF * 16 +
        // 15 and cannot overflow, however long the text is. For example, "0x20000000" fails on its
        // eighth digit.
        value = value * base + digit;
        if (value > LARGEST_WINDOW_ID) {
            return std::nullopt;
        }
    }
    // "0" and "0x000" read as zero and are refused.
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
        std::optional<AOptionWord> option;
        // On soWrong the reader has already filled result.error, and the options read so far go
        // back with it. On soRead the shared options took the word. Otherwise `option` holds a
        // word for the code below.
        const ASharedOptionResult read = ReadOptionWord(argc, argv, i, o, option, result.error);
        if (read == soWrong) {
            return result;
        }
        if (read == soRead) {
            continue;
        }
        const std::string& name = option->name;
        // Sets `target` only when IsPlainFlag accepts the word; otherwise its error stands and the
        // check at 461 returns.
        auto flag = [&](bool& target, bool setting) {
            if (!IsPlainFlag(*option, result.error)) {
                return false;
            }
            target = setting;
            return true;
        };
        bool unused = false;
        bool good = true;
        if (name == "window-id") {
            const std::optional<std::string> value =
                OptionValue(*option, argc, argv, i, result.error);
            // With no value, OptionValue has already written the reason into result.error.
            if (!value) {
                return result;
            }
            const std::optional<std::uint32_t> id = ParseWindowId(value->c_str());
            if (!id) {
                result.error =
                    "--window-id needs a window id (0x1a2b3c or decimal), not \"" + *value + "\"";
                return result;
            }
            // Once this is set, a later --root or --window cannot change the choice (see 449 and
            // 454), so --window-id wins wherever it stands.
            o.window = wcWindowId;
            o.windowId = *id;
        } else if (name == "root") {
            good = flag(unused, true);
            // Clears an earlier --window, so "--window --root" lets XSCREENSAVER_WINDOW count
            // again.
            ownWindowAsked = false;
            if (o.window != wcWindowId) {
                o.window = wcRoot;
            }
        } else if (name == "window") {
            good = flag(ownWindowAsked, true);
            if (o.window != wcWindowId) {
                o.window = wcOwnWindow;
            }
        } else {
            result.error = "unknown option \"" + std::string(argv[i]) + "\"";
            return result;
        }
        if (!good) {
            return result;
        }
    }
    // With XSCREENSAVER_WINDOW=0x1200007, "--root" and an empty command line both end on that
    // window, while "--window" keeps a window of its own. A value that does not parse is an error
    // even when --root was not given.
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

// The leading literal plus SceneOptionsUsage() makes a std::string, so every later + joins onto
// it.
std::string HackUsage() {
    return "Usage: zephirol [options]\n"
           "Up to fifty hard, shaded balls on black, moving by an exact simulation.\n"
           "\n" +
           SceneOptionsUsage() +
           "  --root          draw on the root window, or on XSCREENSAVER_WINDOW when it is set\n"
           "  --window        draw in a window of its own (the default); q, Esc or closing it\n"
           "                  ends it\n"
           "  --window-id ID  draw on the window ID (0x1a2b3c or decimal)\n" +
           SpanOptionUsage() + PowerOptionUsage() +
           "  --help          show this text\n"
           "  --version       show the version\n" +
           UsageClosingNote();
}
