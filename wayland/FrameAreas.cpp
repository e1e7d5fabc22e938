/*
 * Adds up the areas of each frame's changed, damaged and drawn rectangles and reports each sum as
 * a share of all the pixels of the frames counted.
 */
#include "wayland/FrameAreas.h"

#include <cstdio>

void AFrameAreas::Add(const std::vector<AScreenRect>& changed,
                      const std::vector<AScreenRect>& damaged,
                      const std::vector<AScreenRect>& drawn) {
    changedPixels += TotalArea(changed);
    damagedPixels += TotalArea(damaged);
    drawnPixels += TotalArea(drawn);
    ++frames;
}

std::string AFrameAreas::Report(int width, int height) {
    // For example, 100 x 100 over 4 frames makes 40000, so 10000 changed pixels report 0.2500. The
    // tally resets only after the text is formatted.
    const double all = static_cast<double>(width) * height * frames;
    auto share = [all](long long pixels) { return all > 0 ? pixels / all : 0.0; };
    char text[64];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f", share(changedPixels), share(damagedPixels),
                  share(drawnPixels));
    *this = AFrameAreas();
    return text;
}
