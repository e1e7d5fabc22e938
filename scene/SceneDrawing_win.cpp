#include "scene/SceneDrawing_win.h"

#include "scene/SceneLayout.h"

ASpriteMaker::ASpriteMaker(HDC reference_)
    : reference(reference_), sourceDC(CreateCompatibleDC(reference_)),
      spriteDC(CreateCompatibleDC(reference_)) {
    for (HDC dc : {sourceDC, spriteDC}) {
        SetStretchBltMode(dc, HALFTONE);
        // Halftone stretching needs the brush origin set again after the mode changes.
        SetBrushOrgEx(dc, 0, 0, nullptr);
    }
}

ASpriteMaker::~ASpriteMaker() {
    // Put the original bitmaps back so that no sprite or picture stays selected.
    if (sourceOriginal != nullptr) {
        SelectObject(sourceDC, sourceOriginal);
    }
    if (spriteOriginal != nullptr) {
        SelectObject(spriteDC, spriteOriginal);
    }
    DeleteDC(sourceDC);
    DeleteDC(spriteDC);
}

HBITMAP ASpriteMaker::MakeSprite(HBITMAP picture, double diameter) {
    const int side = SpriteSide(diameter);
    HBITMAP sprite = CreateCompatibleBitmap(reference, side, side);
    if (sprite == nullptr) {
        return nullptr;
    }
    HGDIOBJ previousSource = SelectObject(sourceDC, picture);
    HGDIOBJ previousSprite = SelectObject(spriteDC, sprite);
    if (sourceOriginal == nullptr) {
        sourceOriginal = previousSource;
    }
    if (spriteOriginal == nullptr) {
        spriteOriginal = previousSprite;
    }
    // A new compatible bitmap is black, so what the source square lacks stays black.
    StretchBlt(spriteDC, 0, 0, side, side, sourceDC, SPRITE_SOURCE_ORIGIN, SPRITE_SOURCE_ORIGIN,
               SPRITE_SOURCE_SIDE, SPRITE_SOURCE_SIDE, SRCCOPY);
    // Release the sprite from the context: a bitmap can be selected into one context only, and
    // Draw selects it into its own.
    SelectObject(spriteDC, spriteOriginal);
    return sprite;
}

void DrawFrame(HDC target, HBITMAP backBuffer, int width, int height,
               const std::vector<ABall>& balls, int targetX, int targetY) {
    HDC spriteDC = CreateCompatibleDC(target);
    HDC bufferDC = CreateCompatibleDC(target);
    HGDIOBJ bufferOriginal = SelectObject(bufferDC, backBuffer);
    HGDIOBJ spriteOriginal = nullptr;

    const RECT all{0, 0, width, height};
    FillRect(bufferDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    for (const ABall& ball : balls) {
        if (ball.sprite == nullptr) {
            continue; // a sprite that could not be made shows nothing
        }
        HGDIOBJ previous = SelectObject(spriteDC, static_cast<HBITMAP>(ball.sprite));
        if (spriteOriginal == nullptr) {
            spriteOriginal = previous;
        }
        const int x = static_cast<int>(ball.position.x - ball.diameter * 0.5);
        const int y = static_cast<int>(ball.position.y - ball.diameter * 0.5);
        const int side = static_cast<int>(ball.diameter);
        BitBlt(bufferDC, x, y, side, side, spriteDC, 0, 0, SRCINVERT);
    }

    BitBlt(target, targetX, targetY, width, height, bufferDC, 0, 0, SRCCOPY);

    if (spriteOriginal != nullptr) {
        SelectObject(spriteDC, spriteOriginal);
    }
    SelectObject(bufferDC, bufferOriginal);
    DeleteDC(spriteDC);
    DeleteDC(bufferDC);
}
