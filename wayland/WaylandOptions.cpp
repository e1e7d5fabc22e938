/*
 * Reads the Wayland front end's command line into options and an error, and builds its help text.
 * Each word goes first to the shared reader, and only the words it leaves are checked here. The
 * first bad word returns at once, with the error set and the options partly filled. The kind of
 * surface is only noted during the loop and decided after it, so the order of --background,
 * --window and --fullscreen does not matter.
 */
#include "wayland/WaylandOptions.h"

#include <optional>

AWaylandCommandLine ParseWaylandCommandLine(int argc, const char* const* argv) {
    AWaylandCommandLine result;
    AWaylandOptions& o = result.options;
    bool background = false;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        std::optional<AOptionWord> option;
        // soWrong means the error is already set; soRead means a shared option was taken whole;
        // otherwise `option` holds a word for this front end.
        const ASharedOptionResult read = ReadOptionWord(argc, argv, i, o, option, result.error);
        if (read == soWrong) {
            return result;
        }
        if (read == soRead) {
            continue;
        }
        const std::string& name = option->name;
        if (name == "output") {
            const std::optional<std::string> value =
                OptionValue(*option, argc, argv, i, result.error);
            // An empty optional means OptionValue has already set the error.
            if (!value) {
                return result;
            }
            if (value->empty()) {
                result.error = "--output needs the name of an output, such as DP-1";
                return result;
            }
            o.output = *value;
        } else if (name == "idle") {
            const std::optional<std::string> value =
                OptionValue(*option, argc, argv, i, result.error);
            if (!value) {
                return result;
            }
            const std::optional<int> seconds = ParseWholeNumber(value->c_str());
            // Null for text that is no whole number; with the bounds, "0" and "86401" fail alike.
            if (!seconds || *seconds < 1 || *seconds > MAX_IDLE_SECONDS) {
                result.error = "--idle needs the seconds without input before the saver shows, 1 "
                               "to " +
                               std::to_string(MAX_IDLE_SECONDS) + ", not \"" + *value + "\"";
                return result;
            }
            o.idleSeconds = *seconds;
        } else if (name == "background" || name == "window" || name == "fullscreen") {
            if (!IsPlainFlag(*option, result.error)) {
                return result;
            }
            if (name == "background") {
                background = true;
            } else {
                window = true;
                // --fullscreen also asks for a window, and once set it stays set, whatever order
                // the words come in.
                o.fullscreen = o.fullscreen || name == "fullscreen";
            }
        } else {
            result.error = "unknown option \"" + std::string(argv[i]) + "\"";
            return result;
        }
    }
    if (background && window) {
        result.error = "--background draws on the desktop, not in a window: leave out --window "
                       "and --fullscreen";
        return result;
    }
    // idleSeconds stays 0 unless --idle was given, since the parse above never accepts less than
    // 1.
    if (o.idleSeconds > 0 && (background || window)) {
        result.error = "--idle shows the screen saver when the desktop is idle: leave out "
                       "--background, --window and --fullscreen";
        return result;
    }
    // By here at most one of background and window holds; with neither, the saver.
    o.mode = background ? wmBackground : window ? wmWindow : wmSaver;
    return result;
}

// The shared options' own usage functions supply their parts of the help text, placed between this
// front end's lines.
std::string WaylandUsage() {
    return "Usage: zephirol-wayland [options]\n"
           "Up to fifty hard, shaded balls on black, moving by an exact simulation.\n"
           "\n" +
           SceneOptionsUsage() +
           "  --output NAME   use the output NAME only (such as DP-1); else every output\n"
           "  --background    draw on the desktop's background layer, taking no input, until\n"
           "                  signalled: a live wallpaper\n"
           "  --idle SECONDS  stay running: show the saver after SECONDS without input, hide\n"
           "                  it on input, and wait again (no idle daemon needed)\n"
           "  --window        draw in a window of its own; q, Esc or closing it ends it\n"
           "  --fullscreen    the window covers its output\n" +
           SpanOptionUsage() + PowerOptionUsage() +
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Without --background or --window it is a screen saver: it covers every output and\n"
           "ends on a key, a button, a touch, the wheel or the pointer moving. With --span its\n"
           "outputs show one world, each output where the compositor places it; a window\n"
           "shows one scene either way.\n" +
           UsageClosingNote();
}
