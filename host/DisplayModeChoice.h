// The choice of the display mode that a full-screen run switches to: the first mode, in the order
// the display driver lists them, that is at least as large as the wanted one in all four respects
// (compared as unsigned 32-bit numbers, so a negative wanted value accepts nothing). It need not be
// the closest. Portable: the driver's list and the attempt to set a mode come in as callables. The
// wanted mode comes from the record (ToDriverMode of DisplayMode.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "settings/DisplayMode.h"

// Every field of the candidate at least the wanted one.
bool IsModeAcceptable(const ADriverMode& candidate, const ADriverMode& wanted);

// The driver's mode number i, or empty once the list is exhausted.
using ModeLister = std::function<std::optional<ADriverMode>(std::uint32_t index)>;
// Tries to set mode number `index` (just returned by the lister); true when the change succeeded.
using ModeSetter = std::function<bool(std::uint32_t index, const ADriverMode& mode)>;

// Lists modes 0, 1, 2, ... and tries to set each acceptable one until a change succeeds. Returns
// the number of the mode set, or empty when none was (the display keeps its current mode).
std::optional<std::uint32_t> SwitchToFirstAcceptableMode(const ADriverMode& wanted,
                                                         const ModeLister& modeAt,
                                                         const ModeSetter& trySet);
