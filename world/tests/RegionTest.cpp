// The world over a region of monitors: the outline that the rectangles give, the exact contact
// with an inner corner, passing from one monitor to the next or bouncing beside the opening, long
// runs over many shapes of region, and a region of one rectangle moving exactly as the box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "collision/PortableMath.h"
#include "scene/SceneBuilding.h"
#include "scene/SceneLayout.h"
#include "world/BallEnvironment.h"
#include "world/Region.h"
#include "world/tests/RandomScene.h"
#include "world/tests/TestBall.h"
#include "world/tests/WorldWatch.h"

namespace {

// Shapes of region used by several tests, in screen pixels.
const std::vector<AScreenRect> SIDE_BY_SIDE = {{0, 0, 1920, 1080}, {1920, 200, 3840, 1280}};
const std::vector<AScreenRect> L_SHAPE = {{0, 0, 1000, 600}, {0, 600, 600, 1000}};
const std::vector<AScreenRect> T_SHAPE = {{0, 0, 3000, 1080}, {960, 1080, 2040, 2000}};
const std::vector<AScreenRect> CORNER_TOUCH = {{0, 0, 1000, 1000}, {1000, 1000, 2000, 2000}};
const std::vector<AScreenRect> GAP = {{0, 0, 1000, 1000}, {1001, 0, 2000, 1000}};
// Shared edges of 30 and 20 pixels: the scene's balls are 41 pixels across and more.
const std::vector<AScreenRect> NARROW_OPENING = {{0, 0, 1920, 1080}, {1920, 1050, 3840, 2130}};
const std::vector<AScreenRect> NARROWER_OPENING = {{0, 0, 1920, 1080}, {1920, 1060, 3840, 2140}};
const std::vector<AScreenRect> OVERLAP = {{0, 0, 1920, 1080}, {1000, 500, 2920, 1580}};
const std::vector<AScreenRect> FOUR = {
    {0, 0, 1920, 1080}, {1920, -300, 3840, 780}, {0, 1080, 1280, 2104}, {1280, 1080, 3200, 2160}};

// Index of the first of the region's rectangles holding the point, -1 for none.
int RectOf(const ARegion& region, double x, double y) {
    for (std::size_t i = 0; i < region.Rects().size(); ++i) {
        const ARegionRect& r = region.Rects()[i];
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool InAnyRect(const ARegion& region, double x, double y) {
    return RectOf(region, x, y) >= 0;
}

struct AOutlineCase {
    const char* name;
    std::vector<AScreenRect> rects;
    std::size_t walls;
    std::vector<AVector> innerCorners; // world coordinates, in the order found (row by row)
    int parts;
};

// The outline of each shape: how many walls, where the inner corners are, how many parts; and
// every wall with the region on its inward side and outside on the other, along its whole length.
TEST(RegionOutline, WallsInnerCornersAndParts) {
    const AOutlineCase cases[] = {
        {"one rectangle off the origin", {{-1920, 0, 0, 1080}}, 4, {}, 1},
        {"mirrored monitors count once", {{0, 0, 800, 600}, {0, 0, 800, 600}}, 4, {}, 1},
        {"side by side, same height: one long top and bottom",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}},
         4,
         {},
         1},
        {"side by side at different heights",
         SIDE_BY_SIDE,
         8,
         {{1920, 200, 0}, {1920, 1080, 0}},
         1},
        {"L", L_SHAPE, 6, {{600, 600, 0}}, 1},
        {"T", T_SHAPE, 8, {{960, 1080, 0}, {2040, 1080, 0}}, 1},
        {"touching at a corner only", CORNER_TOUCH, 8, {}, 2},
        {"apart by a pixel", GAP, 8, {}, 2},
        {"a narrow opening", NARROW_OPENING, 8, {{1920, 1050, 0}, {1920, 1080, 0}}, 1},
        {"overlapping", OVERLAP, 8, {{1920, 500, 0}, {1000, 1080, 0}}, 1},
        {"above the origin: the bounding box's corner is (0, 0)",
         {{0, -300, 1920, 780}, {1920, 0, 3840, 1080}},
         8,
         {{1920, 300, 0}, {1920, 1080, 0}},
         1},
        {"four monitors",
         FOUR,
         12,
         {{1920, 300, 0}, {1920, 1080, 0}, {1920, 1380, 0}, {1280, 2404, 0}},
         1},
        {"one inside another", {{0, 0, 1920, 1080}, {100, 100, 500, 500}}, 4, {}, 1},
        {"empty and inverted rectangles are left out",
         {{0, 0, 0, 100}, {10, 10, 5, 20}, {0, 0, 640, 480}},
         4,
         {},
         1},
    };
    for (const AOutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ARegion region(c.rects);
        EXPECT_EQ(region.Walls().size(), c.walls);
        ASSERT_EQ(region.InnerCorners().size(), c.innerCorners.size());
        for (std::size_t i = 0; i < c.innerCorners.size(); ++i) {
            EXPECT_EQ(region.InnerCorners()[i].x, c.innerCorners[i].x) << "corner " << i;
            EXPECT_EQ(region.InnerCorners()[i].y, c.innerCorners[i].y) << "corner " << i;
        }
        EXPECT_EQ(region.PartCount(), c.parts);
        double length = 0.0;
        for (const ARegionWall& wall : region.Walls()) {
            ASSERT_LT(wall.from, wall.to);
            length += wall.to - wall.from;
            // Half a pixel to either side of the wall, at a few places along it.
            for (double share : {0.001, 0.5, 0.999}) {
                const double along = wall.from + (wall.to - wall.from) * share;
                const double in = wall.at + 0.5 * wall.inward;
                const double out = wall.at - 0.5 * wall.inward;
                const bool inside =
                    wall.axis == 0 ? InAnyRect(region, in, along) : InAnyRect(region, along, in);
                const bool outside =
                    wall.axis == 0 ? InAnyRect(region, out, along) : InAnyRect(region, along, out);
                EXPECT_TRUE(inside && !outside)
                    << "wall on " << (wall.axis == 0 ? "x = " : "y = ") << wall.at << " from "
                    << wall.from << " to " << wall.to;
            }
        }
        // The outline is closed: as long as the perimeter of the union's pixels.
        long long perimeter = 0;
        const double w = region.Width();
        const double h = region.Height();
        for (long long y = 0; y < static_cast<long long>(h); ++y) {
            for (long long x = 0; x < static_cast<long long>(w) && w * h <= 1e7; ++x) {
                if (!InAnyRect(region, x + 0.5, y + 0.5)) {
                    continue;
                }
                perimeter +=
                    !InAnyRect(region, x - 0.5, y + 0.5) + !InAnyRect(region, x + 1.5, y + 0.5) +
                    !InAnyRect(region, x + 0.5, y - 0.5) + !InAnyRect(region, x + 0.5, y + 1.5);
            }
        }
        if (w * h <= 1e7) {
            EXPECT_EQ(length, static_cast<double>(perimeter));
        }
    }
}

TEST(RegionOutline, WorldCoordinatesStartAtTheBoundingBox) {
    const ARegion region({{-1920, 100, 0, 1180}, {0, 0, 2560, 1440}});
    EXPECT_EQ(region.OriginX(), -1920.0);
    EXPECT_EQ(region.OriginY(), 0.0);
    EXPECT_EQ(region.Width(), 4480.0);
    EXPECT_EQ(region.Height(), 1440.0);
    ASSERT_EQ(region.Rects().size(), 2u);
    EXPECT_EQ(region.Rects()[0].left, 0.0);
    EXPECT_EQ(region.Rects()[0].top, 100.0);
    EXPECT_EQ(region.Rects()[1].left, 1920.0);
    EXPECT_EQ(region.Rects()[1].right, 4480.0);
    // Far apart in the int range: differences beyond an int stay exact.
    const ARegion wide({{-2147483647 - 1, 0, -2147483000, 100}, {2147483000, 0, 2147483647, 100}});
    EXPECT_EQ(wide.Width(), 4294967295.0);
    EXPECT_EQ(wide.PartCount(), 2);
}

struct AContainsCase {
    const char* name;
    std::vector<AScreenRect> rects;
    AVector centre; // world coordinates
    double radius;
    bool inside;
};

TEST(RegionContains, TheWholeBallInsideTheUnion) {
    const AContainsCase cases[] = {
        {"in the middle of the first", SIDE_BY_SIDE, {500, 500, 0}, 30, true},
        {"touching a wall", SIDE_BY_SIDE, {30, 500, 0}, 30, true},
        {"a hair through a wall", SIDE_BY_SIDE, {29.999, 500, 0}, 30, false},
        {"across the shared edge", SIDE_BY_SIDE, {1920, 600, 0}, 30, true},
        {"over the wall beside the shared edge", SIDE_BY_SIDE, {1900, 100, 0}, 30, false},
        {"centre outside, by the inner corner", SIDE_BY_SIDE, {1940, 180, 0}, 10, false},
        {"touching an inner corner", SIDE_BY_SIDE, {1920 - 18, 200 + 24, 0}, 30, true},
        {"into an inner corner", SIDE_BY_SIDE, {1920 - 17, 200 + 24, 0}, 30, false},
        {"centre in the bounding box, outside both", SIDE_BY_SIDE, {3000, 100, 0}, 30, false},
        {"over the point where two touch", CORNER_TOUCH, {1000, 1000, 0}, 10, false},
        {"in the gap", GAP, {1000.5, 500, 0}, 0.25, false},
        {"over the gap", GAP, {990, 500, 0}, 20, false},
        {"through a narrow opening", NARROW_OPENING, {1920, 1065, 0}, 20, false},
        {"a small ball in the opening", NARROW_OPENING, {1920, 1065, 0}, 15, true},
    };
    for (const AContainsCase& c : cases) {
        const ARegion region(c.rects);
        EXPECT_EQ(region.Contains(Ball(c.centre, {0, 0, 0}, c.radius)), c.inside) << c.name;
    }
    const ARegion region(SIDE_BY_SIDE);
    EXPECT_TRUE(region.Contains(Ball({29.999, 500, 0}, {0, 0, 0}, 30), 0.002)) << "with slack";
}

// Distance from the point to the outline, from the walls as closed pieces of line: the reference
// for the contact times, which the world finds from lines and corners separately.
double DistanceToOutline(const ARegion& region, double x, double y) {
    double best = INFINITY;
    for (const ARegionWall& wall : region.Walls()) {
        const double across = wall.axis == 0 ? x - wall.at : y - wall.at;
        const double along = wall.axis == 0 ? y : x;
        const double beyond = along < wall.from ? wall.from - along
                              : along > wall.to ? along - wall.to
                                                : 0.0;
        best = std::min(best, std::sqrt(across * across + beyond * beyond));
    }
    return best;
}

// First time the ball's surface reaches the outline, marching in steps of 1e-3 and then of 1e-9
// through the step where it does; INFINITY when it does not before `limit`.
double BruteForceContactTime(const ARegion& region, const ABall& b, double limit) {
    const auto touches = [&](double t) {
        return DistanceToOutline(region, b.position.x + b.velocity.x * t,
                                 b.position.y + b.velocity.y * t) <= b.radius;
    };
    for (double t = 0.0; t < limit; t += 1e-3) {
        if (touches(t + 1e-3)) {
            for (long k = 1; k <= 1000000; ++k) {
                if (touches(t + k * 1e-9)) {
                    return t + k * 1e-9;
                }
            }
        }
    }
    return INFINITY;
}

struct AContactCase {
    const char* name;
    AVector position;
    AVector aim; // the point the centre heads for
    double speed;
    double radius;
    bool corner; // met at the inner corner, else at a straight wall
};

// Balls sent at the L's inner corner (600, 600), at it head on and off its centre line, and at the
// walls just beside it. The world's contact time agrees with a march at 1e-9 steps; at the corner
// the ball is reflected about the line from the corner to its centre, at a wall the component
// across it reverses; the speed stays.
TEST(RegionCorner, ContactAtTheExactTimeAndReflection) {
    const AContactCase cases[] = {
        {"head on along the diagonal", {400, 400, 0}, {600, 600, 0}, 5, 20, true},
        {"off centre", {300, 300, 0}, {592, 608, 0}, 5, 20, true},
        {"off centre the other way", {200, 450, 0}, {610, 596, 0}, 9, 30, true},
        {"from the left, 10 above the corner", {300, 590, 0}, {600, 590, 0}, 6, 25, true},
        {"from above, 10 left of the corner", {590, 300, 0}, {590, 600, 0}, 4, 20, true},
        {"steeply, passing the wall's end", {575, 200, 0}, {605, 900, 0}, 7, 20, true},
        {"from the left, 5 above the wall's end", {300, 595, 0}, {600, 595, 0}, 6, 10, true},
        {"from the left, 10 below the wall's end", {300, 610, 0}, {600, 610, 0}, 6, 10, false},
        {"at the wall right of the corner", {700, 300, 0}, {644, 580, 0}, 5, 20, false},
        {"at the wall below the corner", {300, 700, 0}, {580, 644, 0}, 5, 20, false},
    };
    const ARegion region({{0, 0, 1000, 600}, {0, 600, 600, 1000}, {600, 0, 1000, 600}});
    ASSERT_EQ(region.InnerCorners().size(), 1u);
    for (const AContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        ABallEnvironment world;
        world.SetRegion(region);
        const double dx = c.aim.x - c.position.x;
        const double dy = c.aim.y - c.position.y;
        const double length = std::hypot(dx, dy);
        const ABall start =
            Ball(c.position, {c.speed * dx / length, c.speed * dy / length, 0}, c.radius);
        world.AddBall(start);
        world.ComputeAllWallTimes();
        const double predicted = world.balls[0].nextWallTime;
        const double reference = BruteForceContactTime(region, start, 500.0);
        ASSERT_LT(reference, 500.0);
        EXPECT_NEAR(predicted, reference, 2e-9);
        EXPECT_EQ(world.balls[0].wallTimes[2] == predicted, c.corner) << "met at the corner";

        // Through the contact and a little beyond.
        world.Step(predicted + 1.0);
        const ABall& b = world.balls[0];
        const double x = start.position.x + start.velocity.x * predicted;
        const double y = start.position.y + start.velocity.y * predicted;
        double vx = start.velocity.x;
        double vy = start.velocity.y;
        if (c.corner) {
            const double nx = (x - 600) / c.radius;
            const double ny = (y - 600) / c.radius;
            const double dot = vx * nx + vy * ny;
            vx -= 2 * dot * nx;
            vy -= 2 * dot * ny;
            EXPECT_EQ(world.counters.cornerBounces, 1u);
        } else {
            // The walls beside the corner: y = 600 to the right of it, x = 600 below it.
            (x > 600 ? vy : vx) *= -1.0;
            EXPECT_GE(world.counters.wallBounces, 1u);
        }
        EXPECT_NEAR(b.velocity.x, vx, 1e-7);
        EXPECT_NEAR(b.velocity.y, vy, 1e-7);
        EXPECT_NEAR(std::hypot(b.velocity.x, b.velocity.y), c.speed, 1e-13 * c.speed);
        EXPECT_NEAR(b.position.x, x + vx * 1.0, 1e-6);
        EXPECT_NEAR(b.position.y, y + vy * 1.0, 1e-6);
    }
}

struct APassageCase {
    const char* name;
    std::vector<AScreenRect> rects;
    AVector position;
    AVector velocity;
    double radius;
    double time;
    int endRect;               // the rectangle holding the centre at the end
    std::uint64_t wallBounces; // components reversed at straight walls
    std::uint64_t cornerBounces;
};

// A ball aimed at the edge two monitors share passes to the other; one aimed at the wall beside
// it, at the point where two monitors touch, or at an opening narrower than itself bounces back.
TEST(RegionPassage, ThroughTheSharedEdgeOrBackFromTheWallBesideIt) {
    const APassageCase cases[] = {
        {"side by side: through the shared edge",
         SIDE_BY_SIDE,
         {1700, 600, 0},
         {10, 0, 0},
         30,
         40,
         1,
         0,
         0},
        {"side by side: the wall above the shared edge",
         SIDE_BY_SIDE,
         {1700, 100, 0},
         {10, 0, 0},
         30,
         40,
         0,
         1,
         0},
        {"side by side: the inner corner",
         SIDE_BY_SIDE,
         {1700, 210, 0},
         {10, 0, 0},
         30,
         40,
         0,
         0,
         1},
        {"side by side: back from the second",
         SIDE_BY_SIDE,
         {2100, 1000, 0},
         {-10, 0, 0},
         30,
         40,
         0,
         0,
         0},
        {"L: down into the foot", L_SHAPE, {300, 300, 0}, {0, 10, 0}, 30, 50, 1, 0, 0},
        {"L: down beside the foot", L_SHAPE, {800, 300, 0}, {0, 10, 0}, 30, 50, 0, 1, 0},
        {"T: down into the stem", T_SHAPE, {1500, 500, 0}, {0, 10, 0}, 30, 100, 1, 0, 0},
        {"T: down beside the stem", T_SHAPE, {500, 500, 0}, {0, 10, 0}, 30, 100, 0, 1, 0},
        {"touching at a corner: aimed at the point",
         CORNER_TOUCH,
         {800, 800, 0},
         {10, 10, 0},
         30,
         40,
         0,
         2,
         0},
        {"apart by a pixel", GAP, {900, 500, 0}, {10, 0, 0}, 30, 20, 0, 1, 0},
        // Turned down by the corner, then straight back up by the wall just below it.
        {"an opening narrower than the ball",
         NARROW_OPENING,
         {1700, 1058, 0},
         {10, 0, 0},
         20.5,
         40,
         0,
         1,
         1},
        {"an opening wider than the ball",
         NARROW_OPENING,
         {1700, 1065, 0},
         {10, 0, 0},
         14,
         40,
         1,
         0,
         0},
    };
    for (const APassageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ARegion region(c.rects);
        ABallEnvironment world;
        world.SetRegion(region);
        world.AddBall(Ball(c.position, c.velocity, c.radius));
        world.ComputeAllWallTimes();
        const double speed = std::hypot(c.velocity.x, c.velocity.y);
        for (double t = 0; t < c.time; t += 0.72) {
            world.Step(0.72);
            ASSERT_TRUE(region.Contains(world.balls[0], 1e-9 * c.radius)) << "at " << t;
        }
        const ABall& b = world.balls[0];
        EXPECT_EQ(RectOf(region, b.position.x, b.position.y), c.endRect);
        EXPECT_EQ(world.counters.wallBounces, c.wallBounces);
        EXPECT_EQ(world.counters.cornerBounces, c.cornerBounces);
        EXPECT_NEAR(std::hypot(b.velocity.x, b.velocity.y), speed, 1e-13 * speed);
    }
}

// Every ball a random velocity of up to twice the opening shot's speed, so that the whole scene
// moves from the start.
void ShakeEveryBall(ABallEnvironment& world, std::uint32_t seed, int height) {
    std::mt19937 rng(seed);
    for (ABall& b : world.balls) {
        const double speed = 2.0 * OpeningShotSpeed(height) * UnitRandom(rng);
        const double angle = 6.283185307179586 * UnitRandom(rng);
        b.velocity.x = speed * PortableCos(angle);
        b.velocity.y = speed * PortableSin(angle);
    }
    world.ComputeAllWallTimes();
}

struct ALongRunCase {
    const char* name;
    std::vector<AScreenRect> rects;
    int cornersReached;  // some ball meets an inner corner in the run: 1 yes, 0 no, -1 either
    bool keepsToItsRect; // no ball gets from one rectangle to another
};

// Scenes of 50 balls over many shapes, every ball moving: after every step no ball is outside the
// region, no pair overlaps, the energy is the start's to rounding and the world does not stop; no
// ball leaves its part, and where the shared edge is narrower than every ball none leaves its
// monitor.
TEST(RegionLongRun, BallsStayInsideApartAndKeepTheEnergy) {
    const ALongRunCase cases[] = {
        {"side by side at different heights", SIDE_BY_SIDE, 1, false},
        {"L", {{0, 0, 1920, 1080}, {0, 1080, 1080, 3000}}, 1, false},
        {"T", T_SHAPE, 1, false},
        {"touching at a corner only", {{0, 0, 1920, 1080}, {1920, 1080, 3840, 2160}}, 0, true},
        {"apart", {{0, 0, 1920, 1080}, {2000, 0, 3920, 1080}}, 0, true},
        // Only a ball of radius 20.5 to 25 reaches the corners there, and only from a band of a
        // few pixels.
        {"an opening of 30 pixels", NARROW_OPENING, -1, true},
        // No ball of the scene (radius 20.5 and up) can reach the corners.
        {"an opening of 20 pixels", NARROWER_OPENING, 0, true},
        {"overlapping", OVERLAP, 1, false},
        {"four monitors", FOUR, 1, false},
        {"a small one beside a large one",
         {{0, 0, 3840, 2160}, {3840, 1500, 4640, 2100}},
         1,
         false},
    };
    std::uint32_t seed = 1;
    for (const ALongRunCase& c : cases) {
        for (int repeat = 0; repeat < 2; ++repeat, ++seed) {
            const std::string name = std::string(c.name) + ", seed " + std::to_string(seed);
            SCOPED_TRACE(name);
            const ARegion region(c.rects);
            ABallEnvironment world;
            // Each ball's sprite handle is its number, which follows it through the reordering.
            int made = 0;
            BuildRegionScene(
                world, region, c.rects[0], 50, seed,
                [&made](int, double) { return reinterpret_cast<ASpriteHandle>(++made * 8); },
                [](ASpriteHandle) {});
            ASSERT_GT(world.balls.size(), 10u);
            ShakeEveryBall(world, seed, c.rects[0].Height());
            std::vector<int> startRect(made + 1, -1);
            std::vector<int> startPart(made + 1, -1);
            for (const ABall& b : world.balls) {
                const auto id = reinterpret_cast<std::uintptr_t>(b.sprite) / 8;
                startRect[id] = RectOf(region, b.position.x, b.position.y);
                startPart[id] = region.PartOf(b.position.x, b.position.y);
            }
            AWorldWatch watch(world);
            for (int s = 0; s < 2000; ++s) {
                world.Step(StepLength(1 + static_cast<int>(seed % 20)));
                const std::string failure = watch.Check();
                ASSERT_EQ(failure, "");
                for (const ABall& b : world.balls) {
                    const auto id = reinterpret_cast<std::uintptr_t>(b.sprite) / 8;
                    ASSERT_EQ(region.PartOf(b.position.x, b.position.y), startPart[id])
                        << "ball " << id << " at step " << s;
                    if (c.keepsToItsRect) {
                        ASSERT_EQ(RectOf(region, b.position.x, b.position.y), startRect[id])
                            << "ball " << id << " at step " << s;
                    }
                }
            }
            EXPECT_GT(world.counters.resolves, 1000u);
            if (c.cornersReached >= 0) {
                EXPECT_EQ(world.counters.cornerBounces > 0, c.cornersReached == 1);
            }
        }
    }
}

struct AOneRectangleCase {
    const char* name;
    std::vector<AScreenRect> rects;
    ARandomSceneParams params;
};

// A region of one rectangle, wherever it lies on the screen and however often it is given, moves
// exactly as today's box: the same doubles after many events. It also replaces an earlier region.
TEST(RegionOfOneRectangle, MovesAsTheBoxBitForBit) {
    const AOneRectangleCase cases[] = {
        {"full HD at the origin", {{0, 0, 1920, 1080}}, {1920, 1080, 21, 20240601}},
        {"left of the primary", {{-1920, 0, 0, 1080}}, {1920, 1080, 50, 7}},
        {"mirrored three times",
         {{10, -20, 650, 460}, {10, -20, 650, 460}, {10, -20, 650, 460}},
         {640, 480, 30, 99}},
    };
    for (const AOneRectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ABallEnvironment box;
        ASSERT_GT(BuildRandomScene(box, c.params), 0);
        ABallEnvironment world;
        world.SetRegion(ARegion(SIDE_BY_SIDE)); // replaced by the next
        world.SetRegion(ARegion(c.rects));
        EXPECT_EQ(world.Region(), nullptr);
        EXPECT_EQ(world.boxMax.x, box.boxMax.x);
        EXPECT_EQ(world.boxMax.y, box.boxMax.y);
        for (const ABall& b : box.balls) {
            world.AddBall(b);
        }
        world.ComputeAllWallTimes();
        const double dt = StepLength(7);
        while (box.counters.resolves + box.counters.wallBounces < 60000) {
            box.Step(dt);
            world.Step(dt);
        }
        EXPECT_EQ(StateHash(world), StateHash(box));
        EXPECT_EQ(world.counters.iterations, box.counters.iterations);
        EXPECT_EQ(world.counters.wallBounces, box.counters.wallBounces);
        EXPECT_EQ(world.counters.resolves, box.counters.resolves);
    }
}

} // namespace
