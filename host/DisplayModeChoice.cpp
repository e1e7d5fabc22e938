#include "host/DisplayModeChoice.h"

ScreenMode WantedScreenMode(int width, int height, int bitsPerPixel, int frequency) {
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
            static_cast<std::uint32_t>(bitsPerPixel), static_cast<std::uint32_t>(frequency)};
}

bool IsModeAcceptable(const ScreenMode& candidate, const ScreenMode& wanted) {
    return candidate.width >= wanted.width && candidate.height >= wanted.height &&
           candidate.bitsPerPixel >= wanted.bitsPerPixel && candidate.frequency >= wanted.frequency;
}

std::optional<std::uint32_t> SwitchToFirstAcceptableMode(const ScreenMode& wanted,
                                                         const ModeLister& modeAt,
                                                         const ModeSetter& trySet) {
    for (std::uint32_t i = 0;; ++i) {
        std::optional<ScreenMode> candidate = modeAt(i);
        if (!candidate) {
            return std::nullopt;
        }
        if (IsModeAcceptable(*candidate, wanted) && trySet(i, *candidate)) {
            return i;
        }
    }
}
