/*
 * Keeps one ball world laid out over the union of the monitors and tracks what each ball looks
 * like. Layout builds new balls, along with an ABallLook for each, whose address acts as the
 * ball's sprite handle; it also bumps `generation`, so parts that draw the world know their
 * sprites are stale. Reform keeps the existing balls and looks, and only changes the walls to the
 * new union. Covers lets a caller skip Reform when the monitor set has not changed.
 */
#include "linux/SpanWorld.h"

#include <algorithm>
#include <tuple>

#include "linux/FreedMemory.h"
#include "scene/SceneBuilding.h"

ASpanWorld::ASpanWorld(int ballCount_, int speed_) : ballCount(ballCount_), speed(speed_) {}

void ASpanWorld::Layout(const std::vector<AScreenRect>& monitors, const AScreenRect& primary,
                        unsigned seed) {
    region = ARegion(monitors);
    // The old balls and colliding groups are cleared first, so BuildRegionScene starts from an
    // empty world.
    world.balls.clear();
    world.ClearCollidingGroups();
    std::vector<std::unique_ptr<ABallLook>> newLooks;
    BuildRegionScene(
        world, region, primary, ballCount, seed,
        [&newLooks](int sizeClass, double diameter) -> ASpriteHandle {
            newLooks.push_back(std::make_unique<ABallLook>(ABallLook{sizeClass, diameter}));
            return newLooks.back().get();
        },
        [&newLooks](ASpriteHandle sprite) {
            newLooks.erase(std::find_if(newLooks.begin(), newLooks.end(),
                                        [sprite](const auto& l) { return l.get() == sprite; }));
        });
    // The old looks are freed only here, after the new world exists; their handles then dangle, so
    // the generation bump below must tell the parts to drop sprites made from them.
    looks = std::move(newLooks);
    ++generation;
    laidOut = true;
    ReturnFreedMemory();
}

void ASpanWorld::Reform(const std::vector<AScreenRect>& monitors, const AScreenRect& primary,
                        unsigned seed) {
    if (!laidOut) {
        Layout(monitors, primary, seed);
        return;
    }
    // The old region is kept because ReformRegionScene needs both unions to move balls that fall
    // outside the new one; the generation stays the same because the looks are unchanged.
    const ARegion before = region;
    region = ARegion(monitors);
    // A ball with no room left keeps its look until the next layout: no part draws it any more,
    // and a look costs a few bytes.
    ReformRegionScene(world, before, region);
}

bool ASpanWorld::Covers(const std::vector<AScreenRect>& monitors) const {
    if (!laidOut) {
        return false;
    }
    const ARegion other(monitors);
    std::vector<AScreenRect> mine = region.ScreenRects();
    std::vector<AScreenRect> theirs = other.ScreenRects();
    // Both lists get sorted by the same total order, so [A, B] and [B, A] compare equal.
    const auto order = [](const AScreenRect& a, const AScreenRect& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) <
               std::tie(b.left, b.top, b.right, b.bottom);
    };
    std::sort(mine.begin(), mine.end(), order);
    std::sort(theirs.begin(), theirs.end(), order);
    return mine == theirs;
}
