/*
 * Applies the settings record's reading rules to any value source passed in as a callable, and
 * writes the dialog's values back in the same order. Each reader chains its reads with &&, so it
 * stops at the first failed read. Fields not yet read keep their struct defaults. ReadBallSettings
 * range-checks each value right after reading it and only asks for a random count when "RndNum" is
 * true.
 */
#include "settings/SettingsReaders.h"

#include <cstdlib>
#include <ctime>

namespace {

// Reads `name` into `target` at once; false (target untouched) when the read fails.
bool ReadInto(const SettingsValueReader& read, const char* name, int& target) {
    std::optional<int> value = read(name);
    if (!value) {
        return false;
    }
    target = *value;
    return true;
}

bool ReadInto(const SettingsValueReader& read, const char* name, bool& target) {
    std::optional<int> value = read(name);
    if (!value) {
        return false;
    }
    // Any non-zero value reads as true, so a stored 2 gives true.
    target = *value != 0;
    return true;
}

int InRangeOr(int value, int low, int high, int fallback) {
    // Bounds are inclusive: InRangeOr(35, 1, 20, 7) gives 7, while 20 stays 20.
    return (value < low || value > high) ? fallback : value;
}

// "Width", "Height", "Freq", "CDepth" in this order; true when all four were read.
bool ReadDisplayMode(const SettingsValueReader& read, ADisplayMode& mode) {
    // If a read fails, the reads after it do not happen and those fields keep their defaults.
    return ReadInto(read, VALUE_WIDTH, mode.width) && ReadInto(read, VALUE_HEIGHT, mode.height) &&
           ReadInto(read, VALUE_FREQ, mode.frequency) &&
           ReadInto(read, VALUE_CDEPTH, mode.bitsPerPixel);
}

} // namespace

DisplaySettings ReadDisplaySettings(const SettingsValueReader& read) {
    DisplaySettings s;
    s.allRead = ReadDisplayMode(read, s.mode);
    return s;
}

bool DisplaySettingsUsable(const DisplaySettings& s) {
    const ADisplayMode& m = s.mode;
    return s.allRead && m.width != 0 && m.height != 0 && m.frequency != 0 && m.bitsPerPixel != 0;
}

int DrawRandomBallCount() {
    return DrawRandomBallCountFromSeed(static_cast<unsigned>(std::time(nullptr)));
}

int DrawRandomBallCountFromSeed(unsigned seed) {
    std::srand(seed);
    // rand() % 50 gives 0 to 49, and the +1 makes it 1 to 50. Reseeding from whole seconds means
    // two draws in the same second give the same count.
    return std::rand() % MAX_NUMBER + 1;
}

BallSettings ReadBallSettings(const SettingsValueReader& read, const RandomBallCount& drawCount) {
    BallSettings s;
    // Each value is checked right after it is read, before the next read.
    if (!ReadInto(read, VALUE_NUMBER, s.number)) {
        return s;
    }
    s.number = InRangeOr(s.number, MIN_NUMBER, MAX_NUMBER, DEFAULT_NUMBER);
    if (!ReadInto(read, VALUE_SPEED, s.speed)) {
        return s;
    }
    s.speed = InRangeOr(s.speed, MIN_SPEED, MAX_SPEED, DEFAULT_SPEED);
    if (!ReadInto(read, VALUE_RNDNUM, s.randomNumber)) {
        return s;
    }
    if (s.randomNumber) {
        // The drawn count replaces the checked "Number" and is not range-checked itself.
        s.number = drawCount();
    }
    // The result is ignored: a missing "Span" leaves false and changes nothing else.
    ReadInto(read, VALUE_SPAN, s.span);
    return s;
}

DialogSettings ReadDialogSettings(const SettingsValueReader& read) {
    DialogSettings s;
    s.allRead = ReadDisplayMode(read, s.mode) && ReadInto(read, VALUE_NUMBER, s.number) &&
                ReadInto(read, VALUE_SPEED, s.speed) &&
                ReadInto(read, VALUE_RNDNUM, s.randomNumber);
    if (s.allRead) {
        // "Span" is read only after the first seven reads succeed, and it has no effect on
        // allRead.
        ReadInto(read, VALUE_SPAN, s.span);
    }
    return s;
}

bool WriteDialogSettings(const SettingsValueWriter& write, const DialogSettings& s) {
    return write(VALUE_WIDTH, s.mode.width) && write(VALUE_HEIGHT, s.mode.height) &&
           write(VALUE_FREQ, s.mode.frequency) && write(VALUE_CDEPTH, s.mode.bitsPerPixel) &&
           write(VALUE_NUMBER, s.number) && write(VALUE_SPEED, s.speed) &&
           write(VALUE_RNDNUM, s.randomNumber ? 1 : 0) && write(VALUE_SPAN, s.span ? 1 : 0);
}
