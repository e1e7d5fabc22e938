#include "scene/SceneBuilding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <process.h> // _getpid
#else
#include <unistd.h> // getpid
#endif

#include "scene/SceneLayout.h"

namespace {

int StandardRandom() {
    return std::rand();
}

unsigned ThisProcessId() {
#ifdef _WIN32
    return static_cast<unsigned>(_getpid());
#else
    return static_cast<unsigned>(getpid());
#endif
}

// A 32-bit finaliser (MurmurHash3's): every input bit moves about half of the output bits.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

} // namespace

void SetSceneBox(ABallEnvironment& world, int width, int height) {
    // Assignment writes x, y and z; the box's w stays 0.
    world.boxMin = AVector(0.0, 0.0, 0.0);
    world.boxMax = AVector(width, height, 0.0);
}

unsigned SceneSeed(unsigned seconds, unsigned processId, unsigned offset) {
    const std::uint32_t mixed = Mix(static_cast<std::uint32_t>(seconds) ^
                                    Mix(static_cast<std::uint32_t>(processId) * 0x9E3779B9u));
    return static_cast<unsigned>(mixed + offset);
}

unsigned ProcessSceneSeed(unsigned offset) {
    return SceneSeed(static_cast<unsigned>(std::time(nullptr)), ThisProcessId(), offset);
}

unsigned SceneSeedFromTime(unsigned offset) {
    return static_cast<unsigned>(std::time(nullptr)) + offset;
}

void BuildBallScene(ABallEnvironment& world, int width, int height, int ballCount, unsigned seed,
                    const ASpriteFactory& makeSprite, const ASpriteRelease& releaseSprite) {
    std::srand(seed);
    ABall ball; // the working ball, reused for every ball
    ASceneLayout layout(width, height, ballCount, StandardRandom);
    for (int i = 0; i < ballCount; ++i) {
        const ASizeClass& sizeClass = layout.SizeBall(i, ball);
        ball.sprite = makeSprite(sizeClass.number, ball.diameter);
        if (layout.PlaceBall(ball)) {
            world.AddBall(ball);
        } else if (ball.sprite != nullptr) {
            releaseSprite(ball.sprite); // no room for this ball anywhere inside: left out
        }
    }
    std::srand(seed);
    GiveOpeningShot(world.balls, height, StandardRandom);
    world.ComputeAllWallTimes();
}

std::vector<int> RegionBallShares(const ARegion& region, std::size_t primary, int ballCount) {
    const std::vector<ARegionRect>& rects = region.Rects();
    std::vector<int> shares(rects.size(), 0);
    if (rects.empty() || ballCount <= 0) {
        return shares;
    }
    std::vector<double> areas;
    double total = 0.0;
    for (const ARegionRect& r : rects) {
        areas.push_back((r.right - r.left) * (r.bottom - r.top));
        total += areas.back();
    }
    // The primary first, then the others in order: the order of ties.
    std::vector<std::size_t> order{primary};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (i != primary) {
            order.push_back(i);
        }
    }
    std::vector<double> fractions(rects.size(), 0.0);
    int given = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const double quota = ballCount * (areas[i] / total);
        shares[i] = std::min(ballCount, static_cast<int>(std::floor(quota)));
        fractions[i] = quota - shares[i];
        given += shares[i];
    }
    while (given < ballCount) {
        std::size_t best = order.front();
        for (std::size_t i : order) {
            if (fractions[i] > fractions[best]) {
                best = i;
            }
        }
        ++shares[best];
        fractions[best] = -1.0;
        ++given;
        if (std::all_of(fractions.begin(), fractions.end(), [](double f) { return f < 0.0; })) {
            std::fill(fractions.begin(), fractions.end(), 0.0);
        }
    }
    for (std::size_t empty : order) {
        if (shares[empty] != 0) {
            continue;
        }
        std::size_t donor = order.front();
        for (std::size_t i : order) {
            if (shares[i] > shares[donor]) {
                donor = i;
            }
        }
        if (shares[donor] <= 1) {
            break;
        }
        --shares[donor];
        ++shares[empty];
    }
    return shares;
}

void BuildRegionScene(ABallEnvironment& world, const ARegion& region, const AScreenRect& primary,
                      int ballCount, unsigned seed, const ASpriteFactory& makeSprite,
                      const ASpriteRelease& releaseSprite) {
    world.SetRegion(region);
    const std::vector<AScreenRect>& screenRects = region.ScreenRects();
    if (screenRects.size() == 1) {
        BuildBallScene(world, screenRects.front().Width(), screenRects.front().Height(), ballCount,
                       seed, makeSprite, releaseSprite);
        return;
    }
    if (screenRects.empty()) {
        return;
    }
    const std::size_t primaryIndex = static_cast<std::size_t>(
        std::find(screenRects.begin(), screenRects.end(), primary) - screenRects.begin());
    const std::size_t first = primaryIndex < screenRects.size() ? primaryIndex : 0;
    const std::vector<int> shares = RegionBallShares(region, first, ballCount);
    std::vector<std::size_t> order{first};
    for (std::size_t i = 0; i < screenRects.size(); ++i) {
        if (i != first) {
            order.push_back(i);
        }
    }
    // Sizes of the int pixels a layout works in; a rectangle wider than an int is cut to it.
    const auto Side = [](double side) {
        return static_cast<int>(std::min(side, static_cast<double>(INT_MAX)));
    };
    const ARegionRect& primaryRect = region.Rects()[first];
    const int primaryWidth = Side(primaryRect.right - primaryRect.left);
    const int primaryHeight = Side(primaryRect.bottom - primaryRect.top);

    std::srand(seed);
    std::vector<std::vector<ABall>> monitorBalls(order.size());
    std::vector<ABall> placed; // every ball so far, in world coordinates
    ABall ball;                // the working ball, reused for every ball
    for (std::size_t m = 0; m < order.size(); ++m) {
        const ARegionRect& rect = region.Rects()[order[m]];
        const int count = shares[order[m]];
        // Sizes from the primary's height; the spiral in this monitor's own rectangle.
        const ASceneLayout sizing(primaryWidth, primaryHeight, count, StandardRandom);
        ASceneLayout layout(Side(rect.right - rect.left), Side(rect.bottom - rect.top), count,
                            StandardRandom);
        const std::size_t earlierMonitors = placed.size();
        for (int i = 0; i < count; ++i) {
            const ASizeClass& sizeClass = sizing.SizeBall(i, ball);
            ball.sprite = makeSprite(sizeClass.number, ball.diameter);
            bool kept = layout.PlaceBall(ball);
            if (kept) {
                ball.position = AVector(ball.position.x + rect.left, ball.position.y + rect.top,
                                        0.0, ball.position.w);
                for (std::size_t k = 0; k < earlierMonitors && kept; ++k) {
                    const AVector d = placed[k].position - ball.position;
                    kept = std::sqrt(d.x * d.x + d.y * d.y) > placed[k].radius + ball.radius;
                }
            }
            if (kept) {
                monitorBalls[m].push_back(ball);
                placed.push_back(ball);
            } else if (ball.sprite != nullptr) {
                releaseSprite(ball.sprite);
            }
        }
    }
    std::srand(seed);
    for (std::vector<ABall>& balls : monitorBalls) {
        GiveOpeningShot(balls, primaryHeight, StandardRandom);
        for (const ABall& b : balls) {
            world.AddBall(b);
        }
    }
    world.ComputeAllWallTimes();
}

double StepLength(int speed) {
    return speed * 0.05 * 1.2 + 0.3;
}
