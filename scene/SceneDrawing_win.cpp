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

namespace {

BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top, as APixelFrame has them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace

bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace {

using AKeyStateCall = SHORT(WINAPI*)(int);

// Wine keeps what a window drew in memory of its own and hands the bounding box of all of it to
// the X server when the thread next looks for input, which GetAsyncKeyState does without a round
// trip to the Wine server. Windows needs nothing of the kind (the compositor works on changed
// areas itself), and tools that watch for key loggers count such calls, and imports of the call,
// in a screen saver: there it is never made, and the program does not import it but looks it up
// under Wine alone.
AKeyStateCall HandOverCall() {
    static const AKeyStateCall call = []() -> AKeyStateCall {
        if (!RunningUnderWine()) {
            return nullptr;
        }
        const HMODULE user32 = GetModuleHandleA("user32.dll"); // loaded: the program links it
        return user32 == nullptr ? nullptr
                                 : reinterpret_cast<AKeyStateCall>(reinterpret_cast<void*>(
                                       GetProcAddress(user32, "GetAsyncKeyState")));
    }();
    return call;
}

} // namespace

void HandDrawingOn() {
    // Asking for a key that no keyboard has hands each group on alone instead of one box across
    // the screen.
    if (const AKeyStateCall call = HandOverCall()) {
        call(VK_NONAME);
    }
}

bool HandsDrawingOn() {
    return HandOverCall() != nullptr;
}

HBITMAP MakeBackBuffer(HDC reference, int width, int height, std::uint32_t*& pixels) {
    const BITMAPINFO info = TopDownInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = bitmap != nullptr ? static_cast<std::uint32_t*>(bits) : nullptr;
    return bitmap;
}

ASceneCanvas::ASceneCanvas(HDC reference_, HBITMAP backBuffer_, std::uint32_t* pixels, int width_,
                           int height_, int targetX_, int targetY_, int worldX_, int worldY_)
    : reference(reference_), backBuffer(backBuffer_), width(width_), height(height_),
      targetX(targetX_), targetY(targetY_), worldX(worldX_), worldY(worldY_),
      bufferDC(CreateCompatibleDC(reference_)) {
    drawn = backBuffer;
    if (pixels == nullptr) {
        // A back buffer of another kind: the frame goes into a bitmap of the canvas's own.
        ownBuffer = MakeBackBuffer(reference, width, height, pixels);
        drawn = ownBuffer;
    }
    if (pixels != nullptr) {
        frame.Lend(pixels, width, height, width);
    }
}

ASceneCanvas::~ASceneCanvas() {
    DeleteDC(bufferDC);
    if (ownBuffer != nullptr) {
        DeleteObject(ownBuffer);
    }
}

const APixelSprite* ASceneCanvas::PixelsOf(ASpriteHandle sprite) {
    auto known = sprites.find(sprite);
    if (known != sprites.end()) {
        return &known->second;
    }
    APixelSprite& pixels = sprites[sprite];
    BITMAP info{};
    if (GetObjectA(static_cast<HBITMAP>(sprite), sizeof info, &info) != 0 &&
        info.bmWidth == info.bmHeight && info.bmWidth > 0) {
        pixels.side = info.bmWidth;
        pixels.pixels.assign(static_cast<size_t>(pixels.side) * pixels.side, 0);
        BITMAPINFO read = TopDownInfo(pixels.side, pixels.side);
        GetDIBits(reference, static_cast<HBITMAP>(sprite), 0, pixels.side, pixels.pixels.data(),
                  &read, DIB_RGB_COLORS);
    }
    return &pixels;
}

const std::vector<ABall>& ASceneCanvas::BallsInBuffer(const std::vector<ABall>& balls) {
    inBuffer.clear();
    const AScreenRect buffer{0, 0, width, height};
    for (const ABall& ball : balls) {
        if (ball.sprite == nullptr) {
            continue;
        }
        const ABall placed = MovedByPixels(ball, worldX, worldY);
        if (Intersection(buffer, SpriteSquareOf(placed)).IsEmpty()) {
            continue;
        }
        inBuffer.push_back(placed);
    }
    return inBuffer;
}

void ASceneCanvas::Draw(HDC target, const std::vector<ABall>& balls) {
    // From the world's origin the squares need no moving: the balls go as they are, and a canvas
    // of a world of its own draws the frames it always drew.
    damage.Next(worldX == 0 && worldY == 0 ? balls : BallsInBuffer(balls), width, height);
    const std::vector<AScreenRect>& areas = damage.Areas();
    if (areas.empty()) {
        return;
    }
    placements.clear();
    for (const ASpritePlacement& p : damage.Placements()) {
        placements.push_back({const_cast<APixelSprite*>(PixelsOf(p.sprite)), p.square});
    }
    GdiFlush(); // the platform may still be reading the buffer for the last frame
    frame.Draw(placements, areas);
    HGDIOBJ original = SelectObject(bufferDC, drawn);
    const std::vector<AAreaGroup> groups = GroupAreas(areas);
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const AScreenRect& a : groups[g].areas) {
            BitBlt(target, targetX + a.left, targetY + a.top, a.Width(), a.Height(), bufferDC,
                   a.left, a.top, SRCCOPY);
        }
        if (g + 1 < groups.size()) {
            HandDrawingOn();
        }
    }
    SelectObject(bufferDC, original);
}
