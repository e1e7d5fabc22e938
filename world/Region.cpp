// The outline of a union of rectangles, found on the grid that every rectangle's edges draw: each
// cell of the grid lies wholly inside the union or wholly outside it, so the outline runs along
// the grid lines between an inside cell and an outside one, and an inner corner is a grid point
// with three of its four cells inside.
#include "world/Region.h"

#include <algorithm>
#include <cstdint>

namespace {

struct AGridRect {
    long long left;
    long long top;
    long long right;
    long long bottom;
};

std::vector<long long> SortedEdges(std::vector<long long> edges) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// Squared distance from (x, y) to the wall's piece of line.
double SquaredDistanceToWall(const ARegionWall& wall, double x, double y) {
    const double across = wall.axis == 0 ? x - wall.at : y - wall.at;
    const double along = wall.axis == 0 ? y : x;
    double beyond = 0.0;
    if (along < wall.from) {
        beyond = wall.from - along;
    } else if (along > wall.to) {
        beyond = along - wall.to;
    }
    return across * across + beyond * beyond;
}

} // namespace

ARegion::ARegion(const std::vector<AScreenRect>& given) {
    for (const AScreenRect& r : given) {
        if (r.IsEmpty() ||
            std::find(screenRects.begin(), screenRects.end(), r) != screenRects.end()) {
            continue;
        }
        screenRects.push_back(r);
    }
    if (screenRects.empty()) {
        return;
    }
    // Differences of ints kept in long long: a bounding box may be wider than an int.
    long long left = screenRects.front().left;
    long long top = screenRects.front().top;
    long long right = screenRects.front().right;
    long long bottom = screenRects.front().bottom;
    for (const AScreenRect& r : screenRects) {
        left = std::min<long long>(left, r.left);
        top = std::min<long long>(top, r.top);
        right = std::max<long long>(right, r.right);
        bottom = std::max<long long>(bottom, r.bottom);
    }
    originX = static_cast<double>(left);
    originY = static_cast<double>(top);
    width = static_cast<double>(right - left);
    height = static_cast<double>(bottom - top);

    std::vector<AGridRect> grid;
    std::vector<long long> xEdges;
    std::vector<long long> yEdges;
    for (const AScreenRect& r : screenRects) {
        const AGridRect g{r.left - left, r.top - top, r.right - left, r.bottom - top};
        grid.push_back(g);
        rects.push_back({static_cast<double>(g.left), static_cast<double>(g.top),
                         static_cast<double>(g.right), static_cast<double>(g.bottom)});
        xEdges.push_back(g.left);
        xEdges.push_back(g.right);
        yEdges.push_back(g.top);
        yEdges.push_back(g.bottom);
    }
    const std::vector<long long> xs = SortedEdges(xEdges);
    const std::vector<long long> ys = SortedEdges(yEdges);
    const long columns = static_cast<long>(xs.size()) - 1;
    const long rows = static_cast<long>(ys.size()) - 1;

    // inside[row * columns + column]: the cell from (xs[column], ys[row]) to the next grid point.
    std::vector<char> inside(static_cast<std::size_t>(columns * rows), 0);
    for (long row = 0; row < rows; ++row) {
        for (long column = 0; column < columns; ++column) {
            for (const AGridRect& g : grid) {
                if (g.left <= xs[column] && xs[column + 1] <= g.right && g.top <= ys[row] &&
                    ys[row + 1] <= g.bottom) {
                    inside[row * columns + column] = 1;
                    break;
                }
            }
        }
    }
    // Cells off the grid are outside.
    const auto Inside = [&](long column, long row) {
        return column >= 0 && column < columns && row >= 0 && row < rows &&
               inside[row * columns + column] != 0;
    };

    // Walls: along each grid line, the runs where one side is inside and the other outside, one
    // wall for each run of the same inside side.
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<long long>& lines = axis == 0 ? xs : ys;
        const std::vector<long long>& along = axis == 0 ? ys : xs;
        const long cells = static_cast<long>(along.size()) - 1;
        for (long line = 0; line < static_cast<long>(lines.size()); ++line) {
            double side = 0.0;
            long long from = 0;
            for (long k = 0; k <= cells; ++k) {
                double here = 0.0;
                if (k < cells) {
                    const bool before = axis == 0 ? Inside(line - 1, k) : Inside(k, line - 1);
                    const bool after = axis == 0 ? Inside(line, k) : Inside(k, line);
                    here = before == after ? 0.0 : (after ? 1.0 : -1.0);
                }
                if (here == side) {
                    continue;
                }
                if (side != 0.0) {
                    walls.push_back({axis, static_cast<double>(lines[line]),
                                     static_cast<double>(from), static_cast<double>(along[k]),
                                     side});
                }
                side = here;
                from = k < cells ? along[k] : 0;
            }
        }
    }

    // Inner corners: grid points with three of their four cells inside.
    for (long row = 0; row <= rows; ++row) {
        for (long column = 0; column <= columns; ++column) {
            const int count = Inside(column - 1, row - 1) + Inside(column, row - 1) +
                              Inside(column - 1, row) + Inside(column, row);
            if (count == 3) {
                innerCorners.emplace_back(static_cast<double>(xs[column]),
                                          static_cast<double>(ys[row]), 0.0);
            }
        }
    }

    // Parts: inside cells joined across a shared side, numbered in the order of the rectangles.
    std::vector<int> cellPart(inside.size(), -1);
    for (const AGridRect& g : grid) {
        const long column =
            static_cast<long>(std::lower_bound(xs.begin(), xs.end(), g.left) - xs.begin());
        const long row =
            static_cast<long>(std::lower_bound(ys.begin(), ys.end(), g.top) - ys.begin());
        if (cellPart[row * columns + column] < 0) {
            const int part = partCount++;
            std::vector<long> pending{row * columns + column};
            cellPart[pending.back()] = part;
            while (!pending.empty()) {
                const long cell = pending.back();
                pending.pop_back();
                const long c = cell % columns;
                const long r = cell / columns;
                const long next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
                for (const auto& n : next) {
                    if (Inside(n[0], n[1]) && cellPart[n[1] * columns + n[0]] < 0) {
                        cellPart[n[1] * columns + n[0]] = part;
                        pending.push_back(n[1] * columns + n[0]);
                    }
                }
            }
        }
        rectParts.push_back(cellPart[row * columns + column]);
    }
}

int ARegion::PartOf(double x, double y) const {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const ARegionRect& r = rects[i];
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) {
            return rectParts[i];
        }
    }
    return -1;
}

bool ARegion::Contains(const ABall& ball, double slack) const {
    const double x = ball.position.x;
    const double y = ball.position.y;
    if (PartOf(x, y) < 0) {
        return false;
    }
    const double reach = ball.radius - slack;
    if (!(reach > 0.0)) {
        return true;
    }
    for (const ARegionWall& wall : walls) {
        if (!(SquaredDistanceToWall(wall, x, y) >= reach * reach)) {
            return false;
        }
    }
    return true;
}
