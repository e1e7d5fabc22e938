/*
 * Sizes and places the balls of one scene and gives it its opening shot. SizeBall takes a ball's
 * size class from its index and its radius from at most one random draw. PlaceBall then tries the
 * outward spiral around the area's centre, whose angle and radius carry over from one ball to the
 * next. When the spiral fails, a grid scan picks the spot with the widest clearance. The centres
 * and radii placed so far sit in parallel vectors that every clearance test reads, so balls must
 * be sized and placed in index order.
 */
#include "scene/SceneLayout.h"

#include "collision/PortableMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr ASizeClass SIZE_CLASSES[4] = {
    {1, 0.006, 0.019},
    {2, 0.009114, 0.031},
    {3, 0.015625, 0.06},
    {4, 0.0390625, 0.1},
};

// 4π/3 as a double.
constexpr double SPHERE_VOLUME_FACTOR = 4.1887902047863905;
// A placed ball keeps this fraction of its radius as a gap to its neighbour.
constexpr double PLACEMENT_GAP = 0.05;
// At most about this many candidates in the scan for a free spot, so it stays quick.
constexpr double FREE_SPOT_CANDIDATES = 20000.0;

double Distance(const AVector& p, const AVector& c) {
    const AVector d = p - c;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

// The class comes from where i falls in n. For n = 20, balls 0 to 9 are class 1, 10 to 14 class 2,
// 15 to 18 class 3 and 19 class 4. With n = 10, ball 9 still passes 10i <= 9n, so no ball is class
// 4.
const ASizeClass& SizeClassOf(int i, int n) {
    if (2 * i < n) {
        return SIZE_CLASSES[0];
    }
    if (4 * i < 3 * n) {
        return SIZE_CLASSES[1];
    }
    if (10 * i <= 9 * n) {
        return SIZE_CLASSES[2];
    }
    return SIZE_CLASSES[3];
}

double BallRadius(const ASizeClass& sizeClass, int height, const ARandomSource& random) {
    // A height of zero or less makes no draw, so the random sequence is not advanced.
    const int r = height > 0 ? random() % height : 0;
    return r * sizeClass.randomFraction + height * sizeClass.fixedFraction;
}

double BallMass(double radius) {
    return radius * radius * radius * SPHERE_VOLUME_FACTOR;
}

double BallDiameter(double radius) {
    // Two pixels wider than the ball itself: a radius of 10 gives a diameter of 22.
    return 2.0 * radius + 2.0;
}

int SpriteSide(double diameter) {
    return static_cast<int>(diameter);
}

ASceneLayout::ASceneLayout(int width_, int height_, int ballCount_, ARandomSource random_)
    : width(width_), height(height_), ballCount(ballCount_), random(std::move(random_)) {
    // For 800 x 600 the half diagonal is 500, so spiralLimit is 501.
    const double hx = width * 0.5;
    const double hy = height * 0.5;
    // A candidate inside lies within half a diagonal of the centre; one pixel of slack.
    spiralLimit = std::sqrt(hx * hx + hy * hy) + 1.0;
}

const ASizeClass& ASceneLayout::SizeBall(int i, ABall& ball) const {
    const ASizeClass& c = SizeClassOf(i, ballCount);
    ball.radius = BallRadius(c, height, random);
    ball.mass = BallMass(ball.radius);
    ball.diameter = BallDiameter(ball.radius);
    return c;
}

bool ASceneLayout::Inside(const AVector& c, double diameter) const {
    const double half = diameter / 2;
    return c.x - half > 0 && c.x + half < width && c.y - half > 0 && c.y + half < height;
}

bool ASceneLayout::ClearOfEarlierBalls(const AVector& c, double radius) const {
    // The ball placed last is tested with the gap rule above; the ones before it only for
    // overlap, so the layout is the plain spiral's wherever that has no overlap.
    for (size_t k = 0; k + 1 < placedCentres.size(); ++k) {
        // Written as a negated test, so balls that exactly touch are counted as overlapping and
        // rejected.
        if (!(Distance(placedCentres[k], c) > placedRadii[k] + radius)) {
            return false;
        }
    }
    return true;
}

bool ASceneLayout::SearchSpiral(const ABall& ball, AVector& centre) {
    // theta and rho are members and keep their values between calls: each ball's search resumes
    // where the previous ball's ended, even when that search failed.
    lastSpiralTries = 0;
    // Once the spiral has left the area no later candidate can come back inside.
    while (lastSpiralTries < MAX_SPIRAL_TRIES && rho <= spiralLimit) {
        ++lastSpiralTries;
        theta = theta + SPIRAL_ANGLE_STEP;
        // Each step multiplies rho by 1 + 2/(3100 + 140 × ballCount). For 10 balls that is 1 +
        // 2/4500, so the spiral widens more slowly in fuller scenes.
        rho = rho + 2 * rho / (3100 + ballCount * 7000 * 0.02);
        const AVector c(width * 0.5 + rho * PortableCos(theta),
                        height * 0.5 + rho * PortableSin(theta), 0.0);
        const double d = Distance(previousCentre, c);
        if (Inside(c, ball.diameter) &&
            !(previousRadius + ball.radius + PLACEMENT_GAP * ball.radius > d) &&
            ClearOfEarlierBalls(c, ball.radius)) {
            centre = c;
            return true;
        }
    }
    return false;
}

bool ASceneLayout::SearchFreeSpot(const ABall& ball, AVector& centre) const {
    const double half = ball.diameter / 2;
    // A ball as wide or as tall as the area has no strictly-inside position.
    if (!(ball.diameter < width && ball.diameter < height)) {
        return false;
    }
    double step = ball.radius * 0.5;
    // The grid step is the larger of half the radius and the step that keeps about 20000
    // candidates. For 800 x 600 that is √24 ≈ 4.9, and never less than one pixel.
    step = std::max(step, std::sqrt(static_cast<double>(width) * height / FREE_SPOT_CANDIDATES));
    step = std::max(step, 1.0);
    const AVector middle(width * 0.5, height * 0.5, 0.0);
    // Strictly inside: start just past the near wall, with the grid centred on the free span.
    const double spanX = width - ball.diameter;
    const double spanY = height - ball.diameter;
    const int nx = static_cast<int>(spanX / step) + 1;
    const int ny = static_cast<int>(spanY / step) + 1;
    // The leftover span is split between both ends. With width 800, diameter 22 and step 5: spanX
    // = 778, nx = 156 and x0 = 11 + (778 − 775)/2 = 12.5.
    const double x0 = half + (spanX - (nx - 1) * step) * 0.5;
    const double y0 = half + (spanY - (ny - 1) * step) * 0.5;
    bool found = false;
    double bestGap = -1.0;
    double bestFromMiddle = 0.0;
    for (int iy = 0; iy < ny; ++iy) {
        for (int ix = 0; ix < nx; ++ix) {
            const AVector c(x0 + ix * step, y0 + iy * step, 0.0);
            if (!Inside(c, ball.diameter)) {
                continue;
            }
            // The smallest gap to any placed ball, beyond the required one.
            double gap = std::numeric_limits<double>::max();
            // Stops early once the gap goes negative, since that candidate is already rejected.
            for (size_t k = 0; k < placedCentres.size() && gap >= 0.0; ++k) {
                gap = std::min(gap, Distance(placedCentres[k], c) - placedRadii[k] -
                                        (1.0 + PLACEMENT_GAP) * ball.radius);
            }
            if (gap < 0.0) {
                continue;
            }
            const double fromMiddle = Distance(middle, c);
            // The widest gap wins, and on equal gaps the candidate nearer the centre wins. The
            // first valid candidate is always taken.
            if (!found || gap > bestGap || (gap == bestGap && fromMiddle < bestFromMiddle)) {
                found = true;
                bestGap = gap;
                bestFromMiddle = fromMiddle;
                centre = c;
            }
        }
    }
    return found;
}

bool ASceneLayout::PlaceBall(ABall& ball) {
    AVector centre;
    lastPlacedBySpiral = SearchSpiral(ball, centre);
    if (!lastPlacedBySpiral && !SearchFreeSpot(ball, centre)) {
        return false;
    }
    // Only x and y are set; z is zeroed and w is kept from the ball.
    ball.position = AVector(centre.x, centre.y, 0.0, ball.position.w);
    // Updated for a grid placement too, so the next spiral's gap rule is measured against this
    // ball.
    previousCentre = centre;
    previousRadius = ball.radius;
    placedCentres.push_back(centre);
    placedRadii.push_back(ball.radius);
    return true;
}

double OpeningShotSpeed(int height) {
    return height * 0.018229166666666668;
}

int DrawOpeningShotT(const ARandomSource& random) {
    for (int k = 0; k < MAX_OPENING_DRAWS; ++k) {
        // t falls in −100 to 99. Zero is drawn again because OpeningShotAngle divides by t; after
        // MAX_OPENING_DRAWS zeros, t is 1.
        const int t = random() % 200 - 100;
        if (t != 0) {
            return t;
        }
    }
    return 1;
}

double OpeningShotAngle(int t) {
    return 63.66197723675814 / t;
}

void GiveOpeningShot(std::vector<ABall>& balls, int height, const ARandomSource& random) {
    if (balls.empty()) {
        return;
    }
    const double speed0 = OpeningShotSpeed(height);
    const double angle = OpeningShotAngle(DrawOpeningShotT(random));
    // Only the first ball is set moving, and only in x and y. Every other ball's velocity stays as
    // the caller left it.
    balls.front().velocity.x = speed0 * PortableCos(angle);
    balls.front().velocity.y = speed0 * PortableSin(angle);
}

std::vector<ABall> LayOutBalls(int width, int height, int ballCount, const ARandomSource& random) {
    ASceneLayout layout(width, height, ballCount, random);
    std::vector<ABall> balls;
    ABall ball;
    for (int i = 0; i < ballCount; ++i) {
        layout.SizeBall(i, ball);
        // A ball with no room is dropped, so the result can hold fewer than ballCount balls. The
        // same ABall is reused, so fields not set by SizeBall or PlaceBall carry over from one
        // ball to the next.
        if (layout.PlaceBall(ball)) {
            balls.push_back(ball);
        }
    }
    return balls;
}
