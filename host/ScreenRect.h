// AScreenRect: a rectangle of pixels, in screen, window or buffer coordinates. Portable.
#pragma once

#include <vector>

// Left and top inside it, right and bottom just outside.
struct AScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // No pixel inside: zero width or height, or right or bottom before left or top.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

inline bool operator==(const AScreenRect& a, const AScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const AScreenRect& a, const AScreenRect& b) {
    return !(a == b);
}

// The pixels in both; empty (IsEmpty) when they share none.
inline AScreenRect Intersection(const AScreenRect& a, const AScreenRect& b) {
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// The smallest rectangle that holds both (neither may be empty).
inline AScreenRect BoundingBox(const AScreenRect& a, const AScreenRect& b) {
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Pixels inside; 0 for an empty rectangle.
inline long long Area(const AScreenRect& r) {
    return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

// The pixels of every rectangle added up: an overlap counts once for each rectangle.
inline long long TotalArea(const std::vector<AScreenRect>& rects) {
    long long pixels = 0;
    for (const AScreenRect& r : rects) {
        pixels += Area(r);
    }
    return pixels;
}
