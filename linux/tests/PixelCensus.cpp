/*
 * Counts a census's pixels by exact value or by the ball colour ColourClassOf gives them, and
 * judges whether a picture shows balls drawn right. CensusUntil calls take repeatedly through
 * WaitFor and checks done again once the wait ends, so it returns a picture only when the last one
 * taken passed; a picture that passed earlier is not kept.
 */
#include "linux/tests/PixelCensus.h"

#include <algorithm>

#include "linux/tests/ChildProcess.h"

int ACensus::CountOf(ABallColour colour) const {
    return static_cast<int>(std::count_if(
        rgb.begin(), rgb.end(), [colour](std::uint32_t p) { return ColourClassOf(p) == colour; }));
}

int ACensus::CountRaw(std::uint32_t pixel) const {
    return static_cast<int>(std::count(raw.begin(), raw.end(), pixel));
}

int ACensus::CountRgb(std::uint32_t pixel) const {
    return static_cast<int>(std::count(rgb.begin(), rgb.end(), pixel));
}

int ACensus::NotBlack() const {
    // Only exact black (0) is left out; any other value counts, however dark.
    return static_cast<int>(rgb.size()) - CountRgb(0);
}

bool ACensus::ShowsAllFourColours(int atLeast) const {
    for (ABallColour c : {bcOrange, bcGreen, bcBlue, bcRed}) {
        if (CountOf(c) < atLeast) {
            return false;
        }
    }
    return true;
}

int ACensus::OffHue() const {
    return static_cast<int>(std::count_if(rgb.begin(), rgb.end(), [](std::uint32_t p) {
        return IsColoured(p) && ColourClassOf(p) == bcNone;
    }));
}

bool ACensus::ShowsBalls() const {
    // Off-hue pixels must stay under 5 % of the non-black ones: with 1000 non-black pixels, 49
    // off-hue pass (980 < 1000) and 50 fail (1000 < 1000 is false).
    return ShowsAllFourColours() && OffHue() * 20 < NotBlack();
}

int ACensus::DifferencesFrom(const ACensus& other) const {
    if (other.rgb.size() != rgb.size()) {
        // A census of another size counts every pixel of this one as different.
        return static_cast<int>(rgb.size());
    }
    int n = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        n += rgb[i] != other.rgb[i];
    }
    return n;
}

std::optional<ACensus> CensusUntil(const std::function<std::optional<ACensus>()>& take,
                                   const std::function<bool(const ACensus&)>& done,
                                   std::chrono::milliseconds deadline) {
    std::optional<ACensus> last;
    WaitFor(
        [&] {
            last = take();
            return last && done(*last);
        },
        deadline);
    return last && done(*last) ? last : std::nullopt;
}
