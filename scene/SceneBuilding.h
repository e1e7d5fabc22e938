// Building one scene of balls: the world's box, every ball sized, given its sprite and placed on
// the spiral, the opening shot, the first wall times; and the world time of one Update. The order
// of the random draws is the scene's look, so every front end builds through here. Portable: the
// front end makes the sprites through a callable (GDI bitmaps on Windows, pixel squares on X11).
#pragma once

#include <functional>

#include "world/BallEnvironment.h"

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

// World time units per Update at a speed setting of 1 (slowest) to 20.
double StepLength(int speed);
