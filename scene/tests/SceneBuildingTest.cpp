// Building a scene through the front end's sprite factory: the order of the draws, which sprite
// each ball carries, which sprites go back, the opening shot, and the world time of an Update; and
// one scene over a region of several monitors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <cstdlib>
#include <ctime>
#include <set>
#include <vector>

#ifdef _WIN32
#include <process.h>
// On Windows the POSIX name is mapped to _getpid, so ProcessSceneSeed's test below can call getpid
// on either platform.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "scene/SceneBuilding.h"
#include "scene/SceneLayout.h"
#include "world/Region.h"

namespace {

// The table's pairs all lie on one line, 0.3 + 0.06 · speed: speed 7 gives 0.3 + 0.42 = 0.72,
// speed 20 gives 1.5. The 1e-15 margin allows only the last bits of a double to differ.
TEST(StepLength, PerSpeed) {
    const std::pair<int, double> table[] = {{1, 0.36}, {5, 0.6}, {7, 0.72}, {10, 0.9}, {20, 1.5}};
    for (auto [speed, dt] : table) {
        EXPECT_NEAR(StepLength(speed), dt, 1e-15) << speed;
    }
}

// Processes started in the same second (one per monitor, by a screen saver daemon) differ by
// their ids alone: their seeds must not be equal, nor one another's seeds of the next monitors.
TEST(SceneSeed, DiffersBetweenProcessesOfTheSameSecond) {
    // 64 process ids times 16 monitors give 1024 seeds for each time value, and every one must be
    // new to the set.
    constexpr unsigned MONITORS = 16;
    // 0 and 0xFFFFFFFF are included so that unsigned wrap-around at either end of the range is
    // exercised.
    for (unsigned seconds : {0u, 1u, 1700000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seconds);
        std::set<unsigned> seeds;
        for (unsigned pid = 1000; pid < 1064; ++pid) {
            for (unsigned monitor = 0; monitor < MONITORS; ++monitor) {
                // set::insert reports false in .second when the seed is already there, so any
                // repeat among the 1024 fails here and names its process and monitor.
                EXPECT_TRUE(seeds.insert(SceneSeed(seconds, pid, monitor)).second)
                    << "process " << pid << ", monitor " << monitor;
            }
        }
    }
}

TEST(SceneSeed, GivesTheMonitorsOfOneProcessTheirOffsetsAndFollowsTheTime) {
    for (unsigned pid : {1u, 4242u, 4194304u}) {
        SCOPED_TRACE(pid);
        // The seed of monitor 0 is the base: monitor offset k must give exactly base + k, in
        // unsigned arithmetic.
        const unsigned first = SceneSeed(1700000000u, pid, 0);
        for (unsigned offset : {1u, 2u, 5u}) {
            EXPECT_EQ(SceneSeed(1700000000u, pid, offset), first + offset);
        }
        // One second later the base must change, so two runs a second apart start different
        // scenes.
        EXPECT_NE(SceneSeed(1700000001u, pid, 0), first) << "the next second";
    }
}

TEST(ProcessSceneSeed, IsTheSeedOfTheTimeNowAndThisProcess) {
    for (unsigned offset : {0u, 1u, 5u}) {
        // The clock is read before and after the call, so a second that ticks over in between
        // still leaves one of the two expected seeds to match.
        const auto before = static_cast<unsigned>(std::time(nullptr));
        const unsigned seed = ProcessSceneSeed(offset);
        const auto after = static_cast<unsigned>(std::time(nullptr));
        const auto pid = static_cast<unsigned>(getpid());
        EXPECT_TRUE(seed == SceneSeed(before, pid, offset) || seed == SceneSeed(after, pid, offset))
            << offset;
    }
}

// The Windows saver's scenes: the time in whole seconds, plus the monitor's offset.
TEST(SceneSeedFromTime, IsTheTimeInSecondsPlusTheOffset) {
    // The seed must lie between the two clock readings, each shifted by the offset; for offset 5
    // and a clock of 1000 seconds throughout, it must be exactly 1005.
    for (unsigned offset : {0u, 1u, 5u}) {
        const auto before = static_cast<unsigned>(std::time(nullptr));
        const unsigned seed = SceneSeedFromTime(offset);
        const auto after = static_cast<unsigned>(std::time(nullptr));
        EXPECT_GE(seed, before + offset);
        EXPECT_LE(seed, after + offset);
    }
}

// A sprite factory that hands out numbered handles and notes what it was asked for.
struct ASpriteLedger {
    // One record per sprite request, in the order the factory was called.
    struct Made {
        int sizeClass;
        double diameter;
    };
    std::vector<Made> made;
    std::vector<ASpriteHandle> released;
    // The factory still records a refused request, so made counts every ask, not only the sprites
    // handed out.
    bool refuse = false; // every sprite fails, as when no bitmap can be made

    // Handle i is (i + 1) · 16, so index 0 gives 16 and index 2 gives 48: never null, and distinct
    // for each index.
    static ASpriteHandle HandleOf(std::size_t index) {
        return reinterpret_cast<ASpriteHandle>(static_cast<std::uintptr_t>(index + 1) * 16);
    }
    ASpriteFactory Factory() {
        return [this](int sizeClass, double diameter) -> ASpriteHandle {
            made.push_back({sizeClass, diameter});
            // made.size() - 1 is the index of the record just pushed, so the i-th request gets
            // HandleOf(i) and tests can map a handle back to its request.
            return refuse ? nullptr : HandleOf(made.size() - 1);
        };
    }
    ASpriteRelease Release() {
        // Releases are only recorded, so a test can check which handles came back and how often.
        return [this](ASpriteHandle sprite) { released.push_back(sprite); };
    }
};

// Draws from the same std::rand stream that std::srand seeds below, passed where the layout and
// shot functions take a source of random numbers.
int Rand() {
    return std::rand();
}

struct ABuildCase {
    const char* what;
    int width;
    int height;
    int count;
};

TEST(BuildBallScene, FollowsTheLayoutAndTheShotOfTheSameSeed) {
    // The preview case asks for more balls than fit in 152 x 112, so some are left out and their
    // sprites must go back.
    const ABuildCase cases[] = {
        {"full HD, 50 balls", 1920, 1080, 50},
        {"test window, 21 balls", 640, 480, 21},
        {"one ball", 640, 480, 1},
        {"preview, too small for all", 152, 112, 50},
        {"portrait", 1080, 1920, 50},
    };
    for (const ABuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr unsigned SEED = 12345;
        ABallEnvironment world;
        SetSceneBox(world, c.width, c.height);
        ASpriteLedger ledger;
        BuildBallScene(world, c.width, c.height, c.count, SEED, ledger.Factory(), ledger.Release());

        // The same draws without sprites give the same balls in the same places.
        std::srand(SEED);
        std::vector<ABall> expected = LayOutBalls(c.width, c.height, c.count, Rand);
        std::srand(SEED);
        GiveOpeningShot(expected, c.height, Rand);
        ASSERT_EQ(world.balls.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(world.balls[i].position.x, expected[i].position.x) << "ball " << i;
            EXPECT_EQ(world.balls[i].position.y, expected[i].position.y) << "ball " << i;
            EXPECT_EQ(world.balls[i].velocity.x, expected[i].velocity.x) << "ball " << i;
            EXPECT_EQ(world.balls[i].velocity.y, expected[i].velocity.y) << "ball " << i;
            EXPECT_EQ(world.balls[i].diameter, expected[i].diameter) << "ball " << i;
        }
        // An empty scene has no front ball to check.
        if (!world.balls.empty()) { // only the shot ball moves, so only it has a wall ahead
            EXPECT_LT(world.balls.front().nextWallTime, NO_COLLISION) << "wall times computed";
        }

        // One sprite asked for each ball in order, of its class and diameter; a ball keeps its
        // own, and the sprites of the balls left out go back.
        ASSERT_EQ(ledger.made.size(), static_cast<std::size_t>(c.count));
        std::set<ASpriteHandle> kept;
        for (const ABall& ball : world.balls) {
            kept.insert(ball.sprite);
        }
        // A set drops repeats, so a set as large as the ball list proves no two balls share a
        // sprite.
        EXPECT_EQ(kept.size(), world.balls.size()) << "every ball its own sprite";
        for (std::size_t i = 0; i < ledger.made.size(); ++i) {
            EXPECT_EQ(ledger.made[i].sizeClass, SizeClassOf(static_cast<int>(i), c.count).number);
            const ASpriteHandle handle = ASpriteLedger::HandleOf(i);
            const bool released = std::find(ledger.released.begin(), ledger.released.end(),
                                            handle) != ledger.released.end();
            // Comparing the two booleans with EXPECT_NE demands exactly one of them: each sprite
            // is either kept by a ball or released, never both and never neither.
            EXPECT_NE(kept.count(handle) == 1, released) << "sprite " << i;
        }
        // Together with the check above, each request is accounted for exactly once.
        EXPECT_EQ(ledger.released.size() + world.balls.size(), ledger.made.size());
    }
}

TEST(BuildBallScene, BallsWithoutASpriteAreKeptAndNothingIsReleased) {
    ABallEnvironment world;
    SetSceneBox(world, 1080, 1920);
    ASpriteLedger ledger;
    // With every request refused, each ball gets a null sprite, which must not stop it from being
    // placed.
    ledger.refuse = true;
    BuildBallScene(world, 1080, 1920, 50, 7, ledger.Factory(), ledger.Release());
    EXPECT_FALSE(world.balls.empty());
    // The portrait box is too narrow for all 50, so fewer balls remain; their null sprites must
    // not be handed to Release.
    EXPECT_LT(world.balls.size(), 50u) << "a portrait screen has no room for the largest reds";
    EXPECT_TRUE(ledger.released.empty()) << "a null sprite is never released";
    for (const ABall& ball : world.balls) {
        EXPECT_EQ(ball.sprite, nullptr);
    }
}

struct ARegionSceneCase {
    const char* what;
    std::vector<AScreenRect> rects;
    AScreenRect primary;
    int count;
};

// A region of one rectangle, wherever it lies and however often it is given, is today's scene of
// its size: the same balls, shot, sprites and released sprites as BuildBallScene's.
TEST(BuildRegionScene, OfOneRectangleIsTheOneMonitorScene) {
    const ARegionSceneCase cases[] = {
        {"at the origin", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, 50},
        {"left of the origin", {{-1280, -200, 0, 824}}, {-1280, -200, 0, 824}, 21},
        {"mirrored", {{0, 0, 1080, 1920}, {0, 0, 1080, 1920}}, {0, 0, 1080, 1920}, 50},
        {"a primary that is not in the region", {{0, 0, 152, 112}}, {0, 0, 1, 1}, 50},
    };
    for (const ARegionSceneCase& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr unsigned SEED = 777;
        const ARegion region(c.rects);
        ABallEnvironment world;
        ASpriteLedger ledger;
        BuildRegionScene(world, region, c.primary, c.count, SEED, ledger.Factory(),
                         ledger.Release());
        // The reference scene is built at the size of the region's one rectangle, whatever its
        // position.
        const int width = c.rects[0].Width();
        const int height = c.rects[0].Height();
        ABallEnvironment today;
        SetSceneBox(today, width, height);
        ASpriteLedger todayLedger;
        BuildBallScene(today, width, height, c.count, SEED, todayLedger.Factory(),
                       todayLedger.Release());
        // A null Region() marks a world that is not spread over several monitors.
        EXPECT_EQ(world.Region(), nullptr);
        EXPECT_EQ(world.boxMax.x, today.boxMax.x);
        EXPECT_EQ(world.boxMax.y, today.boxMax.y);
        ASSERT_EQ(world.balls.size(), today.balls.size());
        for (std::size_t i = 0; i < world.balls.size(); ++i) {
            const ABall& a = world.balls[i];
            const ABall& b = today.balls[i];
            EXPECT_EQ(a.position.x, b.position.x) << "ball " << i;
            EXPECT_EQ(a.position.y, b.position.y) << "ball " << i;
            EXPECT_EQ(a.velocity.x, b.velocity.x) << "ball " << i;
            EXPECT_EQ(a.velocity.y, b.velocity.y) << "ball " << i;
            EXPECT_EQ(a.radius, b.radius) << "ball " << i;
            EXPECT_EQ(a.nextWallTime, b.nextWallTime) << "ball " << i;
            // Both ledgers hand out HandleOf(i) for the i-th request, so equal handles mean each
            // ball got the sprite of the same request.
            EXPECT_EQ(a.sprite, b.sprite) << "ball " << i;
        }
        EXPECT_EQ(ledger.released, todayLedger.released);
    }
}

// Scenes over several monitors: every ball inside one monitor and so inside the region, no two
// overlapping (monitors that overlap included), every ball sized from the primary's height, and
// every monitor with balls of its own and one of them moving at the primary's opening speed.
TEST(BuildRegionScene, GivesEveryMonitorBallsAndAShotSizedFromThePrimary) {
    const ARegionSceneCase cases[] = {
        {"side by side at different heights",
         {{0, 0, 1920, 1080}, {1920, 200, 3840, 1280}},
         {0, 0, 1920, 1080},
         50},
        {"the primary second, larger",
         {{-1280, 0, 0, 1024}, {0, 0, 2560, 1440}},
         {0, 0, 2560, 1440},
         50},
        {"the primary second, smaller",
         {{0, 0, 3840, 2160}, {3840, 0, 5120, 1024}},
         {3840, 0, 5120, 1024},
         50},
        {"four monitors, few balls",
         {{0, 0, 1920, 1080},
          {1920, -300, 3840, 780},
          {0, 1080, 1280, 2104},
          {1280, 1080, 3200, 2160}},
         {0, 0, 1920, 1080},
         4},
        {"overlapping", {{0, 0, 1920, 1080}, {1000, 500, 2920, 1580}}, {0, 0, 1920, 1080}, 50},
        // The second spiral starts among the first one's balls.
        {"overlapping nearly whole",
         {{0, 0, 1920, 1080}, {200, 100, 2120, 1180}},
         {0, 0, 1920, 1080},
         50},
        {"apart, mirrored once",
         {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {2000, 0, 3920, 1080}},
         {0, 0, 1920, 1080},
         21},
        {"touching at a corner only",
         {{0, 0, 1280, 1024}, {1280, 1024, 2560, 2048}},
         {1280, 1024, 2560, 2048},
         50},
    };
    for (const ARegionSceneCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ARegion region(c.rects);
        ABallEnvironment world;
        ASpriteLedger ledger;
        BuildRegionScene(world, region, c.primary, c.count, 4242, ledger.Factory(),
                         ledger.Release());
        ASSERT_NE(world.Region(), nullptr);
        // The box spans the region's full width and height.
        EXPECT_EQ(world.boxMax.x, region.Width());
        EXPECT_EQ(world.boxMax.y, region.Height());
        ASSERT_EQ(ledger.made.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(ledger.released.size() + world.balls.size(), ledger.made.size());

        // Ball sizes and the opening speed are checked against the primary's height, not the
        // height of the monitor a ball lies on.
        const int height = c.primary.Height();
        std::map<ASpriteHandle, int> classOf;
        for (std::size_t i = 0; i < ledger.made.size(); ++i) {
            classOf[ASpriteLedger::HandleOf(i)] = ledger.made[i].sizeClass;
        }
        // Per-monitor counts of balls and of moving balls, indexed like region.Rects().
        std::vector<int> ballsOn(region.Rects().size(), 0);
        std::vector<int> movingOn(region.Rects().size(), 0);
        for (std::size_t i = 0; i < world.balls.size(); ++i) {
            const ABall& b = world.balls[i];
            EXPECT_TRUE(region.Contains(b)) << "ball " << i;
            int on = -1;
            // The first monitor that holds the ball strictly inside all four edges wins; the loop
            // stops once one is found.
            for (std::size_t m = 0; m < region.Rects().size() && on < 0; ++m) {
                const ARegionRect& r = region.Rects()[m];
                if (b.position.x - b.radius > r.left && b.position.x + b.radius < r.right &&
                    b.position.y - b.radius > r.top && b.position.y + b.radius < r.bottom) {
                    on = static_cast<int>(m);
                }
            }
            ASSERT_GE(on, 0) << "ball " << i << " lies wholly in no monitor";
            ++ballsOn[on];
            const int number = classOf[b.sprite];
            const ASizeClass* sizeClass = nullptr;
            // Looks through the size classes of a 200-ball scene for one carrying this number, to
            // get its fixed and random fractions.
            for (int k = 0; k < 200 && sizeClass == nullptr; ++k) {
                if (SizeClassOf(k, 200).number == number) {
                    sizeClass = &SizeClassOf(k, 200);
                }
            }
            ASSERT_NE(sizeClass, nullptr);
            // With height h, the radius must lie between h · fixedFraction and (h - 1) ·
            // randomFraction + h · fixedFraction.
            EXPECT_GE(b.radius, height * sizeClass->fixedFraction) << "ball " << i;
            EXPECT_LE(b.radius,
                      (height - 1) * sizeClass->randomFraction + height * sizeClass->fixedFraction)
                << "ball " << i;
            if (b.velocity.x != 0.0 || b.velocity.y != 0.0) {
                ++movingOn[on];
                // Every moving ball travels at the opening speed for the primary's height, within
                // a relative error of 1e-12.
                EXPECT_NEAR(std::hypot(b.velocity.x, b.velocity.y), OpeningShotSpeed(height),
                            1e-12 * OpeningShotSpeed(height));
                EXPECT_LT(b.nextWallTime, NO_COLLISION) << "wall times computed";
            }
            for (std::size_t j = 0; j < i; ++j) {
                const ABall& o = world.balls[j];
                // Strictly more than the sum of the radii: touching counts as overlap.
                EXPECT_GT(std::hypot(o.position.x - b.position.x, o.position.y - b.position.y),
                          o.radius + b.radius)
                    << "balls " << j << " and " << i;
            }
        }
        // Overlapping monitors share balls: a ball shot on one may lie on the other too.
        bool overlapping = false;
        for (const AScreenRect& a : region.ScreenRects()) {
            for (const AScreenRect& b : region.ScreenRects()) {
                // a == b skips comparing a rectangle with itself, so only two different rectangles
                // that share area count as overlap.
                overlapping = overlapping || (!(a == b) && !Intersection(a, b).IsEmpty());
            }
        }
        const int monitors = static_cast<int>(region.Rects().size());
        int moving = 0;
        for (int m = 0; m < monitors; ++m) {
            // Without overlap, each monitor must hold at least one ball and exactly one moving
            // ball.
            if (!overlapping) {
                EXPECT_GT(ballsOn[m], 0) << "monitor " << m;
                EXPECT_EQ(movingOn[m], 1) << "monitor " << m;
            }
            moving += movingOn[m];
        }
        // With overlap, only the total of moving balls is bounded: at least one and at most one
        // per monitor.
        if (overlapping) { // a monitor's balls may all have been left out, or lie on another too
            EXPECT_GE(moving, 1);
            EXPECT_LE(moving, monitors);
        }
    }
}

TEST(BuildRegionScene, TheSameSeedGivesTheSameScene) {
    const ARegion region({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
    ABallEnvironment first;
    ABallEnvironment second;
    // Null sprites keep the comparison to positions, velocities and radii.
    const auto none = [](int, double) -> ASpriteHandle { return nullptr; };
    const auto release = [](ASpriteHandle) {};
    BuildRegionScene(first, region, {0, 0, 1920, 1080}, 50, 99, none, release);
    BuildRegionScene(second, region, {0, 0, 1920, 1080}, 50, 99, none, release);
    ABallEnvironment other;
    BuildRegionScene(other, region, {0, 0, 1920, 1080}, 50, 100, none, release);
    ASSERT_EQ(first.balls.size(), second.balls.size());
    bool differs = false;
    for (std::size_t i = 0; i < first.balls.size(); ++i) {
        EXPECT_EQ(first.balls[i].position.x, second.balls[i].position.x);
        EXPECT_EQ(first.balls[i].velocity.y, second.balls[i].velocity.y);
        // A shorter scene under the other seed also counts as different.
        differs =
            differs || i >= other.balls.size() || first.balls[i].radius != other.balls[i].radius;
    }
    EXPECT_TRUE(differs) << "another seed, another scene";
}

struct ASharesCase {
    const char* what;
    std::vector<AScreenRect> rects;
    std::size_t primary;
    int count;
    std::vector<int> shares;
};

TEST(RegionBallShares, InProportionToTheAreasAndAtLeastOneEach) {
    const ASharesCase cases[] = {
        {"two equal", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, 0, 50, {25, 25}},
        // 30.6 and 19.4: the larger remainder takes the last ball.
        {"full HD and SXGA", {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}, 0, 50, {31, 19}},
        // 1.33 each: the one ball left goes to the primary on the tie.
        {"three equal, primary last",
         {{0, 0, 100, 100}, {100, 0, 200, 100}, {200, 0, 300, 100}},
         2,
         4,
         {1, 1, 2}},
        // The small one's 0.06 would be nothing: it takes one from the largest.
        {"a tiny one", {{0, 0, 3840, 2160}, {3840, 0, 4240, 240}}, 0, 21, {20, 1}},
        {"fewer balls than monitors",
         {{0, 0, 1000, 1000}, {1000, 0, 2000, 1000}, {2000, 0, 3000, 1000}},
         1,
         2,
         {1, 1, 0}},
        {"no balls", {{0, 0, 100, 100}, {100, 0, 200, 100}}, 0, 0, {0, 0}},
        {"mirrored count once",
         {{0, 0, 100, 100}, {0, 0, 100, 100}, {100, 0, 200, 100}},
         0,
         3,
         {2, 1}},
    };
    for (const ASharesCase& c : cases) {
        // One share per distinct rectangle: in the mirrored case three rectangles give two shares,
        // 2 and 1.
        EXPECT_EQ(RegionBallShares(ARegion(c.rects), c.primary, c.count), c.shares) << c.what;
    }
}

} // namespace

// The monitors change under a spanning scene: what stays on screen stays exactly, what the new
// region lacks is placed again inside it, and nothing overlaps.
struct AReformCase {
    const char* what;
    std::vector<AScreenRect> before;
    std::vector<AScreenRect> after;
    bool someMove; // balls must have been placed again (a monitor went or shrank)
};

TEST(ReformRegionScene, KeepsWhatStaysOnScreenAndPlacesTheRestInside) {
    const AReformCase cases[] = {
        {"the second monitor goes",
         {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         {{0, 0, 1920, 1080}},
         true},
        {"a third monitor comes, left of the first (the corner moves)",
         {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         {{-1280, 0, 0, 1024}, {0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         false},
        {"the second monitor moves down by half",
         {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         {{0, 0, 1920, 1080}, {1920, 512, 3200, 1536}},
         true},
        {"one monitor becomes two",
         {{0, 0, 1920, 1080}},
         {{0, 0, 1920, 1080}, {0, 1080, 1920, 2160}},
         false},
    };
    for (const AReformCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ARegion before(c.before);
        const ARegion after(c.after);
        ABallEnvironment world;
        // Each ball gets the address of its own element, so a ball can be followed across the
        // reform by its sprite.
        std::vector<int> tokens(50); // distinct sprite handles, one per ball
        int made = 0;
        // The first rectangle of the old layout is the primary.
        BuildRegionScene(
            world, before, c.before.front(), 50, 7,
            [&](int, double) -> ASpriteHandle { return &tokens[made++]; }, [](ASpriteHandle) {});
        // Let the balls spread over the region first.
        for (int i = 0; i < 400; ++i) {
            // 400 steps at speed 20, each of length 1.5 by the StepLength table above.
            world.Step(StepLength(20));
        }
        // Positions are stored in screen coordinates, the world position plus the region's origin,
        // so they survive a change of origin.
        std::map<ASpriteHandle, AVector> screen; // where each ball is on the screen
        for (const ABall& b : world.balls) {
            screen[b.sprite] =
                AVector(b.position.x + before.OriginX(), b.position.y + before.OriginY(), 0.0);
        }
        std::map<ASpriteHandle, double> speeds;
        for (const ABall& b : world.balls) {
            // Squared speed, to check that a placed-again ball keeps its speed.
            speeds[b.sprite] = b.velocity.x * b.velocity.x + b.velocity.y * b.velocity.y;
        }
        const std::size_t count = world.balls.size();
        // The sprites of balls that found no room come back; here there is room for all of them.
        const std::vector<ASpriteHandle> dropped = ReformRegionScene(world, before, after);

        EXPECT_TRUE(dropped.empty()) << "there is room for every ball";
        EXPECT_EQ(world.balls.size() + dropped.size(), count);
        int moved = 0;
        for (std::size_t i = 0; i < world.balls.size(); ++i) {
            const ABall& b = world.balls[i];
            EXPECT_TRUE(after.Contains(b)) << b.position.x << "," << b.position.y;
            EXPECT_EQ(b.velocity.x * b.velocity.x + b.velocity.y * b.velocity.y, speeds[b.sprite]);
            for (std::size_t j = 0; j < i; ++j) {
                const AVector d = world.balls[j].position - b.position;
                EXPECT_GT(std::sqrt(d.x * d.x + d.y * d.y), world.balls[j].radius + b.radius);
            }
            const AVector was = screen[b.sprite];
            const double x = b.position.x + after.OriginX();
            const double y = b.position.y + after.OriginY();
            // The ball as it would be at its old screen place, in the new region's coordinates.
            const ABall atOldPlace = [&] {
                ABall old = b;
                old.position.x = was.x - after.OriginX();
                old.position.y = was.y - after.OriginY();
                return old;
            }();
            // Within rounding: the shift of coordinates adds and takes away the same amount.
            if (std::abs(x - was.x) > 1e-6 || std::abs(y - was.y) > 1e-6) {
                ++moved;
                // A ball is only placed again when its old place does not fit inside the new
                // region.
                EXPECT_FALSE(after.Contains(atOldPlace))
                    << "a ball whose old place lies in the new region keeps it";
            }
        }
        // Balls move exactly in the cases where a monitor went or shrank, and in no other.
        EXPECT_EQ(moved > 0, c.someMove);
        // The world goes on inside the new region.
        for (int i = 0; i < 200; ++i) {
            world.Step(StepLength(20));
        }
        for (const ABall& b : world.balls) {
            // After 200 more steps every ball is still inside the new region, within 1e-6.
            EXPECT_TRUE(after.Contains(b, 1e-6));
        }
    }
}

TEST(ReformRegionScene, ReturnsTheSpritesOfBallsThatFindNoRoom) {
    const ARegion before({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
    // A single 200 x 150 monitor cannot hold fifty balls sized for the old 1080-line primary.
    const ARegion after({{0, 0, 200, 150}});
    ABallEnvironment world;
    std::vector<int> tokens(50);
    int made = 0;
    BuildRegionScene(
        world, before, {0, 0, 1920, 1080}, 50, 3,
        [&](int, double) -> ASpriteHandle { return &tokens[made++]; }, [](ASpriteHandle) {});
    const std::size_t count = world.balls.size();
    const std::vector<ASpriteHandle> dropped = ReformRegionScene(world, before, after);
    EXPECT_FALSE(dropped.empty()) << "fifty balls sized for 1080 lines do not fit in 200 x 150";
    EXPECT_EQ(world.balls.size() + dropped.size(), count);
    for (const ABall& b : world.balls) {
        EXPECT_TRUE(after.Contains(b));
        // A dropped sprite must not also belong to a ball that stayed.
        EXPECT_EQ(std::count(dropped.begin(), dropped.end(), b.sprite), 0);
    }
}
