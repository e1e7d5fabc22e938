// The two kinds of display mode in the program: a mode as the display driver reports it
// (ADriverMode, the driver's unsigned 32-bit numbers) and a mode as the settings record stores it
// (ADisplayMode, signed 32-bit integers). Both hold the same four fields in the same order; the
// conversions between them go field by field, here and nowhere else.
#pragma once

#include <cstdint>

// A mode as the settings record stores it ("Width", "Height", "CDepth", "Freq") and as the dialog
// lists it.
struct ADisplayMode {
    int width = 0;        // pixels across
    int height = 0;       // pixels down
    int bitsPerPixel = 0; // colour depth
    int frequency = 0;    // refresh rate, hertz
};

// A mode as the display driver reports it; compared unsigned.
struct ADriverMode {
    std::uint32_t width = 0;        // pixels across
    std::uint32_t height = 0;       // pixels down
    std::uint32_t bitsPerPixel = 0; // colour depth
    std::uint32_t frequency = 0;    // refresh rate, hertz
};

// The driver's numbers as the record's: a value above 2^31 - 1 becomes negative.
inline ADisplayMode ToDisplayMode(const ADriverMode& mode) {
    ADisplayMode stored;
    stored.width = static_cast<int>(mode.width);
    stored.height = static_cast<int>(mode.height);
    stored.bitsPerPixel = static_cast<int>(mode.bitsPerPixel);
    stored.frequency = static_cast<int>(mode.frequency);
    return stored;
}

// The record's numbers as the driver's: a negative value becomes a huge unsigned one.
inline ADriverMode ToDriverMode(const ADisplayMode& mode) {
    ADriverMode reported;
    reported.width = static_cast<std::uint32_t>(mode.width);
    reported.height = static_cast<std::uint32_t>(mode.height);
    reported.bitsPerPixel = static_cast<std::uint32_t>(mode.bitsPerPixel);
    reported.frequency = static_cast<std::uint32_t>(mode.frequency);
    return reported;
}
