#include "scene/FrameDamage.h"

#include <algorithm>
#include <functional>

namespace {

bool BySprite(const ASpritePlacement& a, const ASpritePlacement& b) {
    return std::less<ASpriteHandle>()(a.sprite, b.sprite);
}

// Taking both as one rectangle costs no more pixels than taking them apart.
bool WorthJoining(const AScreenRect& a, const AScreenRect& b) {
    return Area(BoundingBox(a, b)) <= Area(a) + Area(b);
}

} // namespace

AScreenRect SpriteSquareOf(const ABall& ball) {
    // The same expressions as the full redraw always used: the exact doubles decide the pixel.
    // Truncated toward zero, as that redraw places a sprite: a ball against the top or left wall
    // has a square that starts above or left of the frame (the picture is wider than the ball).
    const int x = static_cast<int>(ball.position.x - ball.diameter * 0.5);
    const int y = static_cast<int>(ball.position.y - ball.diameter * 0.5);
    const int side = static_cast<int>(ball.diameter);
    return {x, y, x + side, y + side};
}

ABall MovedByPixels(const ABall& ball, int fromX, int fromY) {
    const AScreenRect square = SpriteSquareOf(ball);
    const int side = square.Width();
    ABall moved = ball;
    moved.diameter = side;
    moved.position.x = (square.left - fromX) + side * 0.5;
    moved.position.y = (square.top - fromY) + side * 0.5;
    return moved;
}

void AFrameDamage::Next(const std::vector<ABall>& balls, int width, int height) {
    placements.clear();
    for (const ABall& ball : balls) {
        if (ball.sprite != nullptr) {
            placements.push_back({ball.sprite, SpriteSquareOf(ball)});
        }
    }
    std::vector<ASpritePlacement> next = placements;
    std::sort(next.begin(), next.end(), BySprite);

    areas.clear();
    const AScreenRect all{0, 0, width, height};
    whole = redrawAll || all != buffer;
    if (whole) {
        if (!all.IsEmpty()) {
            areas.push_back(all);
        }
    } else {
        // Walk both sorted lists: a sprite that moved, came or went changes both its squares.
        auto before = drawn.begin();
        auto after = next.begin();
        while (before != drawn.end() || after != next.end()) {
            if (after == next.end() || (before != drawn.end() && BySprite(*before, *after))) {
                AddChange(before->square, AScreenRect{});
                ++before;
            } else if (before == drawn.end() || BySprite(*after, *before)) {
                AddChange(AScreenRect{}, after->square);
                ++after;
            } else {
                if (before->square != after->square) {
                    AddChange(before->square, after->square);
                }
                ++before;
                ++after;
            }
        }
    }
    drawn = std::move(next);
    buffer = all;
    redrawAll = false;
}

void AFrameDamage::AddChange(const AScreenRect& before, const AScreenRect& after) {
    const AScreenRect left = Intersection(before, buffer);
    const AScreenRect entered = Intersection(after, buffer);
    if (!left.IsEmpty() && !entered.IsEmpty() && WorthJoining(left, entered)) {
        AddArea(BoundingBox(left, entered)); // a small move: one rectangle over both squares
        return;
    }
    if (!left.IsEmpty()) {
        AddArea(left);
    }
    if (!entered.IsEmpty()) {
        AddArea(entered);
    }
}

void AFrameDamage::AddArea(AScreenRect area) {
    AddFoldedArea(areas, area);
}

void AddFoldedArea(std::vector<AScreenRect>& areas, AScreenRect area) {
    // A joined area may now meet others, so look again.
    for (bool joined = true; joined;) {
        joined = false;
        for (auto other = areas.begin(); other != areas.end(); ++other) {
            if (!Intersection(area, *other).IsEmpty() && WorthJoining(area, *other)) {
                area = BoundingBox(area, *other);
                areas.erase(other);
                joined = true;
                break;
            }
        }
    }
    areas.push_back(area);
}

std::vector<AAreaGroup> GroupAreas(const std::vector<AScreenRect>& areas) {
    std::vector<AScreenRect> sorted = areas;
    std::sort(sorted.begin(), sorted.end(), [](const AScreenRect& a, const AScreenRect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::vector<AAreaGroup> groups;
    for (const AScreenRect& area : sorted) {
        bool placed = false;
        for (size_t g = 0; g < groups.size() && !placed; ++g) {
            const AScreenRect box = BoundingBox(groups[g].box, area);
            if (Area(box) - Area(groups[g].box) <= Area(area) + HANDOVER_PIXELS) {
                groups[g].box = box;
                groups[g].areas.push_back(area);
                placed = true;
            }
        }
        if (!placed) {
            groups.push_back({area, {area}});
        }
    }
    return groups;
}
