// Which of the four ball colours a pixel shows, by its hue: the tests' way of telling orange,
// green, blue and red balls apart on a screen or in a sprite.
#pragma once

#include <cstdint>

enum ABallColour { bcNone, bcOrange, bcGreen, bcBlue, bcRed };

// Whether a pixel shows a colour at all: neither dark nor grey.
inline bool IsColoured(std::uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    const int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
    return high >= 64 && high - low >= high / 3;
}

// Dark or grey pixels (shadows, black, highlights) count as none.
inline ABallColour ColourClassOf(std::uint32_t pixel) {
    if (!IsColoured(pixel)) {
        return bcNone;
    }
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    const int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
    double hue; // degrees
    const double range = high - low;
    if (high == r) {
        hue = 60.0 * (g - b) / range;
    } else if (high == g) {
        hue = 120.0 + 60.0 * (b - r) / range;
    } else {
        hue = 240.0 + 60.0 * (r - g) / range;
    }
    if (hue < 0) {
        hue += 360.0;
    }
    if (hue < 15.0 || hue >= 345.0) {
        return bcRed;
    }
    if (hue >= 18.0 && hue < 45.0) {
        return bcOrange;
    }
    if (hue >= 80.0 && hue < 140.0) {
        return bcGreen;
    }
    if (hue >= 190.0 && hue < 230.0) {
        return bcBlue;
    }
    return bcNone;
}
