// The choice of the display mode that a full-screen run switches to: the first mode, in the order
// the display driver lists them, that is at least as large as the wanted one in all four respects
// (compared as unsigned 32-bit numbers, so a negative wanted value accepts nothing). It need not be
// the closest. Portable: the driver's list and the attempt to set a mode come in as callables.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// The four numbers of a display mode that the choice compares.
struct ScreenMode {
    std::uint32_t width = 0;        // pixels
    std::uint32_t height = 0;       // pixels
    std::uint32_t bitsPerPixel = 0; // colour depth
    std::uint32_t frequency = 0;    // hertz
};

// The wanted mode from the host's signed settings; a negative value becomes a huge unsigned one.
ScreenMode WantedScreenMode(int width, int height, int bitsPerPixel, int frequency);

// Every field of the candidate at least the wanted one.
bool IsModeAcceptable(const ScreenMode& candidate, const ScreenMode& wanted);

// The driver's mode number i, or empty once the list is exhausted.
using ModeLister = std::function<std::optional<ScreenMode>(std::uint32_t index)>;
// Tries to set mode number `index` (just returned by the lister); true when the change succeeded.
using ModeSetter = std::function<bool(std::uint32_t index, const ScreenMode& mode)>;

// Lists modes 0, 1, 2, ... and tries to set each acceptable one until a change succeeds. Returns
// the number of the mode set, or empty when none was (the display keeps its current mode).
std::optional<std::uint32_t> SwitchToFirstAcceptableMode(const ScreenMode& wanted,
                                                         const ModeLister& modeAt,
                                                         const ModeSetter& trySet);
