// The scene of the Linux front ends: the ball world at the size of the surface it draws on, every
// ball's sprite as pixels, and the frame in memory, of which each Draw redraws only what changed.
// The layout, sizes, colours, speed and composition are the Windows saver's, through the same
// core. Portable: each front end shows the areas that Draw names in its own protocol.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scene/FrameDamage.h"
#include "scene/PixelFrame.h"
#include "scene/PixelSprite.h"
#include "scene/SceneBuilding.h"
#include "linux/SpanWorld.h"
#include "world/BallEnvironment.h"

// The picture of a resource number (ORANGE_PICTURE_ID ...); null when there is none.
using APictureLookup = std::function<const APixelPicture*(int resourceId)>;

class APixelScene {
public:
    // ballCount 1 to 50, speed 1 to 20; the pictures must outlive the scene.
    APixelScene(int ballCount, int speed, APictureLookup pictures);

    // Lays the scene out anew for a width x height window, as the Windows saver lays out its own:
    // a new world with new sprites, built from `seed`. The frame is drawn in `memory` when it is
    // given (rows `stride` pixels apart: an image of that size that the display server reads as it
    // is), else in memory of its own. The next Draw redraws the whole frame.
    void Layout(int width, int height, unsigned seed, std::uint32_t* memory = nullptr,
                int stride = 0);

    // Shows `part` of a world that spans several monitors instead of a world of its own: the
    // rectangle in the world's screen coordinates that this scene's monitor covers, in a width x
    // height frame (its scale: width over the part's width). The world must outlive the scene,
    // or its next Layout or ShowPart. Advance then moves the shared world (the owner decides
    // which of its parts does), Rescale keeps the part at its new size, and the next Draw redraws
    // the whole frame. The frame's memory as for Layout.
    void ShowPart(ASpanWorld& world, const AScreenRect& part, int width, int height,
                  std::uint32_t* memory = nullptr, int stride = 0);
    // The spanning world whose part it shows; null while it shows a world of its own.
    const ASpanWorld* Span() const { return span; }

    // Shows the same scene in a width x height frame of the same shape (the surface's scale
    // changed, say): every ball keeps its place, size and speed relative to the frame, and its
    // sprite is made anew at its new size. The frame is drawn in `memory` as for Layout, and the
    // next Draw redraws the whole frame. False, and nothing changed, when nothing was laid out
    // or the shapes differ by more than a pixel of rounding: that needs a Layout.
    bool Rescale(int width, int height, std::uint32_t* memory = nullptr, int stride = 0);
    // Whether a frame of width x height has the shape of the present one, to within a pixel of
    // rounding either way (a surface's logical size times a scale is rounded to whole pixels).
    bool SameShape(int width, int height) const;

    // Moves the world on by one Update's step length.
    void Update() { Advance(StepLength(speed)); }
    // Moves the world on by `worldTime` units (any length: the world is driven by its events).
    void Advance(double worldTime);

    // Redraws what changed since the last Draw (everything after Layout) and returns the areas
    // to show: those, or the whole frame after ShowWhole.
    const std::vector<AScreenRect>& Draw() { return Draw(NOTHING_MISSING); }
    // The same, where the memory lent also lacks `missing` of the frame before (it holds an
    // older frame): those are drawn as well, in the same pass, each pixel once.
    const std::vector<AScreenRect>& Draw(const std::vector<AScreenRect>& missing);

    // Draws from now on in other memory of the same size (rows `stride` pixels apart): one of the
    // buffers that a compositor takes turns with. Its pixels are taken as they are.
    void Lend(std::uint32_t* memory, int stride);

    // What the frame shows where no ball is (APixelFrame::SetBackground): black unless told.
    void SetBackground(std::uint32_t pixel) { frame.SetBackground(pixel); }

    // The window has lost its pixels (it was exposed): the next Draw returns the whole frame to
    // show, though in memory it still redraws only what changed.
    void ShowWhole() { showWhole = true; }

    // The areas the last Draw drew: its changed areas, with the missing ones folded in.
    const std::vector<AScreenRect>& Drawn() const { return drewMissing ? drawn : damage.Areas(); }

    int Width() const { return frame.Width(); }
    int Height() const { return frame.Height(); }
    const APixelFrame& Frame() const { return frame; }
    // The balls, to be moved by hand in tests.
    ABallEnvironment& World() { return *world; }

private:
    int ballCount;
    int speed;
    APictureLookup pictures;
    // A ball's sprite and the size class it was made for, so that a rescale can make it anew.
    struct ASceneSprite {
        std::unique_ptr<APixelSprite> sprite;
        int sizeClass = 0;
    };
    // Moves the frame into `memory` (or memory of its own) at width x height.
    void PlaceFrame(int width, int height, std::uint32_t* memory, int stride);
    // The balls as this frame shows them: the world's own, or those of the spanning world that
    // reach into the part, in the frame's pixels and with the part's sprites.
    const std::vector<ABall>& BallsToDraw();
    // The part's sprite of a spanning world's ball; null when its picture is missing.
    ASpriteHandle PartSprite(ASpriteHandle look, double diameter);

    std::unique_ptr<ABallEnvironment> world;
    std::vector<ASceneSprite> sprites;
    AFrameDamage damage;
    APixelFrame frame;
    bool showWhole = false;
    std::vector<AScreenRect> wholeFrame;
    std::vector<AScreenRect> drawn; // what a Draw with missing areas draws
    bool drewMissing = false;
    static inline const std::vector<AScreenRect> NOTHING_MISSING;

    // While it shows a part of a spanning world:
    ASpanWorld* span = nullptr;
    AScreenRect part;
    double partScale = 1.0;
    unsigned partGeneration = 0; // the layout of the world the sprites were made for
    std::unordered_map<ASpriteHandle, std::unique_ptr<APixelSprite>> partSprites;
    std::vector<ABall> partBalls;
};
