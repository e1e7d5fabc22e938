#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/SceneBuilding.h"
#include "world/BallEnvironment.h"
#include "world/Region.h"
#include "world/tests/RandomScene.h"
#include "world/tests/TestBall.h"

namespace {

struct ContactCase {
    const char* name;
    ABall first;
    ABall second;
    double expected;
};

TEST(ContactPrediction, ContactTime) {
    // A touching pair on a line at 1 degree: written from its cosine and sine, the centres end up
    // a hair closer than the sum of the radii (c < 0 by rounding).
    const double ux = std::cos(3.141592653589793 / 180.0);
    const double uy = std::sin(3.141592653589793 / 180.0);
    const ContactCase cases[] = {
        {"approaching head-on: roots 10 and 2", Ball({0, 0, 0}, {5, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), 2.0},
        {"moving apart: both roots negative", Ball({0, 0, 0}, {-5, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION},
        {"touching and approaching: 0", Ball({0, 0, 0}, {5, 0, 0}), Ball({20, 0, 0}, {0, 0, 0}),
         0.0},
        {"touching and separating", Ball({0, 0, 0}, {-5, 0, 0}), Ball({20, 0, 0}, {0, 0, 0}),
         NO_COLLISION},
        {"overlapping and approaching", Ball({0, 0, 0}, {5, 0, 0}), Ball({15, 0, 0}, {0, 0, 0}),
         NO_COLLISION},
        {"overlapping and separating", Ball({0, 0, 0}, {-5, 0, 0}), Ball({15, 0, 0}, {0, 0, 0}),
         NO_COLLISION},
        {"grazing path: discriminant exactly 0", Ball({0, 20, 0}, {5, 0, 0}),
         Ball({30, 0, 0}, {0, 0, 0}), NO_COLLISION},
        {"equal velocities", Ball({0, 0, 0}, {3, 4, 0}), Ball({30, 0, 0}, {3, 4, 0}), NO_COLLISION},
        {"both moving, different radii", Ball({0, 0, 0}, {2, 0, 0}, 5.0),
         Ball({40, 0, 0}, {-3, 0, 0}, 15.0), 4.0},
        {"touching to rounding (c < 0) and approaching: 0",
         Ball({300, 240, 0}, {5 * ux, 5 * uy, 0}),
         Ball({300 + 20 * ux, 240 + 20 * uy, 0}, {0, 0, 0}), 0.0},
        {"touching to rounding (c < 0) and separating", Ball({300, 240, 0}, {-5 * ux, -5 * uy, 0}),
         Ball({300 + 20 * ux, 240 + 20 * uy, 0}, {0, 0, 0}), NO_COLLISION},
        {"overlapping by 1e-6 px, beyond rounding, and approaching",
         Ball({300, 240, 0}, {5 * ux, 5 * uy, 0}),
         Ball({300 + 19.999999 * ux, 240 + 19.999999 * uy, 0}, {0, 0, 0}), NO_COLLISION},
        {"touching exactly, closing at 1e-9 of the speed: too slow to tell from sliding",
         Ball({0, 0, 0}, {5e-9, 5, 0}), Ball({20, 0, 0}, {0, 0, 0}), NO_COLLISION},
        {"touching exactly, closing at 1e-5 of the speed", Ball({0, 0, 0}, {5e-5, 5, 0}),
         Ball({20, 0, 0}, {0, 0, 0}), 0.0},
    };
    ABallEnvironment world;
    for (const ContactCase& c : cases) {
        EXPECT_EQ(world.ContactTime(c.first, c.second), c.expected) << c.name;
        // The result does not depend on which ball is named first.
        EXPECT_EQ(world.ContactTime(c.second, c.first), c.expected) << c.name << " (swapped)";
    }
}

TEST(ContactPrediction, FewerThanTwoBallsBuildNothing) {
    ABallEnvironment world;
    EXPECT_EQ(world.BuildCollidingGroups(), NO_COLLISION);
    EXPECT_TRUE(world.collidingGroups.empty());
    world.AddBall(Ball({0, 0, 0}, {5, 0, 0}));
    EXPECT_EQ(world.BuildCollidingGroups(), NO_COLLISION);
    EXPECT_TRUE(world.collidingGroups.empty());
}

struct BuildCase {
    const char* name;
    double firstNextWall;
    double secondNextWall;
    bool grouped;
};

// The pair below touches at t = 2.0; a wall contact at or before that wins.
TEST(ContactPrediction, WallContactAtOrBeforeTheTouchWins) {
    const BuildCase cases[] = {
        {"both walls later", 5.0, 5.0, true},
        {"first ball's wall exactly at the touch", 2.0, 5.0, false},
        {"second ball's wall exactly at the touch", 5.0, 2.0, false},
        {"wall just after", 2.0000000000000004, 2.0000000000000004, true},
        {"ball on the wall plane (nextWallTime 0)", 0.0, 5.0, false},
    };
    for (const BuildCase& c : cases) {
        ABallEnvironment world;
        world.AddBall(Ball({0, 0, 0}, {5, 0, 0}, 10.0, 1.0, c.firstNextWall));
        world.AddBall(Ball({30, 0, 0}, {0, 0, 0}, 10.0, 1.0, c.secondNextWall));
        const double t = world.BuildCollidingGroups();
        EXPECT_EQ(t, c.grouped ? 2.0 : NO_COLLISION) << c.name;
        EXPECT_EQ(world.collidingGroups.size(), c.grouped ? 1u : 0u) << c.name;
        if (c.grouped) {
            EXPECT_EQ(world.collidingGroups[0]->first, &world.balls[0]) << c.name;
            EXPECT_EQ(world.collidingGroups[0]->second, &world.balls[1]) << c.name;
            EXPECT_TRUE(world.collidingGroups[0]->members.empty()) << c.name;
        }
    }
}

TEST(ContactPrediction, TouchingPairWithBallOnWallPlaneIsNoGroup) {
    ABallEnvironment world;
    world.AddBall(Ball({0, 0, 0}, {5, 0, 0}, 10.0, 1.0, 0.0));
    world.AddBall(Ball({20, 0, 0}, {0, 0, 0}, 10.0, 1.0, 50.0));
    EXPECT_EQ(world.BuildCollidingGroups(), NO_COLLISION);
    // Off the plane the same touching pair gives a group at time 0.
    world.balls[0].nextWallTime = 1.0;
    EXPECT_EQ(world.BuildCollidingGroups(), 0.0);
    ASSERT_EQ(world.collidingGroups.size(), 1u);
    EXPECT_EQ(world.collidingGroups[0]->time, 0.0);
}

TEST(ContactPrediction, GroupsSortedByTimeAndSimultaneousContactsKeptApart) {
    ABallEnvironment world;
    // B sits between A (reaching it at 2.0) and C (reaching it at 2.0); D and E meet at 1.0;
    // F and G meet at 3.0. Pairwise, A and C would also meet at 4.0 and E and B at 41.0.
    world.AddBall(Ball({100, 0, 0}, {0, 0, 0}));    // B
    world.AddBall(Ball({70, 0, 0}, {5, 0, 0}));     // A
    world.AddBall(Ball({130, 0, 0}, {-5, 0, 0}));   // C
    world.AddBall(Ball({100, 200, 0}, {0, 0, 0}));  // D
    world.AddBall(Ball({100, 225, 0}, {0, -5, 0})); // E
    world.AddBall(Ball({500, 500, 0}, {0, 0, 0}));  // F
    world.AddBall(Ball({535, 500, 0}, {-5, 0, 0})); // G
    const double first = world.BuildCollidingGroups();
    EXPECT_EQ(first, 1.0);
    ASSERT_EQ(world.collidingGroups.size(), 6u);
    EXPECT_EQ(world.collidingGroups[0]->time, first);
    for (std::size_t i = 1; i < world.collidingGroups.size(); ++i) {
        EXPECT_LE(world.collidingGroups[i - 1]->time, world.collidingGroups[i]->time);
    }
    // The two contacts of B at 2.0 are separate groups, each naming B as first.
    EXPECT_EQ(world.collidingGroups[1]->time, 2.0);
    EXPECT_EQ(world.collidingGroups[2]->time, 2.0);
    EXPECT_EQ(world.collidingGroups[1]->first, &world.balls[0]);
    EXPECT_EQ(world.collidingGroups[2]->first, &world.balls[0]);
    EXPECT_NE(world.collidingGroups[1]->second, world.collidingGroups[2]->second);
    EXPECT_EQ(world.collidingGroups[3]->time, 3.0);
    EXPECT_EQ(world.collidingGroups[4]->time, 4.0);
    EXPECT_EQ(world.collidingGroups[5]->time, 41.0);
    // A new build replaces the groups.
    world.balls[1].velocity.x = -5.0;
    world.balls[2].velocity.x = 5.0;
    EXPECT_EQ(world.BuildCollidingGroups(), 1.0);
    EXPECT_EQ(world.collidingGroups.size(), 3u);
    world.ClearCollidingGroups();
    EXPECT_TRUE(world.collidingGroups.empty());
}

} // namespace

namespace {

// Every pair tested by the rule, in list order: the groups BuildCollidingGroups must give, as
// (first, second, time), sorted by time with ties in the order of testing.
struct AExpectedGroup {
    const ABall* first;
    const ABall* second;
    double time;
};

std::vector<AExpectedGroup> EveryPairByTheRule(const ABallEnvironment& world) {
    std::vector<AExpectedGroup> groups;
    for (std::size_t i = 0; i < world.balls.size(); ++i) {
        for (std::size_t j = i + 1; j < world.balls.size(); ++j) {
            const ABall& a = world.balls[i];
            const ABall& b = world.balls[j];
            const double t = world.ContactTime(a, b);
            if (t < NO_COLLISION && t >= 0.0 && t < a.nextWallTime && t < b.nextWallTime) {
                groups.push_back({&a, &b, t});
            }
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& x, const auto& y) { return x.time < y.time; });
    return groups;
}

// The groups up to a horizon are those of testing every pair, however far the horizon lies: in
// crowded running scenes, in a box and over a region, with no horizon, the step's own and the
// first wall contact.
TEST(ContactPrediction, GroupsUpToTheHorizonAreThoseOfEveryPair) {
    struct ACase {
        const char* what;
        std::vector<AScreenRect> monitors; // empty: a random scene in a box
        int count;
    };
    const ACase cases[] = {
        {"a crowded box", {}, 50},
        {"two monitors at different heights", {{0, 0, 640, 360}, {640, 60, 1040, 300}}, 50},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        ABallEnvironment world;
        if (c.monitors.empty()) {
            ARandomSceneParams params;
            params.width = 800;
            params.height = 600;
            params.count = c.count;
            params.seed = 31;
            BuildRandomScene(world, params);
        } else {
            BuildRegionScene(
                world, ARegion(c.monitors), c.monitors.front(), c.count, 31,
                [](int, double) -> ASpriteHandle { return nullptr; }, [](ASpriteHandle) {});
        }
        int groupsSeen = 0;
        for (int step = 0; step < 600; ++step) {
            world.Step(1.5);
            world.ComputeAllWallTimes();
            const std::vector<AExpectedGroup> expected = EveryPairByTheRule(world);
            double firstWall = NO_COLLISION;
            for (const ABall& b : world.balls) {
                firstWall = std::min(firstWall, b.nextWallTime);
            }
            for (const double horizon : {NO_COLLISION, 1.5, firstWall, 0.0}) {
                world.BuildCollidingGroups(horizon);
                std::size_t k = 0;
                for (const AExpectedGroup& e : expected) {
                    if (e.time > horizon) {
                        break;
                    }
                    ASSERT_LT(k, world.collidingGroups.size())
                        << "step " << step << ", horizon " << horizon << ": a group is missing";
                    const ACollidingGroup& g = *world.collidingGroups[k];
                    ASSERT_EQ(g.first, e.first) << "step " << step << ", group " << k;
                    ASSERT_EQ(g.second, e.second) << "step " << step << ", group " << k;
                    ASSERT_EQ(g.time, e.time) << "step " << step << ", group " << k;
                    ++k;
                    ++groupsSeen;
                }
            }
            world.ClearCollidingGroups();
        }
        EXPECT_GT(groupsSeen, 100) << "the scene gave too few contacts to show anything";
    }
}

} // namespace
