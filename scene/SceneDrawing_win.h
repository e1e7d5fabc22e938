// The scene's GDI work: making a ball's sprite from its picture once, and painting frames from the
// sprites, whole or only where they changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "scene/FrameDamage.h"
#include "scene/PixelFrame.h"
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

// The drawing of one scene into its back buffer and on to the window: a frame redraws in the back
// buffer only the areas that changed since the frame before (scene/FrameDamage.h) and copies only
// those to the window, with exactly the pixels of DrawFrame. The first frame, and the next after
// RedrawAll, is whole.
//
// The exclusive-or work is done in memory (scene/PixelFrame.h), in the back buffer's own pixels
// when it is a 32-bit top-down DIB section (MakeBackBuffer), else in such a bitmap of the
// canvas's own: a frame then costs one call of the platform per changed area instead of one per
// sprite and area, which under a layer such as Wine is most of the price. Each sprite's pixels
// are read once. The memory device context is made once, with the canvas.
//
// A canvas may show a part of a larger world (a monitor's part of one scene across several): the
// buffer's top-left corner is then the point (worldX, worldY) of the world. Each sprite's square is
// worked out in the world's coordinates, exactly as a canvas of the whole world works it out, and
// moved by whole pixels, so that the canvases of two monitors show a ball across the edge between
// them as one ball, to the pixel. Sprites whose squares miss the buffer are left out.
class ASceneCanvas {
public:
    // backBuffer: width x height, not owned, drawn at (targetX, targetY) of the window; pixels:
    // its memory when MakeBackBuffer made it, else null.
    ASceneCanvas(HDC reference, HBITMAP backBuffer, std::uint32_t* pixels, int width, int height,
                 int targetX = 0, int targetY = 0, int worldX = 0, int worldY = 0);
    ~ASceneCanvas();
    ASceneCanvas(const ASceneCanvas&) = delete;
    ASceneCanvas& operator=(const ASceneCanvas&) = delete;

    // Whether the canvas draws this buffer of this size at this place, from this point of the
    // world.
    bool Draws(HBITMAP buffer, int bufferWidth, int bufferHeight, int x, int y, int fromX = 0,
               int fromY = 0) const {
        return buffer == backBuffer && bufferWidth == width && bufferHeight == height &&
               x == targetX && y == targetY && fromX == worldX && fromY == worldY;
    }
    // The next frame is drawn whole: the window was painted over, the display came back on.
    void RedrawAll() { damage.RedrawAll(); }
    // One frame of `balls` (positions in the world's coordinates) on `target`.
    void Draw(HDC target, const std::vector<ABall>& balls);
    // What the last frame redrew and copied.
    const AFrameDamage& LastFrame() const { return damage; }

private:
    const APixelSprite* PixelsOf(ASpriteHandle sprite);
    // The balls whose squares reach into the buffer, each placed so that its square is its square
    // in the world moved by (-worldX, -worldY).
    const std::vector<ABall>& BallsInBuffer(const std::vector<ABall>& balls);

    HDC reference;
    HBITMAP backBuffer;
    int width;
    int height;
    int targetX;
    int targetY;
    int worldX;
    int worldY;
    HDC bufferDC;
    HBITMAP ownBuffer = nullptr; // when the back buffer cannot be drawn in place
    HBITMAP drawn = nullptr;     // the bitmap that holds the frame's pixels
    APixelFrame frame;
    AFrameDamage damage;
    std::unordered_map<ASpriteHandle, APixelSprite> sprites;
    std::vector<ASpritePlacement> placements; // the frame's, pointing to the pixel sprites
    std::vector<ABall> inBuffer;              // the frame's balls in buffer coordinates
};

// Hands what the thread drew on windows so far on to the screen, where the platform gathers it
// (ASceneCanvas calls it between groups of changed areas): under Wine only.
void HandDrawingOn();
// Whether HandDrawingOn hands anything on: under Wine, with the call it makes found.
bool HandsDrawingOn();
// Wine's ntdll exports its version; Windows' does not.
bool RunningUnderWine();

// A back buffer that ASceneCanvas draws in place: a 32-bit top-down DIB section of width x height
// pixels, black, and its memory in `pixels`. Null (and pixels null) when it cannot be made.
HBITMAP MakeBackBuffer(HDC reference, int width, int height, std::uint32_t*& pixels);
