// Building a scene through the front end's sprite factory: the order of the draws, which sprite
// each ball carries, which sprites go back, the opening shot, and the world time of an Update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <set>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "scene/SceneBuilding.h"
#include "scene/SceneLayout.h"

namespace {

TEST(StepLength, PerSpeed) {
    const std::pair<int, double> table[] = {{1, 0.36}, {5, 0.6}, {7, 0.72}, {10, 0.9}, {20, 1.5}};
    for (auto [speed, dt] : table) {
        EXPECT_NEAR(StepLength(speed), dt, 1e-15) << speed;
    }
}

// Processes started in the same second (one per monitor, by a screen saver daemon) differ by
// their ids alone: their seeds must not be equal, nor one another's seeds of the next monitors.
TEST(SceneSeed, DiffersBetweenProcessesOfTheSameSecond) {
    constexpr unsigned MONITORS = 16;
    for (unsigned seconds : {0u, 1u, 1700000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seconds);
        std::set<unsigned> seeds;
        for (unsigned pid = 1000; pid < 1064; ++pid) {
            for (unsigned monitor = 0; monitor < MONITORS; ++monitor) {
                EXPECT_TRUE(seeds.insert(SceneSeed(seconds, pid, monitor)).second)
                    << "process " << pid << ", monitor " << monitor;
            }
        }
    }
}

TEST(SceneSeed, GivesTheMonitorsOfOneProcessTheirOffsetsAndFollowsTheTime) {
    for (unsigned pid : {1u, 4242u, 4194304u}) {
        SCOPED_TRACE(pid);
        const unsigned first = SceneSeed(1700000000u, pid, 0);
        for (unsigned offset : {1u, 2u, 5u}) {
            EXPECT_EQ(SceneSeed(1700000000u, pid, offset), first + offset);
        }
        EXPECT_NE(SceneSeed(1700000001u, pid, 0), first) << "the next second";
    }
}

TEST(ProcessSceneSeed, IsTheSeedOfTheTimeNowAndThisProcess) {
    for (unsigned offset : {0u, 1u, 5u}) {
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
    struct Made {
        int sizeClass;
        double diameter;
    };
    std::vector<Made> made;
    std::vector<ASpriteHandle> released;
    bool refuse = false; // every sprite fails, as when no bitmap can be made

    static ASpriteHandle HandleOf(std::size_t index) {
        return reinterpret_cast<ASpriteHandle>(static_cast<std::uintptr_t>(index + 1) * 16);
    }
    ASpriteFactory Factory() {
        return [this](int sizeClass, double diameter) -> ASpriteHandle {
            made.push_back({sizeClass, diameter});
            return refuse ? nullptr : HandleOf(made.size() - 1);
        };
    }
    ASpriteRelease Release() {
        return [this](ASpriteHandle sprite) { released.push_back(sprite); };
    }
};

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
        EXPECT_EQ(kept.size(), world.balls.size()) << "every ball its own sprite";
        for (std::size_t i = 0; i < ledger.made.size(); ++i) {
            EXPECT_EQ(ledger.made[i].sizeClass, SizeClassOf(static_cast<int>(i), c.count).number);
            const ASpriteHandle handle = ASpriteLedger::HandleOf(i);
            const bool released = std::find(ledger.released.begin(), ledger.released.end(),
                                            handle) != ledger.released.end();
            EXPECT_NE(kept.count(handle) == 1, released) << "sprite " << i;
        }
        EXPECT_EQ(ledger.released.size() + world.balls.size(), ledger.made.size());
    }
}

TEST(BuildBallScene, BallsWithoutASpriteAreKeptAndNothingIsReleased) {
    ABallEnvironment world;
    SetSceneBox(world, 1080, 1920);
    ASpriteLedger ledger;
    ledger.refuse = true;
    BuildBallScene(world, 1080, 1920, 50, 7, ledger.Factory(), ledger.Release());
    EXPECT_FALSE(world.balls.empty());
    EXPECT_LT(world.balls.size(), 50u) << "a portrait screen has no room for the largest reds";
    EXPECT_TRUE(ledger.released.empty()) << "a null sprite is never released";
    for (const ABall& ball : world.balls) {
        EXPECT_EQ(ball.sprite, nullptr);
    }
}

} // namespace
