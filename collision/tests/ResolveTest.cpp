#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "collision/PortableMath.h"
#include "world/CollidingGroup.h"
#include "world/tests/TestBall.h"

namespace {

void ResolvePair(ABall& a, ABall& b) {
    ACollidingGroup g;
    g.first = &a;
    g.second = &b;
    g.Resolve();
}

struct PairCase {
    const char* name;
    ABall a;
    ABall b;
    AVector expectA;
    AVector expectB;
    double tol;
};

TEST(Resolve, OneDimensionalLawInTheFrameOfTheLineOfCentres) {
    const double s = 20.0 * std::sqrt(0.5);
    const PairCase cases[] = {
        {"equal masses head-on: velocities exchange exactly",
         Ball({0, 0, 0}, {5, 0, 0}),
         Ball({20, 0, 0}, {0, 0, 0}),
         {0, 0, 0},
         {5, 0, 0},
         0.0},
        {"masses 1 and 3: A bounces back at -2, B leaves at 2",
         Ball({0, 0, 0}, {4, 0, 0}, 10.0, 1.0),
         Ball({20, 0, 0}, {0, 0, 0}, 10.0, 3.0),
         {-2, 0, 0},
         {2, 0, 0},
         0.0},
        {"centres on a vertical line (n.x = 0)",
         Ball({0, 0, 0}, {0, 3, 0}),
         Ball({0, 20, 0}, {0, 0, 0}),
         {0, 0, 0},
         {0, 3, 0},
         1e-15},
        {"glancing at 45 degrees: B leaves along the line of centres",
         Ball({0, 0, 0}, {1, 0, 0}),
         Ball({s, s, 0}, {0, 0, 0}),
         {0.5, -0.5, 0},
         {0.5, 0.5, 0},
         1e-15},
        {"tangential components are kept",
         Ball({0, 0, 0}, {2, 7, 0}),
         Ball({20, 0, 0}, {-1, -4, 0}),
         {-1, 7, 0},
         {2, -4, 0},
         1e-14},
    };
    for (const PairCase& c : cases) {
        ABall a = c.a;
        ABall b = c.b;
        ResolvePair(a, b);
        EXPECT_NEAR(a.velocity.x, c.expectA.x, c.tol) << c.name;
        EXPECT_NEAR(a.velocity.y, c.expectA.y, c.tol) << c.name;
        EXPECT_NEAR(a.velocity.z, c.expectA.z, c.tol) << c.name;
        EXPECT_NEAR(b.velocity.x, c.expectB.x, c.tol) << c.name;
        EXPECT_NEAR(b.velocity.y, c.expectB.y, c.tol) << c.name;
        EXPECT_NEAR(b.velocity.z, c.expectB.z, c.tol) << c.name;
        // Positions, masses and radii are untouched.
        EXPECT_EQ(a.position.x, c.a.position.x) << c.name;
        EXPECT_EQ(b.position.y, c.b.position.y) << c.name;
        EXPECT_EQ(a.mass, c.a.mass) << c.name;
    }
}

TEST(Resolve, GlancingContactLeavesPerpendicularVelocities) {
    const double s = 20.0 * std::sqrt(0.5);
    ABall a = Ball({0, 0, 0}, {1, 0, 0});
    ABall b = Ball({s, s, 0}, {0, 0, 0});
    ResolvePair(a, b);
    EXPECT_NEAR(a.velocity.x * b.velocity.x + a.velocity.y * b.velocity.y, 0.0, 1e-15);
    // A turned by 45 degrees from +x.
    EXPECT_NEAR(std::atan2(a.velocity.y, a.velocity.x), -std::atan(1.0), 1e-15);
}

TEST(Resolve, SwappingTheBallsGivesTheSameVelocities) {
    // B lies left of A, so the line of centres is reversed before the frame is built.
    ABall a1 = Ball({100, 50, 0}, {-3, 1.5, 0}, 10.0, 2.0);
    ABall b1 = Ball({85, 63, 0}, {1, -0.25, 0}, 10.0, 5.0);
    ABall a2 = a1;
    ABall b2 = b1;
    ResolvePair(a1, b1);
    ResolvePair(b2, a2);
    EXPECT_EQ(a1.velocity.x, a2.velocity.x);
    EXPECT_EQ(a1.velocity.y, a2.velocity.y);
    EXPECT_EQ(b1.velocity.x, b2.velocity.x);
    EXPECT_EQ(b1.velocity.y, b2.velocity.y);
}

TEST(Resolve, FourthComponentOfTheVelocitiesIsKept) {
    ABall a = Ball({0, 0, 0}, {5, 1, 0});
    ABall b = Ball({15, 13, 0}, {-1, 0, 0});
    a.velocity.w = 7.0;
    b.velocity.w = -3.0;
    ResolvePair(a, b);
    EXPECT_EQ(a.velocity.w, 7.0);
    EXPECT_EQ(b.velocity.w, -3.0);
}

// Momentum and energy over random pairs at contact: every direction of the line of centres
// (including the axes and nearly-axis lines), the scene's mass range and speed ratios up to 1e6.
// Relative error: energy |E' - E| / E; momentum |P' - P| / (|mA vA| + |mB vB|), the size of the
// momenta that take part, since the total itself may cancel to nearly zero.
// The bound is 2e-15 (9 units of double rounding), not 1e-15: turning each velocity into the
// frame and back through the rotation and its cofactor inverse costs a few roundings per
// component, and the worst pairs measured reach 1.3e-15 in energy (momentum stays below 1e-15).
TEST(Resolve, KeepsMomentumAndEnergy) {
    std::mt19937 rng(2024);
    auto unit = [&rng] { return static_cast<double>(rng()) / 4294967296.0; };
    double worstEnergy = 0.0;
    double worstMomentum = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double ra = 2.0 + 150.0 * unit();
        const double rb = 2.0 + 150.0 * unit();
        double angle = 2.0 * 3.141592653589793 * unit();
        switch (i % 8) { // lines on or close to the axes, where the frame is built at the edge
        case 0:
            angle = 0.5 * 3.141592653589793 * static_cast<int>(4 * unit());
            break;
        case 1:
            angle = (unit() - 0.5) * 1e-6;
            break;
        default:
            break;
        }
        ABall a = Ball({500, 400, 0}, {0, 0, 0}, ra, ra * ra * ra * 4.1887902047863905);
        ABall b =
            Ball({500 + (ra + rb) * PortableCos(angle), 400 + (ra + rb) * PortableSin(angle), 0},
                 {0, 0, 0}, rb, rb * rb * rb * 4.1887902047863905);
        const double speedA = 20.0 * unit() * (i % 3 == 0 ? 1e-6 : 1.0);
        const double speedB = 20.0 * unit();
        const double da = 6.283185307179586 * unit();
        const double db = 6.283185307179586 * unit();
        a.velocity = AVector(speedA * PortableCos(da), speedA * PortableSin(da), 0.0);
        b.velocity = AVector(speedB * PortableCos(db), speedB * PortableSin(db), 0.0);
        auto energy = [](const ABall& x, const ABall& y) {
            const long double ex = 0.5L * x.mass *
                                   ((long double)x.velocity.x * x.velocity.x +
                                    (long double)x.velocity.y * x.velocity.y);
            const long double ey = 0.5L * y.mass *
                                   ((long double)y.velocity.x * y.velocity.x +
                                    (long double)y.velocity.y * y.velocity.y);
            return ex + ey;
        };
        const long double e0 = energy(a, b);
        const long double px0 =
            (long double)a.mass * a.velocity.x + (long double)b.mass * b.velocity.x;
        const long double py0 =
            (long double)a.mass * a.velocity.y + (long double)b.mass * b.velocity.y;
        const long double scale = a.mass * std::hypot(a.velocity.x, a.velocity.y) +
                                  b.mass * std::hypot(b.velocity.x, b.velocity.y);
        ResolvePair(a, b);
        ASSERT_TRUE(std::isfinite(a.velocity.x) && std::isfinite(b.velocity.y)) << i;
        const long double e1 = energy(a, b);
        const long double px1 =
            (long double)a.mass * a.velocity.x + (long double)b.mass * b.velocity.x;
        const long double py1 =
            (long double)a.mass * a.velocity.y + (long double)b.mass * b.velocity.y;
        if (e0 > 0.0L) {
            worstEnergy = std::max(worstEnergy, static_cast<double>(std::fabs(e1 - e0) / e0));
            worstMomentum = std::max(
                worstMomentum, static_cast<double>(std::hypot(static_cast<double>(px1 - px0),
                                                              static_cast<double>(py1 - py0)) /
                                                   scale));
        }
    }
    std::printf("worst relative energy error %.3g, momentum error %.3g\n", worstEnergy,
                worstMomentum);
    EXPECT_LE(worstEnergy, 2e-15);
    EXPECT_LE(worstMomentum, 1e-15);
}

} // namespace
