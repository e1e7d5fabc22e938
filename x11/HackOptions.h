// The display mode's command line and the window it is told to draw on: the options the Linux
// front ends share (linux/SaverOptions.h) and the window's. Portable: plain text in, plain values
// out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "linux/SaverOptions.h"

// Where to draw.
enum AWindowChoice {
    wcOwnWindow, // a window of its own: --window, or nothing said
    wcRoot,      // the root window: --root without XSCREENSAVER_WINDOW
    wcWindowId,  // a given window: --window-id, or XSCREENSAVER_WINDOW
};

struct AHackOptions : ASaverOptions {
    AWindowChoice window = wcOwnWindow;
    std::uint32_t windowId = 0; // with wcWindowId
};

// The outcome of reading the command line: the options, or what was wrong with it.
struct AHackCommandLine {
    AHackOptions options;
    std::string error; // empty when the command line was good
};

// A window id as the daemon and the settings tool write it: hexadecimal with 0x or decimal,
// leading spaces allowed, from 1 to 0x1FFFFFFF (X never gives a window a larger id). Empty for
// anything else.
std::optional<std::uint32_t> ParseWindowId(const char* text);

// Reads argv[1..argc-1]. `environmentWindow` is XSCREENSAVER_WINDOW (null when unset): it names
// the window unless --window-id or --window says otherwise, with or without --root. Of --root,
// --window and --window-id the last one given counts, except that --window-id always wins.
AHackCommandLine ParseHackCommandLine(int argc, const char* const* argv,
                                      const char* environmentWindow);

// The text of --help, and of the complaint about a bad command line.
std::string HackUsage();
