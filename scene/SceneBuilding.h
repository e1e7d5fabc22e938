// Building one scene of balls: the world's box, every ball sized, given its sprite and placed on
// the spiral, the opening shot, the first wall times; and the world time of one Update. The order
// of the random draws is the scene's look, so every front end builds through here. Portable: the
// front end makes the sprites through a callable (GDI bitmaps on Windows, pixel squares on X11).
#pragma once

#include <functional>
#include <vector>

#include "host/ScreenRect.h"
#include "world/BallEnvironment.h"
#include "world/Region.h"

// Makes the sprite of a ball of size class 1 (orange) to 4 (red) and the given diameter, pixels.
// Null when it cannot be made: the ball is kept and shows nothing.
using ASpriteFactory = std::function<ASpriteHandle(int sizeClass, double diameter)>;
// Frees a sprite that the factory made for a ball that found no room.
using ASpriteRelease = std::function<void(ASpriteHandle sprite)>;

// The world box of a width x height scene: (0, 0, 0) to (width, height, 0).
void SetSceneBox(ABallEnvironment& world, int width, int height);

// The seed of a scene from the time in whole seconds and the process's id, plus an offset (0 for
// the main scene): scenes built in the same second differ, on the monitors of one process by
// their offsets, and in processes started together (a screen saver daemon starts one display
// mode per monitor) by the process. The two are mixed so that neighbouring ids give seeds far
// apart, never the next monitor's seed of the other process.
unsigned SceneSeed(unsigned seconds, unsigned processId, unsigned offset);
// SceneSeed of the time now and this process: for front ends whose monitors may each be served
// by a process of its own (the Linux ones).
unsigned ProcessSceneSeed(unsigned offset);
// The time now in whole seconds plus the offset: the Windows saver serves every monitor from one
// process, and its main scene is seeded with the time alone.
unsigned SceneSeedFromTime(unsigned offset);

// Seeds the standard generator (srand) with `seed`, sizes ballCount balls in order, makes each
// one's sprite and places it (a ball that finds no room is left out and its sprite released),
// seeds again with `seed` for the opening shot and computes every wall time. The box must be set.
void BuildBallScene(ABallEnvironment& world, int width, int height, int ballCount, unsigned seed,
                    const ASpriteFactory& makeSprite, const ASpriteRelease& releaseSprite);

// One scene over a region of monitors: the world is walled in by the region (SetRegion, so ball
// positions are in the region's world coordinates) and the balls are laid out thus:
// - every ball is sized from the primary monitor's height, one size for the whole scene;
// - each of the region's monitors gets a share of ballCount (RegionBallShares) and lays it out by
//   the one-monitor rule inside its own rectangle (sizes and spiral as BuildBallScene's, the
//   spiral around the monitor's centre), the primary first, then the others in the region's order;
// - the first ball of every monitor gets the opening shot, at the primary's speed.
// So every monitor has balls and motion from the start, and every part of the region too, whose
// balls never reach another. A ball that would overlap a ball of an earlier monitor (monitors that
// overlap) is left out and its sprite released. The draws: srand(seed), then every monitor's sizes
// in order; srand(seed) again, then the shots in the same order. `primary` is one of the region's
// rectangles in screen coordinates; one that is not counts as the region's first. A region of one
// rectangle (mirrored monitors included) gives exactly BuildBallScene's scene of its size.
void BuildRegionScene(ABallEnvironment& world, const ARegion& region, const AScreenRect& primary,
                      int ballCount, unsigned seed, const ASpriteFactory& makeSprite,
                      const ASpriteRelease& releaseSprite);

// The monitors changed under a scene that spans them (one came, went or moved): walls the world
// in by `region` instead of `before` (the region it had), keeping every ball where it is on the
// screen, as it is, when it lies wholly inside the new region clear of the balls kept so far; the
// others are placed again, size and velocity kept, at the free place nearest to the centre of a
// monitor, first the monitor their centre lies on, else the one nearest to it. A ball for which
// no monitor has room is left out: its sprite is returned, for the front end to free. Wall times
// are recomputed. Positions in both regions' own world coordinates.
std::vector<ASpriteHandle> ReformRegionScene(ABallEnvironment& world, const ARegion& before,
                                             const ARegion& region);

// How many of ballCount balls each of the region's rectangles gets (in the region's order): in
// proportion to their areas, the remainders to the largest fractions (on a tie the primary, then
// the earlier one); then a rectangle left without a ball takes one from the one with the most, as
// long as that has more than one. `primary` is an index into the region's rectangles.
std::vector<int> RegionBallShares(const ARegion& region, std::size_t primary, int ballCount);

// World time units per Update at a speed setting of 1 (slowest) to 20.
double StepLength(int speed);
