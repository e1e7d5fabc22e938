// What one frame changes. A frame is black with every ball's sprite laid on it by exclusive-or at
// the sprite's square; the buffer's edges clip the squares. Between two frames only the squares
// that a sprite left or entered change, so redrawing just those areas (black, then every sprite
// that reaches into an area, clipped to it) gives exactly the pixels of a full redraw.
//
// AFrameDamage remembers where each sprite was drawn last, by its handle (the world reorders its
// balls, so a ball's place in the list says nothing), and gives the areas of the next frame.
// Portable: both front ends draw through it; the front end does the pixel work.
#pragma once

#include <vector>

#include "host/ScreenRect.h"
#include "world/Ball.h"

// Where a ball's sprite goes: the square of its side at its top-left corner, in buffer pixels,
// not clipped to the buffer.
struct ASpritePlacement {
    ASpriteHandle sprite = nullptr; // never null: a ball without a sprite shows nothing
    AScreenRect square;
};

// The sprite's square: the centre minus half the diameter, truncated toward zero, and the
// diameter truncated as its side.
AScreenRect SpriteSquareOf(const ABall& ball);

// The ball as a part of a larger frame shows it: its square from SpriteSquareOf moved by whole
// pixels, minus (fromX, fromY), so that parts of one frame that meet place a ball across their
// edge to the same pixel (moving the centre instead could round the square a pixel off). The
// diameter becomes the square's whole-pixel side and the centre half of it from the corner, so
// SpriteSquareOf gives back exactly this square; every number is a multiple of one half, held
// exactly. The rest of the ball is kept.
ABall MovedByPixels(const ABall& ball, int fromX, int fromY);

class AFrameDamage {
public:
    // The next frame is drawn whole: the first, a window painted over, the display back on.
    void RedrawAll() { redrawAll = true; }

    // Takes the sprites of `balls` as the next frame of a width x height buffer and works out what
    // it changes against the frame before. From then on the sprites count as drawn there.
    void Next(const std::vector<ABall>& balls, int width, int height);

    // The next frame's sprites, in the order of the balls.
    const std::vector<ASpritePlacement>& Placements() const { return placements; }
    // The areas to redraw: inside the buffer, not empty, possibly overlapping. Empty when
    // nothing changed.
    const std::vector<AScreenRect>& Areas() const { return areas; }
    // The areas are the whole buffer (first frame, RedrawAll, another buffer size).
    bool Whole() const { return whole; }

private:
    void AddChange(const AScreenRect& before, const AScreenRect& after);
    void AddArea(AScreenRect area);

    std::vector<ASpritePlacement> placements;
    std::vector<ASpritePlacement> drawn; // the last frame's, sorted by handle
    std::vector<AScreenRect> areas;
    AScreenRect buffer;
    bool redrawAll = true;
    bool whole = false;
};

// Adds `area` to `areas`, folded together with those it overlaps while that costs no extra
// pixels, so that no pixel is redrawn twice for nothing.
void AddFoldedArea(std::vector<AScreenRect>& areas, AScreenRect area);

// Areas gathered into groups. A window system that hands a window's drawing on as the bounding
// box of everything drawn since it last did (Wine does, to the X server) can be made to hand on
// each group alone, near the pixels that changed. Each handing-on has a price of its own, about
// what copying HANDOVER_PIXELS pixels more costs (measured under Wine on Xvfb: fewer, larger
// groups cost less in all, and the X server's share stays that of the changed areas), so an area
// joins a group when that grows the group's box by no more than the area's own pixels and
// HANDOVER_PIXELS; else it starts a group.
struct AAreaGroup {
    AScreenRect box;
    std::vector<AScreenRect> areas;
};
constexpr long long HANDOVER_PIXELS = 65536;
std::vector<AAreaGroup> GroupAreas(const std::vector<AScreenRect>& areas);
