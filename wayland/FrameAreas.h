// How much of a surface's frames changed, was damaged (what the compositor copies from the buffer)
// and was drawn (the changes, and what the buffer missed meanwhile), each as a share of the buffer,
// averaged over the frames sent since the last report: the figures that tell what the drawing
// costs on each side. An area that overlaps another counts twice, as it is drawn twice. Portable.
#pragma once

#include <string>
#include <vector>

#include "host/ScreenRect.h"

class AFrameAreas {
public:
    void Add(const std::vector<AScreenRect>& changed, const std::vector<AScreenRect>& damaged,
             const std::vector<AScreenRect>& drawn);
    // "CHANGED DAMAGED DRAWN" as shares of a width x height buffer (0 to 1, to four places), and
    // a fresh tally from then on; zeros when no frame was added.
    std::string Report(int width, int height);

private:
    long long changedPixels = 0;
    long long damagedPixels = 0;
    long long drawnPixels = 0;
    long frames = 0;
};
