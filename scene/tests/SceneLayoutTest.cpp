// The scene's layout arithmetic: size classes, radii, spiral placement, opening shot, and that
// every set-up ends with every kept ball wholly inside the area.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "collision/PortableMath.h"
#include "scene/SceneLayout.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The classic rand of the Windows C runtime, so every run sees the same sequence.
struct ALcgRandom {
    unsigned state;
    explicit ALcgRandom(unsigned seed) : state(seed) {}
    int operator()() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// Returns the listed values in turn, then the last one forever.
ARandomSource Sequence(std::vector<int> values) {
    auto next = std::make_shared<size_t>(0);
    return [values, next]() {
        const int v = values[std::min(*next, values.size() - 1)];
        ++*next;
        return v;
    };
}

struct AClassCountCase {
    int n;
    std::array<int, 4> counts; // orange, green, blue, red
};

TEST(SizeClass, CountsPerClassFollowTheFirstMatchTable) {
    const AClassCountCase cases[] = {
        {1, {1, 0, 0, 0}},   {4, {2, 1, 1, 0}},   {10, {5, 3, 2, 0}},   {20, {10, 5, 4, 1}},
        {21, {11, 5, 3, 2}}, {30, {15, 8, 5, 2}}, {50, {25, 13, 8, 4}},
    };
    for (const auto& c : cases) {
        std::array<int, 4> counts{};
        int previous = 1;
        for (int i = 0; i < c.n; ++i) {
            const int number = SizeClassOf(i, c.n).number;
            EXPECT_GE(number, previous) << "classes never shrink with i; N = " << c.n;
            previous = number;
            ++counts[number - 1];
        }
        EXPECT_EQ(counts, c.counts) << "N = " << c.n;
    }
}

TEST(SizeClass, BallAtNineTenthsOfNIsBlue) {
    for (int n : {10, 20, 30, 40, 50}) {
        EXPECT_EQ(SizeClassOf(9 * n / 10, n).number, 3) << "N = " << n;
        EXPECT_EQ(SizeClassOf(9 * n / 10 + 1, n).number, 4) << "N = " << n;
    }
}

TEST(BallSize, RadiusRangesForHeight768) {
    struct ACase {
        int sizeClass; // 1..4, taken from a ball index of N = 20
        int index;
        double smallest, largest;
    };
    const ACase cases[] = {
        {1, 0, 14.592, 19.194},
        {2, 10, 23.808, 23.808 + 767 * 0.009114},
        {3, 15, 46.08, 46.08 + 767 * 0.015625},
        {4, 19, 76.8, 106.7609375},
    };
    for (const auto& c : cases) {
        const ASizeClass& sc = SizeClassOf(c.index, 20);
        ASSERT_EQ(sc.number, c.sizeClass);
        EXPECT_NEAR(BallRadius(sc, 768, Sequence({0})), c.smallest, 1e-9) << c.sizeClass;
        EXPECT_NEAR(BallRadius(sc, 768, Sequence({767})), c.largest, 1e-9) << c.sizeClass;
        // The draw is taken modulo the height.
        EXPECT_EQ(BallRadius(sc, 768, Sequence({768 + 5})), BallRadius(sc, 768, Sequence({5})));
    }
}

TEST(BallSize, SmallestOrangeBallOf768HasA31PixelSprite) {
    const double r = BallRadius(SizeClassOf(0, 21), 768, Sequence({0}));
    EXPECT_NEAR(BallDiameter(r), 31.184, 1e-12);
    EXPECT_EQ(SpriteSide(BallDiameter(r)), 31);
}

// The mass is the ball's volume: 4/3 pi for the unit ball, eight times as much at twice the
// radius.
TEST(BallSize, MassIsTheVolume) {
    EXPECT_DOUBLE_EQ(BallMass(1.0), 4.1887902047863905);
    for (double r : {1.0, 14.592, 46.08, 106.7609375}) {
        SCOPED_TRACE(r);
        EXPECT_DOUBLE_EQ(BallMass(2.0 * r), 8.0 * BallMass(r));
    }
}

TEST(BallSize, ZeroHeightGivesZeroRadiusWithoutADraw) {
    bool called = false;
    const ARandomSource random = [&called] {
        called = true;
        return 5;
    };
    EXPECT_EQ(BallRadius(SizeClassOf(0, 1), 0, random), 0.0);
    EXPECT_FALSE(called);
}

TEST(Placement, FirstBallLiesAboutOnePixelRightOfTheCentre) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1920, 1080}, std::pair{640, 480}}) {
        ASceneLayout layout(w, h, 1, ALcgRandom(7));
        ABall ball;
        layout.SizeBall(0, ball);
        ASSERT_TRUE(layout.PlaceBall(ball));
        EXPECT_EQ(layout.LastSpiralTries(), 1);
        EXPECT_NEAR(ball.position.x, w * 0.5 + 1.0, 0.001);
        EXPECT_NEAR(ball.position.y, h * 0.5, 0.002);
        EXPECT_EQ(ball.position.z, 0.0);
    }
}

// Every centre the spiral gives lies at ρ = f^n from the centre and angle n · step, for the
// same whole number of tries n, where f = 1 + 2 / (3100 + 140 · N).
TEST(Placement, BallsLieOnTheOutwardSpiralSmallestFirst) {
    for (int n : {4, 21, 50}) {
        const int w = 1024, h = 768;
        const auto balls = LayOutBalls(w, h, n, ALcgRandom(42));
        ASSERT_EQ(static_cast<int>(balls.size()), n);
        const double f = 1.0 + 2.0 / (3100.0 + 140.0 * n);
        double lastRho = 0.0;
        for (size_t i = 0; i < balls.size(); ++i) {
            const double dx = balls[i].position.x - w * 0.5;
            const double dy = balls[i].position.y - h * 0.5;
            const double rho = std::sqrt(dx * dx + dy * dy);
            const double tries = std::log(rho) / std::log(f);
            EXPECT_NEAR(tries, std::round(tries), 1e-3) << "N " << n << " ball " << i;
            double angle = std::remainder(std::round(tries) * SPIRAL_ANGLE_STEP, 2 * PI);
            EXPECT_NEAR(std::remainder(std::atan2(dy, dx) - angle, 2 * PI), 0.0, 1e-6)
                << "N " << n << " ball " << i;
            EXPECT_GT(rho, lastRho) << "each ball lies further out; N " << n << " ball " << i;
            lastRho = rho;
            if (i > 0) {
                const double gx = balls[i].position.x - balls[i - 1].position.x;
                const double gy = balls[i].position.y - balls[i - 1].position.y;
                EXPECT_GE(std::sqrt(gx * gx + gy * gy),
                          balls[i - 1].radius + 1.05 * balls[i].radius);
            }
        }
        EXPECT_LE(balls.front().radius, balls.back().radius);
    }
}

struct AAreaCase {
    int width, height, n;
    bool allKept; // whether every ball must be kept
};

// Every ball kept lies wholly inside, its sprite included, and overlaps no other; the set-up
// always ends. Some cases are beyond what the spiral alone can fill.
TEST(Placement, EveryKeptBallLiesWhollyInsideForASpreadOfAreas) {
    const AAreaCase cases[] = {
        {1024, 768, 21, true},  {640, 480, 50, true},   {1920, 1080, 50, true},
        {1280, 1024, 45, true}, {1280, 1024, 50, true}, {3840, 2160, 50, true},
        {1280, 720, 50, true},  {800, 600, 50, true},   {152, 112, 21, true},
        {4000, 30, 50, true},   {30, 4000, 50, false},  {40, 40, 50, false},
        {3, 3, 10, false},      {1, 1, 5, false},       {0, 0, 5, false},
        {2000, 1, 3, false},
    };
    for (const auto& c : cases) {
        for (unsigned seed : {1u, 2u, 3u, 12345u}) {
            SCOPED_TRACE(testing::Message()
                         << c.width << "x" << c.height << " N " << c.n << " seed " << seed);
            const auto balls = LayOutBalls(c.width, c.height, c.n, ALcgRandom(seed));
            if (c.allKept) {
                EXPECT_EQ(static_cast<int>(balls.size()), c.n);
            }
            for (size_t i = 0; i < balls.size(); ++i) {
                const ABall& b = balls[i];
                const double half = b.diameter / 2;
                EXPECT_GT(b.position.x - half, 0.0) << "ball " << i;
                EXPECT_LT(b.position.x + half, c.width) << "ball " << i;
                EXPECT_GT(b.position.y - half, 0.0) << "ball " << i;
                EXPECT_LT(b.position.y + half, c.height) << "ball " << i;
                for (size_t k = 0; k < i; ++k) {
                    const double dx = b.position.x - balls[k].position.x;
                    const double dy = b.position.y - balls[k].position.y;
                    EXPECT_GT(std::sqrt(dx * dx + dy * dy), b.radius + balls[k].radius)
                        << "balls " << k << " and " << i << " overlap";
                }
            }
        }
    }
}

// The spiral written out from its rules alone, each candidate tested against the ball placed just
// before it: θ step, ρ growth, candidate, inside test, distance rule. Sizes come from the layout's
// own functions, so both take the same draws. The spiral uses the portable sine and cosine, as the
// layout does on every build (they are compared with libm in the collision tests).
struct ALiteralSpiral {
    std::vector<AVector> centres; // in order, up to where the literal rule stops
    bool complete;                // every ball placed, none overlapping an earlier one
};

ALiteralSpiral LiteralSpiral(int width, int height, int n, unsigned seed) {
    ALcgRandom draws(seed);
    const ARandomSource random = [&draws] { return draws(); };
    const double halfDiagonal = std::sqrt(width * width * 0.25 + height * height * 0.25);
    double theta = 0.0;
    double rho = 1.0;
    AVector p(0.0, 0.0, 0.0); // the ball placed last; the top-left corner before the first
    double q = 0.0;
    ALiteralSpiral spiral{{}, false};
    std::vector<double> radii;
    for (int i = 0; i < n; ++i) {
        const double radius = BallRadius(SizeClassOf(i, n), height, random);
        const double diameter = 2.0 * radius + 2.0;
        AVector c;
        for (bool accepted = false; !accepted;) {
            theta = theta + 0.0017683882565766149;
            rho = rho + 2 * rho / (3100 + n * 7000 * 0.02);
            if (rho > halfDiagonal) {
                return spiral; // no later candidate can lie inside
            }
            c = AVector(width * 0.5 + rho * PortableCos(theta),
                        height * 0.5 + rho * PortableSin(theta), 0.0);
            const AVector d = p - c;
            const double D = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const bool inside = c.x - diameter / 2 > 0 && c.x + diameter / 2 < width &&
                                c.y - diameter / 2 > 0 && c.y + diameter / 2 < height;
            accepted = inside && !(q + radius + 0.05 * radius > D);
        }
        // The rule looks at the previous ball only; where it lets a ball overlap an older one the
        // layout must differ, and the comparison ends.
        for (size_t k = 0; k + 1 < spiral.centres.size(); ++k) {
            const AVector d = spiral.centres[k] - c;
            if (!(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > radii[k] + radius)) {
                return spiral;
            }
        }
        spiral.centres.push_back(c);
        radii.push_back(radius);
        p = c;
        q = radius;
    }
    spiral.complete = true;
    return spiral;
}

// Wherever the literal spiral has no overlap, the layout's centres are exactly its centres: over
// screens from the preview pane to 4K, portrait ones, 1 to 50 balls and several seeds.
TEST(Placement, EqualsTheLiteralSpiralWhereverItHasNoOverlap) {
    const std::pair<int, int> sizes[] = {
        {152, 112},   {640, 480},   {800, 600},   {1024, 768}, {1152, 864},
        {1280, 720},  {1280, 1024}, {1366, 768},  {1600, 900}, {1920, 1080},
        {2560, 1440}, {3840, 2160}, {1080, 1920}, {768, 1024},
    };
    int layouts = 0;
    int completeLayouts = 0;
    long comparedBalls = 0;
    for (auto [w, h] : sizes) {
        for (int n : {1, 2, 3, 5, 8, 13, 21, 30, 40, 50}) {
            for (unsigned seed : {1u, 2u, 3u, 4u}) {
                SCOPED_TRACE(testing::Message() << w << "x" << h << " N " << n << " seed " << seed);
                const ALiteralSpiral literal = LiteralSpiral(w, h, n, seed);
                const auto balls = LayOutBalls(w, h, n, ALcgRandom(seed));
                ++layouts;
                completeLayouts += literal.complete ? 1 : 0;
                if (literal.complete) {
                    ASSERT_EQ(balls.size(), literal.centres.size());
                }
                ASSERT_GE(balls.size(), literal.centres.size());
                for (size_t i = 0; i < literal.centres.size(); ++i) {
                    ASSERT_EQ(balls[i].position.x, literal.centres[i].x) << "ball " << i;
                    ASSERT_EQ(balls[i].position.y, literal.centres[i].y) << "ball " << i;
                    ASSERT_EQ(balls[i].position.z, 0.0) << "ball " << i;
                }
                comparedBalls += static_cast<long>(literal.centres.size());
            }
        }
    }
    std::printf("%d layouts, %d without overlap in the literal spiral, %ld centres compared\n",
                layouts, completeLayouts, comparedBalls);
    EXPECT_GE(completeLayouts, 400);
}

// 1280 x 1024 with 50 balls: the spiral grows past the area before the last red balls; they go
// to free spots instead of hanging the set-up.
TEST(Placement, BallsPastTheSpiralGoToFreeSpots) {
    ASceneLayout layout(1280, 1024, 50, ALcgRandom(3));
    ABall ball;
    int bySpiral = 0, byScan = 0;
    for (int i = 0; i < 50; ++i) {
        layout.SizeBall(i, ball);
        ASSERT_TRUE(layout.PlaceBall(ball)) << "ball " << i;
        EXPECT_LT(layout.LastSpiralTries(), 100000);
        (layout.LastPlacedBySpiral() ? bySpiral : byScan) += 1;
    }
    EXPECT_GT(byScan, 0);
    EXPECT_GT(bySpiral, 40);
}

TEST(Placement, BallLargerThanTheAreaIsLeftOut) {
    ASceneLayout layout(10, 10, 1, Sequence({0}));
    ABall ball;
    ball.radius = 6.0;
    ball.diameter = BallDiameter(ball.radius);
    EXPECT_FALSE(layout.PlaceBall(ball));
}

TEST(OpeningShot, AngleIsTheConstantDividedByT) {
    EXPECT_DOUBLE_EQ(OpeningShotAngle(50), 1.2732395447351628);
    EXPECT_DOUBLE_EQ(OpeningShotAngle(-100), -0.6366197723675814);
}

TEST(OpeningShot, TIsTheDrawModulo200Minus100) {
    EXPECT_EQ(DrawOpeningShotT(Sequence({150})), 50);
    EXPECT_EQ(DrawOpeningShotT(Sequence({0})), -100);
    EXPECT_EQ(DrawOpeningShotT(Sequence({199 + 200 * 7})), 99);
}

TEST(OpeningShot, ZeroTIsDrawnAgain) {
    EXPECT_EQ(DrawOpeningShotT(Sequence({100, 300, 150})), 50);
    // A generator stuck on zero still gives a finite direction.
    const int t = DrawOpeningShotT(Sequence({100}));
    EXPECT_NE(t, 0);
    EXPECT_TRUE(std::isfinite(OpeningShotAngle(t)));
}

TEST(OpeningShot, OnlyTheFrontBallMovesAtSevenThreeEightyFourthsOfTheHeight) {
    auto balls = LayOutBalls(1024, 768, 21, ALcgRandom(9));
    for (auto& b : balls) {
        b.velocity.w = 0.0;
    }
    GiveOpeningShot(balls, 768, Sequence({150}));
    const double angle = 1.2732395447351628;
    EXPECT_DOUBLE_EQ(balls[0].velocity.x, 14.0 * std::cos(angle));
    EXPECT_DOUBLE_EQ(balls[0].velocity.y, 14.0 * std::sin(angle));
    EXPECT_EQ(balls[0].velocity.z, 0.0);
    EXPECT_NEAR(std::hypot(balls[0].velocity.x, balls[0].velocity.y), 14.0, 1e-12);
    for (size_t i = 1; i < balls.size(); ++i) {
        EXPECT_EQ(balls[i].velocity.x, 0.0);
        EXPECT_EQ(balls[i].velocity.y, 0.0);
    }
    std::vector<ABall> none;
    GiveOpeningShot(none, 768, Sequence({150})); // nothing to shoot, nothing fails
    EXPECT_TRUE(none.empty());
}

} // namespace
