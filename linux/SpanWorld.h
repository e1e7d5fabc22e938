// One world of balls over every monitor: its region is the union of the monitors' rectangles in
// screen coordinates (logical pixels where a compositor scales), and each monitor's scene shows
// its own part of it (APixelScene::ShowPart), in its own pixels at its own scale. A ball crossing
// from one monitor to the next is drawn by both, from the same world, so it neither tears nor
// jumps. The world holds no pixels: each ball carries its look (size class and diameter), from
// which every part makes the sprite at its scale. Portable.
#pragma once

#include <memory>
#include <vector>

#include "host/ScreenRect.h"
#include "world/BallEnvironment.h"
#include "world/Region.h"

// What a ball of the spanning world looks like; its address is the ball's sprite handle.
struct ABallLook {
    int sizeClass = 0;
    double diameter = 0.0; // world pixels
};

class ASpanWorld {
public:
    // ballCount 1 to 50, speed 1 to 20.
    ASpanWorld(int ballCount, int speed);

    // A new world over `monitors` (screen coordinates), built from `seed` by the spanning rule
    // (BuildRegionScene): sizes from `primary`'s height.
    void Layout(const std::vector<AScreenRect>& monitors, const AScreenRect& primary,
                unsigned seed);
    // The monitors came, went or moved: the same balls walled in by their new union, those that
    // it no longer holds placed again (ReformRegionScene). Lays out anew (seeded with `seed`) when
    // nothing was laid out yet.
    void Reform(const std::vector<AScreenRect>& monitors, const AScreenRect& primary,
                unsigned seed);
    // Whether the world was laid out over these very monitors (in any order).
    bool Covers(const std::vector<AScreenRect>& monitors) const;
    bool IsLaidOut() const { return laidOut; }

    // Moves the world on by `worldTime` units.
    void Advance(double worldTime) { world.Step(worldTime); }

    const ABallEnvironment& World() const { return world; }
    ABallEnvironment& World() { return world; }
    const ARegion& Region() const { return region; }
    // Counts the layouts: a part that drew an older one makes its sprites anew.
    unsigned Generation() const { return generation; }
    const ABallLook& LookOf(ASpriteHandle sprite) const {
        return *static_cast<const ABallLook*>(sprite);
    }

private:
    int ballCount;
    int speed;
    ABallEnvironment world;
    ARegion region;
    std::vector<std::unique_ptr<ABallLook>> looks;
    unsigned generation = 0;
    bool laidOut = false;
};
