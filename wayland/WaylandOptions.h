// The Wayland front end's command line: the options the Linux front ends share
// (linux/SaverOptions.h), the output to use and how to show the balls. Portable.
#pragma once

#include <string>

#include "linux/SaverOptions.h"

enum AWaylandMode {
    wmSaver,      // an overlay surface on every output, ended by input (the default)
    wmBackground, // the same on the background layer, taking no input: a live wallpaper
    wmWindow,     // a window of its own (--window), full-screen with --fullscreen
};

struct AWaylandOptions : ASaverOptions {
    AWaylandMode mode = wmSaver;
    bool fullscreen = false; // with wmWindow
    std::string output;      // the one output to use (its wl_output name); empty for all
    // With wmSaver: stay running, show the saver after this many seconds without input and hide
    // it on input (0: show it at once and end on input).
    int idleSeconds = 0;
};

// The longest --idle: a day.
inline constexpr int MAX_IDLE_SECONDS = 24 * 60 * 60;

struct AWaylandCommandLine {
    AWaylandOptions options;
    std::string error; // empty when the command line was good
};

// Reads argv[1..argc-1]. --fullscreen asks for --window; --background and a window exclude each
// other; --idle is the saver's alone.
AWaylandCommandLine ParseWaylandCommandLine(int argc, const char* const* argv);

// The text of --help, and of the complaint about a bad command line.
std::string WaylandUsage();
