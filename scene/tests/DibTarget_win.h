// A memory device context drawing into 32-bit top-down pixels (a back buffer as the scene makes
// it) that a test reads directly: frames drawn into it, or the window's pixels copied into it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scene/SceneDrawing_win.h"

class ADibTarget {
public:
    ADibTarget(HDC reference, int width, int height) : width(width), height(height) {
        dib = MakeBackBuffer(reference, width, height, bits);
        dc = CreateCompatibleDC(reference);
        original = SelectObject(dc, dib);
    }
    ~ADibTarget() {
        SelectObject(dc, original);
        DeleteDC(dc);
        DeleteObject(dib);
    }
    ADibTarget(const ADibTarget&) = delete;
    ADibTarget& operator=(const ADibTarget&) = delete;

    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        GdiFlush();
    }
    // One pixel as 0x00RRGGBB.
    std::uint32_t At(int x, int y) const {
        GdiFlush();
        return bits[static_cast<size_t>(y) * width + x] & 0xFFFFFFu;
    }
    // Every pixel as 0x00RRGGBB, row by row from the top.
    std::vector<std::uint32_t> Pixels() const {
        GdiFlush();
        std::vector<std::uint32_t> pixels(bits, bits + static_cast<size_t>(width) * height);
        for (std::uint32_t& pixel : pixels) {
            pixel &= 0xFFFFFFu;
        }
        return pixels;
    }
    // The first pixel where the two differ, or "" when none does.
    std::string FirstDifference(const ADibTarget& other) const {
        GdiFlush();
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        if (std::memcmp(bits, other.bits, bytes) == 0) {
            return "";
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != other.At(x, y)) {
                    char values[40];
                    std::snprintf(values, sizeof values, ": %06x, not %06x", At(x, y),
                                  other.At(x, y));
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + values;
                }
            }
        }
        return "";
    }

    int width;
    int height;
    HDC dc = nullptr;

private:
    HBITMAP dib = nullptr;
    std::uint32_t* bits = nullptr;
    HGDIOBJ original = nullptr;
};
