// The reading rules of the settings record: which values each reader takes, in which order, with
// which defaults and checks, and that a reader stops at its first failed read. Portable: the values
// come through a callable, so the rules run against the registry on Windows and against a table in
// the tests. Opening and closing the key is the caller's work (see SettingsStore_win.h).
#pragma once

#include <functional>
#include <optional>

#include "settings/DisplayMode.h"

// The settings key under HKEY_CURRENT_USER; the leading backslash means "from the root key".
inline constexpr const char* SETTINGS_KEY = "\\Software\\Q&X\\Screensavers\\Balls";

// The value names, in the order in which the dialog writes them: the seven of the first records,
// then "Span", which came later and is read after them, so that a record without it reads as it
// always did.
inline constexpr const char* VALUE_WIDTH = "Width";
inline constexpr const char* VALUE_HEIGHT = "Height";
inline constexpr const char* VALUE_FREQ = "Freq";
inline constexpr const char* VALUE_CDEPTH = "CDepth";
inline constexpr const char* VALUE_NUMBER = "Number";
inline constexpr const char* VALUE_SPEED = "Speed";
inline constexpr const char* VALUE_RNDNUM = "RndNum";
inline constexpr const char* VALUE_SPAN = "Span";

inline constexpr int DEFAULT_NUMBER = 21; // balls
inline constexpr int DEFAULT_SPEED = 7;   // 1 (slowest) to 20
// The scene's accepted ranges of "Number" and "Speed"; the dialog's track bars offer the same,
// except that the ball count may also be set to 0 (stored as it is; the scene then uses 21).
inline constexpr int MIN_NUMBER = 1;
inline constexpr int MAX_NUMBER = 50;
inline constexpr int MIN_DIALOG_NUMBER = 0;
inline constexpr int MIN_SPEED = 1;
inline constexpr int MAX_SPEED = 20;

// Reads one 32-bit integer value by name; empty when the read fails (missing, not REG_DWORD, too
// long). A Boolean value is read as an integer: non-zero is true.
using SettingsValueReader = std::function<std::optional<int>(const char* name)>;
// Writes one 32-bit integer value by name; false when the write fails.
using SettingsValueWriter = std::function<bool(const char* name, int value)>;

// The host's four display values (full-screen runs). Defaults 0; partial reads stay.
struct DisplaySettings {
    ADisplayMode mode;    // "Width", "Height", "CDepth", "Freq"
    bool allRead = false; // all four reads succeeded
};

// The scene's three ball values, checked, and whether a full-screen run spans the monitors.
struct BallSettings {
    int number = DEFAULT_NUMBER; // balls: 1 to 50 (a random 1 to 50 when randomNumber)
    int speed = DEFAULT_SPEED;   // 1 to 20
    bool randomNumber = false;   // "RndNum" read true
    bool span = false;           // "Span" read true: one scene across all monitors
};

// The dialog's values, unchecked (its track bars clamp them).
struct DialogSettings {
    ADisplayMode mode; // "Width", "Height", "CDepth", "Freq"
    int number = DEFAULT_NUMBER;
    int speed = DEFAULT_SPEED;
    bool randomNumber = false;
    bool span = false;
    bool allRead = false; // the first seven reads succeeded ("Span" plays no part)
};

// Host: "Width", "Height", "Freq", "CDepth"; allRead after the fourth.
DisplaySettings ReadDisplaySettings(const SettingsValueReader& read);

// True when the stored display values can be used as they are: all four read and none is 0.
// Otherwise the host takes all four from the display mode that is current at the start.
bool DisplaySettingsUsable(const DisplaySettings& settings);

// Draws the number of balls of a random-count run (1 to 50).
using RandomBallCount = std::function<int()>;

// Re-seeds the standard generator with the current time in whole seconds (srand(time)) and returns
// rand() % 50 + 1. The scene's production draw.
int DrawRandomBallCount();
// The same draw from a given seed: srand(seed), then rand() % 50 + 1.
int DrawRandomBallCountFromSeed(unsigned seed);

// Scene: "Number" (out of 1..50 -> 21), "Speed" (out of 1..20 -> 7), "RndNum", "Span". When
// "RndNum" reads true, number = drawCount() and the stored "Number" is not used. drawCount is
// called only then. "Span" is a Boolean as "RndNum" is: any value other than 0 reads true; missing,
// of another type or unread (a read before it failed) it stays false.
BallSettings ReadBallSettings(const SettingsValueReader& read,
                              const RandomBallCount& drawCount = DrawRandomBallCount);

// Dialog: Width, Height, Freq, CDepth, Number, Speed, RndNum, then Span; no range check; allRead
// after the seventh, whatever becomes of "Span".
DialogSettings ReadDialogSettings(const SettingsValueReader& read);

// Dialog's OK: writes all eight in the same order, "RndNum" and "Span" as 1 or 0; stops at the
// first failed write (those written before it stay). True when all eight were written.
bool WriteDialogSettings(const SettingsValueWriter& write, const DialogSettings& settings);
