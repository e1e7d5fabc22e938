/*
 * Walks the driver's list from index 0 and sets the first mode that meets the wanted one in every
 * field, stopping at the first successful set or once the lister returns empty.
 */
#include "host/DisplayModeChoice.h"

bool IsModeAcceptable(const ADriverMode& candidate, const ADriverMode& wanted) {
    return candidate.width >= wanted.width && candidate.height >= wanted.height &&
           candidate.bitsPerPixel >= wanted.bitsPerPixel && candidate.frequency >= wanted.frequency;
}

std::optional<std::uint32_t> SwitchToFirstAcceptableMode(const ADriverMode& wanted,
                                                         const ModeLister& modeAt,
                                                         const ModeSetter& trySet) {
    for (std::uint32_t i = 0;; ++i) {
        std::optional<ADriverMode> candidate = modeAt(i);
        if (!candidate) {
            return std::nullopt;
        }
        // A mode the setter refuses does not end the search; the loop goes on to the next index.
        if (IsModeAcceptable(*candidate, wanted) && trySet(i, *candidate)) {
            return i;
        }
    }
}
