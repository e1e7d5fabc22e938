// A picture read back from a screen (an X window, a Wayland output) and its pixels counted by the
// four ball colours: how the on-screen tests tell that balls are drawn, and that they move.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "linux/tests/ColourClass.h"

struct ACensus {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0x00RRGGBB, rows from the top
    std::vector<std::uint32_t> raw; // the server's pixel values

    int CountOf(ABallColour colour) const;
    int CountRaw(std::uint32_t pixel) const;
    // Pixels whose colour is exactly `pixel` (0x00RRGGBB).
    int CountRgb(std::uint32_t pixel) const;
    int NotBlack() const;
    bool ShowsAllFourColours(int atLeast = 50) const;
    // Coloured pixels of a hue no ball has (purple, cyan, pink): the marks of pictures drawn
    // wrong, such as balls combined with stale pixels.
    int OffHue() const;
    // Balls of all four colours, drawn as the pictures are: almost every coloured pixel of a
    // ball's hue (shaded balls on black have under 1 % of others; balls mixed up with stale
    // pixels have tens of per cent).
    bool ShowsBalls() const;
    // Pixels that differ from another census of the same size.
    int DifferencesFrom(const ACensus& other) const;
};

// Takes pictures until one is `done` or `deadline` has passed; the picture that was done, else
// empty.
std::optional<ACensus> CensusUntil(const std::function<std::optional<ACensus>()>& take,
                                   const std::function<bool(const ACensus&)>& done,
                                   std::chrono::milliseconds deadline);
