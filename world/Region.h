// ARegion: the area a world's balls move in when one scene spans several monitors: the union of
// the monitors' rectangles. Its outline gives the walls: straight pieces, each with the side the
// region lies on, and the inner corners (where the outline turns inward, as inside an L), which a
// ball meets as a fixed point. Rectangles that touch only at a point, or share an edge shorter
// than a ball, leave an opening no ball passes: it meets the walls and corners there instead.
// Rectangles that do not touch form separate parts. Identical rectangles (mirrored monitors)
// count once.
//
// Coordinates: the rectangles come in screen pixels; the world's coordinates are the screen's
// shifted so that the bounding box's top-left corner is (0, 0), the corner of a window that
// covers the region. Portable.
#pragma once

#include <cstddef>
#include <vector>

#include "host/ScreenRect.h"
#include "world/Ball.h"
#include "world/Vector.h"

// A rectangle in world coordinates.
struct ARegionRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// A straight piece of the outline: on the line x = at (axis 0) or y = at (axis 1), reaching from
// `from` to `to` along the other axis; the region lies on the side `inward` points to.
struct ARegionWall {
    int axis = 0;
    double at = 0.0;
    double from = 0.0;
    double to = 0.0;
    double inward = 1.0; // +1.0: toward larger coordinates; -1.0: toward smaller ones
};

class ARegion {
public:
    ARegion() = default;
    // Empty and inverted rectangles are left out, and every repeat of an earlier rectangle.
    explicit ARegion(const std::vector<AScreenRect>& rects);

    // The distinct rectangles, in screen coordinates, in the order given.
    const std::vector<AScreenRect>& ScreenRects() const { return screenRects; }
    // The same rectangles in world coordinates.
    const std::vector<ARegionRect>& Rects() const { return rects; }
    bool IsEmpty() const { return rects.empty(); }

    // Screen coordinates of the world's (0, 0).
    double OriginX() const { return originX; }
    double OriginY() const { return originY; }
    // Size of the bounding box, pixels.
    double Width() const { return width; }
    double Height() const { return height; }

    // The outline: straight walls, at most one for each run of the same side along a line, and
    // the inner corners.
    const std::vector<ARegionWall>& Walls() const { return walls; }
    const std::vector<AVector>& InnerCorners() const { return innerCorners; }

    // Parts: sets of rectangles joined by shared edges of some length, numbered in the order of
    // their first rectangle. PartOfRect(i) is rectangle i's; PartOf(x, y) that of the rectangle
    // holding the point (world coordinates, edges included), or -1 outside every one.
    int PartCount() const { return partCount; }
    int PartOfRect(std::size_t i) const { return rectParts[i]; }
    int PartOf(double x, double y) const;

    // The whole ball lies inside the union: its centre in some rectangle and no wall nearer to it
    // than its radius less `slack` (pixels the ball may reach beyond the outline).
    bool Contains(const ABall& ball, double slack = 0.0) const;

private:
    std::vector<AScreenRect> screenRects;
    std::vector<ARegionRect> rects;
    double originX = 0.0;
    double originY = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::vector<ARegionWall> walls;
    std::vector<AVector> innerCorners;
    int partCount = 0;
    std::vector<int> rectParts;
};
