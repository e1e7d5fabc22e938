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
            newSprites.erase(std::find_if(newSprites.begin(), newSprites.end(),
                                          [sprite](const auto& s) { return s.sprite.get() == sprite; }));
        });
    // The old sprites go only now that no ball points to them.
    world = std::move(newWorld);
    sprites = std::move(newSprites);
    ReturnFreedMemory();
    PlaceFrame(width, height, memory, stride);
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
    world->Step(worldTime);
}

void APixelScene::Lend(std::uint32_t* memory, int stride) {
    frame.Lend(memory, frame.Width(), frame.Height(), stride);
}

const std::vector<AScreenRect>& APixelScene::Draw(const std::vector<AScreenRect>& missing) {
    damage.Next(world->balls, frame.Width(), frame.Height());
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
