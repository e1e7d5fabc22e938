#include "linux/PixelScene.h"

#include <algorithm>
#include <cmath>

#include "linux/FreedMemory.h"
#include "scene/SceneBuilding.h"
#include "scene/SpriteSource.h"

APixelScene::APixelScene(int ballCount_, int speed_, APictureLookup pictures_)
    : ballCount(ballCount_), speed(speed_), pictures(std::move(pictures_)),
      world(std::make_unique<ABallEnvironment>()) {}

void APixelScene::Layout(int width, int height, unsigned seed, std::uint32_t* memory, int stride) {
    span = nullptr;
    partSprites.clear();
    auto newWorld = std::make_unique<ABallEnvironment>();
    std::vector<ASceneSprite> newSprites;
    SetSceneBox(*newWorld, width, height);
    BuildBallScene(
        *newWorld, width, height, ballCount, seed,
        [this, &newSprites](int sizeClass, double diameter) -> ASpriteHandle {
            const APixelPicture* picture = pictures(PictureIdOfClass(sizeClass));
            if (picture == nullptr) {
                return nullptr; // the ball is kept and shows nothing
            }
            newSprites.push_back(
                {std::make_unique<APixelSprite>(MakePixelSprite(*picture, diameter)), sizeClass});
            return newSprites.back().sprite.get();
        },
        [&newSprites](ASpriteHandle sprite) {
            newSprites.erase(
                std::find_if(newSprites.begin(), newSprites.end(),
                             [sprite](const auto& s) { return s.sprite.get() == sprite; }));
        });
    // The old sprites go only now that no ball points to them.
    world = std::move(newWorld);
    sprites = std::move(newSprites);
    ReturnFreedMemory();
    PlaceFrame(width, height, memory, stride);
}

void APixelScene::ShowPart(ASpanWorld& world_, const AScreenRect& part_, int width, int height,
                           std::uint32_t* memory, int stride) {
    span = &world_;
    part = part_;
    partScale = part.Width() > 0 ? static_cast<double>(width) / part.Width() : 1.0;
    partGeneration = span->Generation();
    partSprites.clear();
    // The scene's own world and sprites are not shown any more.
    world = std::make_unique<ABallEnvironment>();
    sprites.clear();
    ReturnFreedMemory();
    PlaceFrame(width, height, memory, stride);
}

const std::vector<ABall>& APixelScene::BallsToDraw() {
    if (span == nullptr) {
        return world->balls;
    }
    if (partGeneration != span->Generation()) {
        partGeneration = span->Generation();
        partSprites.clear();
    }
    partBalls.clear();
    const AScreenRect all{0, 0, frame.Width(), frame.Height()};
    // Each square is placed as in a frame over the whole world at this scale, then moved by the
    // part's corner in whole pixels: parts of one scale that meet place a ball crossing between
    // them to the same pixel, with no seam.
    const double fromX = part.left - span->Region().OriginX(); // the part in world coordinates
    const double fromY = part.top - span->Region().OriginY();
    const int cornerX = static_cast<int>(std::lround(fromX * partScale));
    const int cornerY = static_cast<int>(std::lround(fromY * partScale));
    // A ball whose square lies wholly beyond the part, a pixel wider all round than any rounding,
    // is on another monitor: settled before any sum in pixels.
    const double partLeft = fromX - 1.0;
    const double partTop = fromY - 1.0;
    const double partRight = fromX + part.Width() + 1.0;
    const double partBottom = fromY + part.Height() + 1.0;
    for (const ABall& ball : span->World().balls) {
        const double half = ball.diameter * 0.5;
        if (ball.sprite == nullptr || ball.position.x + half < partLeft ||
            ball.position.x - half > partRight || ball.position.y + half < partTop ||
            ball.position.y - half > partBottom) {
            continue;
        }
        ABall whole; // as a frame over the whole world places it
        whole.position = AVector(ball.position.x * partScale, ball.position.y * partScale, 0.0);
        whole.diameter = ball.diameter * partScale;
        ABall shown = MovedByPixels(whole, cornerX, cornerY);
        if (Intersection(SpriteSquareOf(shown), all).IsEmpty()) {
            continue; // on another monitor
        }
        shown.radius = shown.diameter * 0.5;
        shown.sprite = PartSprite(ball.sprite, whole.diameter);
        if (shown.sprite != nullptr) {
            partBalls.push_back(shown);
        }
    }
    return partBalls;
}

ASpriteHandle APixelScene::PartSprite(ASpriteHandle look, double diameter) {
    const auto found = partSprites.find(look);
    if (found != partSprites.end()) {
        return found->second.get();
    }
    const APixelPicture* picture = pictures(PictureIdOfClass(span->LookOf(look).sizeClass));
    std::unique_ptr<APixelSprite>& sprite = partSprites[look];
    if (picture != nullptr) {
        sprite = std::make_unique<APixelSprite>(MakePixelSprite(*picture, diameter));
    }
    return sprite.get();
}

bool APixelScene::SameShape(int width, int height) const {
    const int oldWidth = frame.Width();
    const int oldHeight = frame.Height();
    if (oldWidth <= 0 || oldHeight <= 0 || width <= 0 || height <= 0) {
        return false;
    }
    // Each side is within a pixel of the other side times the ratio of the other pair: the
    // rounding of two sides of one logical size at one scale.
    const double byWidth = static_cast<double>(width) / oldWidth;
    const double byHeight = static_cast<double>(height) / oldHeight;
    return std::abs(oldHeight * byWidth - height) <= 1.0 &&
           std::abs(oldWidth * byHeight - width) <= 1.0;
}

bool APixelScene::Rescale(int width, int height, std::uint32_t* memory, int stride) {
    if (!SameShape(width, height)) {
        return false;
    }
    if (span != nullptr) {
        // The same part at another scale: the sprites are made anew at their new size.
        partScale = part.Width() > 0 ? static_cast<double>(width) / part.Width() : 1.0;
        partSprites.clear();
        PlaceFrame(width, height, memory, stride);
        return true;
    }
    // Each axis by its own ratio keeps every centre inside the new box, and radii and speeds by
    // the smaller one keep every gap between balls and walls open: what touched still touches
    // or has just parted, and the world's events come at the same world times as before.
    const double byX = static_cast<double>(width) / frame.Width();
    const double byY = static_cast<double>(height) / frame.Height();
    const double by = std::min(byX, byY);
    std::vector<ASceneSprite> newSprites;
    for (ABall& ball : world->balls) {
        ball.position.x *= byX;
        ball.position.y *= byY;
        ball.velocity = ball.velocity * by;
        ball.radius *= by;
        ball.diameter *= by;
        if (ball.sprite == nullptr) {
            continue;
        }
        const auto old = std::find_if(sprites.begin(), sprites.end(), [&ball](const auto& s) {
            return s.sprite.get() == ball.sprite;
        });
        const APixelPicture* picture =
            old != sprites.end() ? pictures(PictureIdOfClass(old->sizeClass)) : nullptr;
        if (picture == nullptr) {
            ball.sprite = nullptr;
            continue;
        }
        newSprites.push_back(
            {std::make_unique<APixelSprite>(MakePixelSprite(*picture, ball.diameter)),
             old->sizeClass});
        ball.sprite = newSprites.back().sprite.get();
    }
    SetSceneBox(*world, width, height);
    world->ClearCollidingGroups();
    world->ComputeAllWallTimes();
    sprites = std::move(newSprites);
    ReturnFreedMemory();
    PlaceFrame(width, height, memory, stride);
    return true;
}

void APixelScene::PlaceFrame(int width, int height, std::uint32_t* memory, int stride) {
    if (memory != nullptr) {
        frame.Lend(memory, width, height, stride);
    } else {
        frame.Resize(width, height);
    }
    damage.RedrawAll();
}

void APixelScene::Advance(double worldTime) {
    if (span != nullptr) {
        span->Advance(worldTime);
        return;
    }
    world->Step(worldTime);
}

void APixelScene::Lend(std::uint32_t* memory, int stride) {
    frame.Lend(memory, frame.Width(), frame.Height(), stride);
}

const std::vector<AScreenRect>& APixelScene::Draw(const std::vector<AScreenRect>& missing) {
    damage.Next(BallsToDraw(), frame.Width(), frame.Height());
    drewMissing = !missing.empty() && !damage.Whole();
    if (!drewMissing) {
        frame.Draw(damage);
    } else {
        // Mostly where the balls were a frame ago: folded into the areas they overlap.
        drawn = damage.Areas();
        const AScreenRect all{0, 0, frame.Width(), frame.Height()};
        for (const AScreenRect& area : missing) {
            const AScreenRect inside = Intersection(area, all);
            if (!inside.IsEmpty()) {
                AddFoldedArea(drawn, inside);
            }
        }
        frame.Draw(damage.Placements(), drawn);
    }
    if (!showWhole) {
        return damage.Areas();
    }
    showWhole = false;
    wholeFrame.assign(1, AScreenRect{0, 0, frame.Width(), frame.Height()});
    return wholeFrame;
}
