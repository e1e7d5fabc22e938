// The scene's GDI work: making a ball's sprite from its picture once, and painting a frame from
// the sprites. ABallsScrSaver calls these; they hold no state of their own.
#pragma once

#include <windows.h>

#include <vector>

#include "scene/SpriteSource.h"
#include "world/Ball.h"

// The two memory device contexts of the scene's set-up, both in halftone stretching mode.
// Deleted with the object.
class ASpriteMaker {
public:
    explicit ASpriteMaker(HDC reference);
    ~ASpriteMaker();
    ASpriteMaker(const ASpriteMaker&) = delete;
    ASpriteMaker& operator=(const ASpriteMaker&) = delete;

    // A new bitmap of side × side pixels (side = diameter truncated) compatible with the
    // reference context, holding the picture's source square stretched onto it. Null when the
    // bitmap cannot be made. The caller owns the bitmap.
    HBITMAP MakeSprite(HBITMAP picture, double diameter);

private:
    HDC reference;
    HDC sourceDC;
    HDC spriteDC;
    HGDIOBJ sourceOriginal = nullptr;
    HGDIOBJ spriteOriginal = nullptr;
};

// One frame: fills the back buffer black, lays every ball's sprite on it with exclusive-or at
// its truncated top-left corner, and copies the buffer to the target in one transfer, with its
// top-left corner at (targetX, targetY) of the target. The buffer's edges clip every sprite, so
// nothing is drawn outside that rectangle. The two memory contexts live for this call only; no
// bitmap is made.
void DrawFrame(HDC target, HBITMAP backBuffer, int width, int height,
               const std::vector<ABall>& balls, int targetX = 0, int targetY = 0);
