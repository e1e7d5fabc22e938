/*
 * Builds the ball worlds: one rectangle's world, one world over a region of several monitor
 * rectangles, and the reform of a region's world after the monitors change. Sizing and placing go
 * through ASceneLayout, which draws from the global std::rand through StandardRandom, so each
 * builder seeds that generator with the scene's seed first and again before the opening shot; any
 * other std::rand call in between would change the scene. Sprites come from the caller's factory.
 * The sprite of every ball left out goes back through the release callback or, when reforming, is
 * returned to the caller.
 */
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

// Hands the layout and GiveOpeningShot the global generator, so what they draw follows the last
// std::srand.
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
    // The world spans 0 to width and 0 to height, flat in z.
    world.boxMax = AVector(width, height, 0.0);
}

// The process id is mixed on its own and then again with the seconds, so two processes started in
// the same second still get different seeds. The offset is added after mixing, so the scenes of
// one process take consecutive seeds.
unsigned SceneSeed(unsigned seconds, unsigned processId, unsigned offset) {
    const std::uint32_t mixed = Mix(static_cast<std::uint32_t>(seconds) ^
                                    Mix(static_cast<std::uint32_t>(processId) * 0x9E3779B9u));
    return static_cast<unsigned>(mixed + offset);
}

unsigned ProcessSceneSeed(unsigned offset) {
    return SceneSeed(static_cast<unsigned>(std::time(nullptr)), ThisProcessId(), offset);
}

// Seed T for offset 0 at second T, T+1 for offset 1, and so on.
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
        // The sprite is made before placing, so a ball that finds no room must hand its sprite
        // back.
        ball.sprite = makeSprite(sizeClass.number, ball.diameter);
        if (layout.PlaceBall(ball)) {
            world.AddBall(ball);
        } else if (ball.sprite != nullptr) {
            releaseSprite(ball.sprite); // no room for this ball anywhere inside: left out
        }
    }
    // Reseeded so the shot's draws start at the same point for a seed, however many numbers
    // placing took.
    std::srand(seed);
    GiveOpeningShot(world.balls, height, StandardRandom);
    world.ComputeAllWallTimes();
}

std::vector<int> RegionBallShares(const ARegion& region, std::size_t primary, int ballCount) {
    const std::vector<ARegionRect>& rects = region.Rects();
    std::vector<int> shares(rects.size(), 0);
    // No rectangles or no balls: every share stays 0.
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
        // Largest remainder by area: areas 3 and 1 with 10 balls give quotas 7.5 and 2.5, floors 7
        // and 2, and the one ball left goes to the first in `order` of the tied fractions 0.5,
        // giving 8 and 2.
        const double quota = ballCount * (areas[i] / total);
        shares[i] = std::min(ballCount, static_cast<int>(std::floor(quota)));
        fractions[i] = quota - shares[i];
        given += shares[i];
    }
    while (given < ballCount) {
        std::size_t best = order.front();
        for (std::size_t i : order) {
            // Strict comparison: on equal fractions the earlier entry of `order` wins, which is
            // the primary first.
            if (fractions[i] > fractions[best]) {
                best = i;
            }
        }
        ++shares[best];
        // A monitor that got an extra ball waits until all have had one; then all fractions
        // restart at 0 and ties go by order.
        fractions[best] = -1.0;
        ++given;
        if (std::all_of(fractions.begin(), fractions.end(), [](double f) { return f < 0.0; })) {
            std::fill(fractions.begin(), fractions.end(), 0.0);
        }
    }
    // Each empty monitor takes one ball from the largest share, first in order on ties. This only
    // happens while that share is above one, so with one ball over two monitors the shares 1 and 0
    // stay as they are.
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
    // A primary rectangle not found among the region's rectangles leaves the first rectangle to
    // lead.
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
                // The layout works from its own (0, 0); the rectangle's corner moves the ball into
                // world coordinates, keeping w.
                ball.position = AVector(ball.position.x + rect.left, ball.position.y + rect.top,
                                        0.0, ball.position.w);
                // A ball near an edge shared with an earlier monitor can reach across it. This
                // monitor's layout does not know the earlier monitors' balls, so the ball is
                // tested against them here and left out if it touches one.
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
    // Reseeded as in BuildBallScene; each monitor's balls get their shot in turn from the one
    // stream, scaled by the primary's height.
    std::srand(seed);
    for (std::vector<ABall>& balls : monitorBalls) {
        GiveOpeningShot(balls, primaryHeight, StandardRandom);
        for (const ABall& b : balls) {
            world.AddBall(b);
        }
    }
    world.ComputeAllWallTimes();
}

namespace {

constexpr double PI = 3.14159265358979323846;

// Whether the ball lies inside `rect` and clear of every ball in `others`.
bool FitsAmong(const ABall& ball, const ARegionRect& rect, const std::vector<ABall>& others) {
    // The whole ball must lie inside the rectangle, not just its centre.
    const AVector& p = ball.position;
    if (p.x - ball.radius < rect.left || p.x + ball.radius > rect.right ||
        p.y - ball.radius < rect.top || p.y + ball.radius > rect.bottom) {
        return false;
    }
    return std::none_of(others.begin(), others.end(), [&ball](const ABall& other) {
        const double dx = other.position.x - ball.position.x;
        const double dy = other.position.y - ball.position.y;
        const double reach = other.radius + ball.radius;
        // Touching counts as overlapping.
        return dx * dx + dy * dy <= reach * reach;
    });
}

// Distance from the point to the rectangle (0 inside it).
double DistanceTo(const ARegionRect& rect, double x, double y) {
    // For a rectangle from 0 to 100 and the point (130, 50), dx is 30 and dy is 0, giving 30.
    const double dx = std::max({rect.left - x, 0.0, x - rect.right});
    const double dy = std::max({rect.top - y, 0.0, y - rect.bottom});
    return std::sqrt(dx * dx + dy * dy);
}

// Places the ball in `rect` at the free place nearest to its centre: rings of candidates around
// the centre, a radius apart. False when none is free.
bool PlaceNearCentre(ABall& ball, const ARegionRect& rect, const std::vector<ABall>& others) {
    const double centreX = (rect.left + rect.right) * 0.5;
    const double centreY = (rect.top + rect.bottom) * 0.5;
    // At least one pixel, so the rings move outward even for a tiny ball.
    const double step = std::max(ball.radius, 1.0);
    const double reach = std::max(rect.right - rect.left, rect.bottom - rect.top);
    for (double distance = 0.0; distance <= reach; distance += step) {
        // Candidates around the ring about a step apart, at least one.
        const int count = std::max(1, static_cast<int>(2.0 * PI * distance / step));
        for (int k = 0; k < count; ++k) {
            const double angle = 2.0 * PI * k / count;
            ball.position.x = centreX + distance * std::cos(angle);
            ball.position.y = centreY + distance * std::sin(angle);
            if (FitsAmong(ball, rect, others)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<ASpriteHandle> ReformRegionScene(ABallEnvironment& world, const ARegion& before,
                                             const ARegion& region) {
    // Screen positions stay: world coordinates move by the change of the bounding box's corner.
    const double shiftX = before.OriginX() - region.OriginX();
    const double shiftY = before.OriginY() - region.OriginY();
    std::vector<ABall> kept;
    std::vector<ABall> homeless;
    for (ABall ball : world.balls) {
        ball.position.x += shiftX;
        ball.position.y += shiftY;
        // A ball stays where it is only if the new region holds it and it is clear of every ball
        // kept before it in the list.
        bool stays = !region.IsEmpty() && region.Contains(ball);
        stays = stays && std::none_of(kept.begin(), kept.end(), [&ball](const ABall& other) {
                    const double dx = other.position.x - ball.position.x;
                    const double dy = other.position.y - ball.position.y;
                    const double reach = other.radius + ball.radius;
                    return dx * dx + dy * dy <= reach * reach;
                });
        (stays ? kept : homeless).push_back(ball);
    }
    std::vector<ASpriteHandle> dropped;
    for (ABall& ball : homeless) {
        std::vector<std::size_t> order(region.Rects().size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        const double x = ball.position.x;
        const double y = ball.position.y;
        // Nearest rectangles are tried first; stable sorting keeps region order among equal
        // distances.
        std::stable_sort(order.begin(), order.end(), [&region, x, y](std::size_t a, std::size_t b) {
            return DistanceTo(region.Rects()[a], x, y) < DistanceTo(region.Rects()[b], x, y);
        });
        // The ball goes near the centre of the first rectangle that has room, tested against all
        // balls kept so far, including earlier re-placed ones.
        const bool placed = std::any_of(order.begin(), order.end(), [&](std::size_t i) {
            return PlaceNearCentre(ball, region.Rects()[i], kept);
        });
        if (placed) {
            kept.push_back(ball);
        } else if (ball.sprite != nullptr) {
            // Sprites of balls with no room anywhere are returned for the caller to release; this
            // function releases nothing.
            dropped.push_back(ball.sprite);
        }
    }
    // The new walls are set before the wall times are recomputed for the new ball list.
    world.SetRegion(region);
    world.ClearCollidingGroups();
    world.balls = std::move(kept);
    world.ComputeAllWallTimes();
    return dropped;
}

double StepLength(int speed) {
    // Grows linearly with the setting: speed 1 gives 0.36 and speed 20 gives 1.5.
    return speed * 0.05 * 1.2 + 0.3;
}
