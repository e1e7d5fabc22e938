// A frame drawn in plain memory: 32-bit pixels (0x00RRGGBB), rows from the top. The X11 front end
// draws its frames here and hands the changed areas to the X server; the tests use it as the
// reference for what a frame must look like. A ball's sprite handle points to its APixelSprite.
// The memory is the frame's own, or memory it is lent (an image the X server reads as it is, so
// that no copy is needed). Portable.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/FrameDamage.h"

// A ball's square picture, side x side pixels, rows from the top.
struct APixelSprite {
    int side = 0;
    std::vector<std::uint32_t> pixels;
};

class APixelFrame {
public:
    // A black frame of width x height pixels in memory of its own (nothing when either is 0 or
    // less).
    void Resize(int width, int height);
    // A frame of width x height pixels in lent memory, rows `stride` pixels apart (at least the
    // width). The pixels there are taken as they are; the memory must stay until the next Resize
    // or Lend.
    void Lend(std::uint32_t* memory, int width, int height, int stride);

    // What the frame shows where no sprite is: black (0), or black with bits set that the
    // sprites leave clear (a padding byte that a compositor reads as alpha), which the sprites'
    // exclusive-or then keeps in every pixel. Applies to what is drawn from then on.
    void SetBackground(std::uint32_t pixel) { background = pixel; }

    // Redraws the frame's areas: each turned to the background, then every sprite that reaches
    // into it laid on by exclusive-or, clipped to the area. Gives the same pixels whatever the
    // areas, as long as they cover every pixel that changed.
    void Draw(const std::vector<ASpritePlacement>& placements,
              const std::vector<AScreenRect>& areas);
    void Draw(const AFrameDamage& damage) { Draw(damage.Placements(), damage.Areas()); }

    int Width() const { return width; }
    int Height() const { return height; }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    const std::uint32_t* Row(int y) const { return data + static_cast<std::size_t>(y) * stride; }
    std::uint32_t* Row(int y) { return data + static_cast<std::size_t>(y) * stride; }
    // The pixels row after row, when the memory is the frame's own (empty when it is lent).
    const std::vector<std::uint32_t>& Pixels() const { return pixels; }
    std::vector<std::uint32_t>& Pixels() { return pixels; }

private:
    int width = 0;
    int height = 0;
    int stride = 0; // pixels from one row to the next
    std::uint32_t* data = nullptr;
    std::vector<std::uint32_t> pixels; // its own memory
    std::uint32_t background = 0;
};
