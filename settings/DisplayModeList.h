// The display-mode list of the settings dialog: which modes of the display it offers, the text of
// each entry, and which entry it preselects. Portable: the modes come through a callable, so the
// rules run against EnumDisplaySettingsA on Windows and against a table in the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/DisplayMode.h"

// Mode number n of the driver's list, with the result of a test change to it.
struct ATestedMode {
    ADriverMode mode;
    bool testChangeSucceeded = false; // the platform accepted the mode in a test change
};

// The smallest values a listed mode may have (compared unsigned, as the driver reports them).
inline constexpr std::uint32_t MIN_LISTED_WIDTH = 640;
inline constexpr std::uint32_t MIN_LISTED_HEIGHT = 480;
inline constexpr std::uint32_t MIN_LISTED_BITS = 16;
inline constexpr std::uint32_t MIN_LISTED_FREQUENCY = 50;

// True when the dialog offers the mode: the test change succeeded and all four minimums hold.
bool IsModeListed(const ATestedMode& tested);

// Reads mode number n of the display; empty when there is no such mode (the list ends there).
using DriverModeReader = std::function<std::optional<ATestedMode>(std::uint32_t n)>;

// Reads the modes 0, 1, 2, ... until the first that cannot be read and keeps the listed ones in
// the driver's order, as the record will store them; equal modes listed twice stay twice.
std::vector<ADisplayMode> ListDisplayModes(const DriverModeReader& readMode);

// "%d x %d, %d bits %dhtz" with width, height, bits per pixel and frequency.
std::string DisplayModeText(const ADisplayMode& mode);

// Reads the display's current mode; empty when it cannot be read.
using CurrentModeReader = std::function<std::optional<ADisplayMode>()>;

// The index of the entry to select at the dialog's start, or -1 for none. storedMode is the
// record's mode and is given only when all seven values were read; without it the current mode
// (read only then) is looked for. The first entry whose text equals the mode's text wins.
int PreselectDisplayMode(const std::vector<std::string>& entries,
                         const std::optional<ADisplayMode>& storedMode,
                         const CurrentModeReader& readCurrentMode);
