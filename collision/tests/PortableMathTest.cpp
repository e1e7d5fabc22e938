#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "collision/PortableMath.h"

namespace {

// Distance in units in the last place between two finite doubles of the same sign.
std::int64_t UlpDistance(double a, double b) {
    std::int64_t ia = 0;
    std::int64_t ib = 0;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    if (ia < 0) {
        ia = INT64_MIN - ia;
    }
    if (ib < 0) {
        ib = INT64_MIN - ib;
    }
    return ia > ib ? ia - ib : ib - ia;
}

// Compared with the platform's libm, which is itself within about one ulp of the truth: the
// portable functions may differ from it in the last bit or two, never more. Sine and cosine over
// several turns each way, and over ±100, beyond the ≈ 70 radians the scene's spiral reaches.
TEST(PortableMath, AgreesWithLibmWithinTwoUlps) {
    constexpr double RANGES[2] = {8.0, 100.0};
    std::mt19937 rng(7);
    std::int64_t worstSin[2] = {0, 0};
    std::int64_t worstCos[2] = {0, 0};
    std::int64_t worstAcos = 0;
    for (int i = 0; i < 200000; ++i) {
        const double u = static_cast<double>(rng()) / 4294967296.0;
        for (int k = 0; k < 2; ++k) {
            const double x = (u * 2.0 - 1.0) * RANGES[k];
            // Near +-pi/2 and pi the sine or cosine is tiny; compare absolutely there.
            if (std::fabs(std::sin(x)) > 1e-3) {
                worstSin[k] = std::max(worstSin[k], UlpDistance(PortableSin(x), std::sin(x)));
            }
            if (std::fabs(std::cos(x)) > 1e-3) {
                worstCos[k] = std::max(worstCos[k], UlpDistance(PortableCos(x), std::cos(x)));
            }
            EXPECT_NEAR(PortableSin(x), std::sin(x), 4e-16) << x;
            EXPECT_NEAR(PortableCos(x), std::cos(x), 4e-16) << x;
        }
        const double c = u * 2.0 - 1.0;
        if (c != 1.0) {
            worstAcos = std::max(worstAcos, UlpDistance(PortableAcos(c), std::acos(c)));
        }
    }
    for (int k = 0; k < 2; ++k) {
        std::printf("|x| <= %g: worst sin %lld, cos %lld ulps\n", RANGES[k],
                    static_cast<long long>(worstSin[k]), static_cast<long long>(worstCos[k]));
        EXPECT_LE(worstSin[k], 2) << "|x| <= " << RANGES[k];
        EXPECT_LE(worstCos[k], 2) << "|x| <= " << RANGES[k];
    }
    EXPECT_LE(worstAcos, 2);
}

// The very angles the spiral uses: θ grows by its step from 0, summed as the layout sums it, for
// 60000 tries (θ ≈ 106; the largest layouts take about 40000).
TEST(PortableMath, AgreesWithLibmAlongTheSpiral) {
    constexpr double SPIRAL_STEP = 0.0017683882565766149; // 1 / (180 π)
    double theta = 0.0;
    std::int64_t worstSin = 0;
    std::int64_t worstCos = 0;
    for (int n = 0; n < 60000; ++n) {
        theta = theta + SPIRAL_STEP;
        if (std::fabs(std::sin(theta)) > 1e-3) {
            worstSin = std::max(worstSin, UlpDistance(PortableSin(theta), std::sin(theta)));
        }
        if (std::fabs(std::cos(theta)) > 1e-3) {
            worstCos = std::max(worstCos, UlpDistance(PortableCos(theta), std::cos(theta)));
        }
        ASSERT_NEAR(PortableSin(theta), std::sin(theta), 4e-16) << theta;
        ASSERT_NEAR(PortableCos(theta), std::cos(theta), 4e-16) << theta;
    }
    std::printf("spiral angles to %g: worst sin %lld, cos %lld ulps\n", theta,
                static_cast<long long>(worstSin), static_cast<long long>(worstCos));
    EXPECT_GT(theta, 100.0);
    EXPECT_LE(worstSin, 2);
    EXPECT_LE(worstCos, 2);
}

struct Exact {
    const char* name;
    double value;
    double expected;
};

TEST(PortableMath, KnownValues) {
    const Exact cases[] = {
        {"sin 0", PortableSin(0.0), 0.0},
        {"cos 0", PortableCos(0.0), 1.0},
        {"acos 1", PortableAcos(1.0), 0.0},
        {"acos 0", PortableAcos(0.0), 1.5707963267948966},
        {"acos -1", PortableAcos(-1.0), 3.141592653589793},
        {"acos 0.5", PortableAcos(0.5), 1.0471975511965979},
        {"sin pi/2", PortableSin(1.5707963267948966), 1.0},
        {"cos pi", PortableCos(3.141592653589793), -1.0},
    };
    for (const Exact& c : cases) {
        EXPECT_NEAR(c.value, c.expected, 2.3e-16) << c.name;
    }
    // acos near 1 keeps its relative accuracy (sqrt(2 e) for x = 1 - e).
    EXPECT_NEAR(PortableAcos(1.0 - 0x1p-52) / std::sqrt(2.0 * 0x1p-52), 1.0, 1e-15);
}

TEST(PortableMath, OutsideTheDomainGivesNaN) {
    EXPECT_TRUE(std::isnan(PortableAcos(1.0000000000000002)));
    EXPECT_TRUE(std::isnan(PortableAcos(-2.0)));
    EXPECT_TRUE(std::isnan(PortableAcos(std::nan(""))));
    EXPECT_TRUE(std::isnan(PortableSin(INFINITY)));
    EXPECT_TRUE(std::isnan(PortableCos(-INFINITY)));
}

} // namespace
