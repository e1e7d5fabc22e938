/*
 * Builds seeded random scenes for the tests and measures them. BuildRandomScene fills a box with
 * balls drawn largest first from four size classes. It places each one by rejection sampling
 * against those already placed and gives some a random velocity. Then it adds them to the world
 * and computes wall times. KineticEnergy, StateHash and ClosestPair only read the world's balls.
 */
#include "world/tests/RandomScene.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "collision/PortableMath.h"

namespace {

// Mass is taken as sphere volume: the radius cubed times this.
constexpr double FOUR_THIRDS_PI = 4.1887902047863905;
constexpr double PI = 3.141592653589793;

// Radius range of the four size classes as fractions of the box height, as the scene makes them.
struct SizeClass {
    double low;
    double high;
};
constexpr SizeClass SIZE_CLASSES[4] = {
    {0.019, 0.025}, {0.031, 0.040114}, {0.06, 0.075625}, {0.1, 0.1390625}};

// Maps index i of n to a size class by its share of n; with n = 10, indices 0 to 4 give class 0, 5
// to 7 class 1, 8 class 2 and 9 class 3.
int ClassOf(int i, int n) {
    if (i < 0.5 * n) {
        return 0;
    }
    if (i < 0.75 * n) {
        return 1;
    }
    if (i < 0.9 * n) {
        return 2;
    }
    return 3;
}

} // namespace

// Divides a 32-bit draw by 2^32, so the result lies in [0, 1); the largest draw, 4294967295, gives
// just under 1.
double UnitRandom(std::mt19937& rng) {
    return static_cast<double>(rng()) / 4294967296.0;
}

int BuildRandomScene(ABallEnvironment& world, const ARandomSceneParams& p) {
    std::mt19937 rng(p.seed);
    world.boxMin = AVector(0.0, 0.0, 0.0);
    world.boxMax = AVector(p.width, p.height, 0.0);
    const double h = p.height;

    std::vector<ABall> placed;
    // Counting down hands out the large classes first, so they find room before the box fills.
    for (int i = p.count - 1; i >= 0; --i) { // largest first
        const SizeClass& sc = SIZE_CLASSES[ClassOf(i, p.count)];
        ABall ball;
        ball.radius = (sc.low + (sc.high - sc.low) * UnitRandom(rng)) * h;
        ball.mass = ball.radius * ball.radius * ball.radius * FOUR_THIRDS_PI;
        ball.diameter = 2.0 * ball.radius + 2.0;
        const double r = ball.radius;
        // A ball too wide for the box is skipped before any placement or velocity draws.
        if (2.0 * r >= p.width || 2.0 * r >= p.height) {
            continue;
        }
        bool ok = false;
        for (int attempt = 0; attempt < 20000 && !ok; ++attempt) {
            ball.position.x = r + (p.width - 2.0 * r) * UnitRandom(rng);
            ball.position.y = r + (p.height - 2.0 * r) * UnitRandom(rng);
            ok = true;
            for (const ABall& o : placed) {
                const double dx = o.position.x - ball.position.x;
                const double dy = o.position.y - ball.position.y;
                // The 1e-6 margin keeps placed balls strictly apart, never touching.
                const double gap = o.radius + r + 1e-6;
                if (dx * dx + dy * dy <= gap * gap) {
                    ok = false;
                    break;
                }
            }
        }
        // After 20000 failed tries the ball is dropped, so the returned count can fall below
        // p.count.
        if (!ok) {
            continue;
        }
        // Speeds up to twice the opening shot of the scene (7/384 of the height per unit).
        if (UnitRandom(rng) >= p.restingShare) {
            // With height 1080 the top speed is 2 × 1080 × 7/384 = 39.375.
            const double speed = 2.0 * h * 0.018229166666666668 * UnitRandom(rng);
            const double angle = 2.0 * PI * UnitRandom(rng);
            // The platform-independent functions keep the scene the same on every build.
            ball.velocity.x = speed * PortableCos(angle);
            ball.velocity.y = speed * PortableSin(angle);
        }
        placed.push_back(ball);
    }
    for (const ABall& b : placed) {
        world.AddBall(b);
    }
    world.ComputeAllWallTimes();
    return static_cast<int>(placed.size());
}

long double KineticEnergy(const ABallEnvironment& world) {
    long double e = 0.0L;
    for (const ABall& b : world.balls) {
        const long double vx = b.velocity.x;
        const long double vy = b.velocity.y;
        const long double vz = b.velocity.z;
        e += 0.5L * b.mass * (vx * vx + vy * vy + vz * vz);
    }
    return e;
}

std::uint64_t StateHash(const ABallEnvironment& world) {
    // FNV-1a over each double's eight bytes, low byte first, so the hash follows exact bits: 0.0
    // and -0.0 hash differently.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int k = 0; k < 8; ++k) {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (const ABall& b : world.balls) {
        mix(b.position.x);
        mix(b.position.y);
        mix(b.position.z);
        mix(b.velocity.x);
        mix(b.velocity.y);
        mix(b.velocity.z);
    }
    return h;
}

AClosestPair ClosestPair(const ABallEnvironment& world) {
    // Compared squared; one square root at the end.
    AClosestPair closest{std::numeric_limits<double>::infinity(), 0, 0};
    const std::vector<ABall>& balls = world.balls;
    for (std::size_t i = 0; i + 1 < balls.size(); ++i) {
        for (std::size_t j = i + 1; j < balls.size(); ++j) {
            const AVector d = balls[i].position - balls[j].position;
            const double sum = balls[i].radius + balls[j].radius;
            // The squared ratio of centre distance to the sum of radii: below 1 means overlap, and
            // 1 means touching.
            const double share = (d.x * d.x + d.y * d.y + d.z * d.z) / (sum * sum);
            if (share < closest.share) {
                closest = {share, i, j};
            }
        }
    }
    closest.share = std::sqrt(closest.share);
    return closest;
}
