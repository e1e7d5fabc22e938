#include "linux/PixelScene.h"

#include <algorithm>

#include "linux/FreedMemory.h"
#include "scene/SceneBuilding.h"
#include "scene/SpriteSource.h"

APixelScene::APixelScene(int ballCount_, int speed_, APictureLookup pictures_)
    : ballCount(ballCount_), speed(speed_), pictures(std::move(pictures_)),
      world(std::make_unique<ABallEnvironment>()) {}

void APixelScene::Layout(int width, int height, unsigned seed, std::uint32_t* memory, int stride) {
    auto newWorld = std::make_unique<ABallEnvironment>();
    std::vector<std::unique_ptr<APixelSprite>> newSprites;
    SetSceneBox(*newWorld, width, height);
    BuildBallScene(
        *newWorld, width, height, ballCount, seed,
        [this, &newSprites](int sizeClass, double diameter) -> ASpriteHandle {
            const APixelPicture* picture = pictures(PictureIdOfClass(sizeClass));
            if (picture == nullptr) {
                return nullptr; // the ball is kept and shows nothing
            }
            newSprites.push_back(
                std::make_unique<APixelSprite>(MakePixelSprite(*picture, diameter)));
            return newSprites.back().get();
        },
        [&newSprites](ASpriteHandle sprite) {
            newSprites.erase(std::find_if(newSprites.begin(), newSprites.end(),
                                          [sprite](const auto& s) { return s.get() == sprite; }));
        });
    // The old sprites go only now that no ball points to them.
    world = std::move(newWorld);
    sprites = std::move(newSprites);
    ReturnFreedMemory();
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
