// When two balls first touch: the rule behind ABallEnvironment::ContactTime and
// BuildCollidingGroups. The pair touches at the smallest t ≥ 0 with |d + w t| = R, where d and w
// are the differences of the centres and of the velocities and R the sum of the radii:
// a root of a t² + b t + c = 0 with a = w·w, b = 2 d·w and c = d·d − R².
//
// BuildCollidingGroups asks this of every pair in every event iteration, and nearly every pair is
// apart and does not meet. A cheap test settles those before the full rule runs; both live here so
// that the tests can hold the one against the other.
#pragma once

#include <cmath>

#include "world/Ball.h"

// The terms of a pair's quadratic, in the one order of operations every build keeps.
struct APairTerms {
    double R; // sum of the radii
    double c; // |d|² − R²: above zero while the balls are apart
    double b; // 2 d·w: below zero while they approach
    double a; // |w|²
};

inline APairTerms PairTerms(const ABall& first, const ABall& second) {
    const double dx = first.position.x - second.position.x;
    const double dy = first.position.y - second.position.y;
    const double dz = first.position.z - second.position.z;
    const double wx = first.velocity.x - second.velocity.x;
    const double wy = first.velocity.y - second.velocity.y;
    const double wz = first.velocity.z - second.velocity.z;
    const double R = first.radius + second.radius;
    const double c = (dx * dx + dy * dy + dz * dz) - R * R;
    const double b = 2.0 * (dx * wx + dy * wy + dz * wz);
    const double a = wx * wx + wy * wy + wz * wz;
    return {R, c, b, a};
}

// Largest coordinate magnitude of the box.
double BoxExtent(const AVector& boxMin, const AVector& boxMax);

// Contact time of a pair with c ≤ 0 and b < 0 that touches to within rounding: 0 when it
// approaches clearly, NO_COLLISION when it does not. Negative when the pair overlaps more deeply,
// which leaves it to the rule for overlapping pairs. Never inlined: it runs for touching pairs
// only, and inlined into the pair loop it made the compiler keep values in memory on every pair.
[[gnu::cold, gnu::noinline]] double ContactTimeWithinRounding(const ABall& first,
                                                              const ABall& second, double R,
                                                              double c, double b, double boxExtent);

// The full rule: smallest non-negative t with |d + w t| = R, or NO_COLLISION, the first moment the
// surfaces meet. Grazing paths, separating pairs and overlapping pairs (roots of opposite sign)
// give NO_COLLISION; a NaN fails the final test and counts as no contact.
//
// A pair whose c is at or below zero only by rounding touches now: contact time 0 if it clearly
// approaches, NO_COLLISION if it does not. Without this a touching pair with c a hair below zero
// counted as overlapping and passed through each other, and one with c exactly zero and b below
// zero only by rounding was resolved at time 0 again and again.
inline double FullPairContactTime(const ABall& first, const ABall& second, const APairTerms& q,
                                  double boxExtent) {
    const double R = q.R;
    const double c = q.c;
    const double b = q.b;
    const double a = q.a;
    if (c <= 0.0 && b < 0.0) {
        const double t = ContactTimeWithinRounding(first, second, R, c, b, boxExtent);
        if (t >= 0.0) {
            return t;
        }
    }
    if (!(b * b > 4.0 * a * c)) {
        return NO_COLLISION;
    }
    const double s = std::sqrt(b * b - 4.0 * a * c);
    const double r1 = (-b + s) / (2.0 * a);
    const double r2 = (-b - s) / (2.0 * a);
    const double candidate = r2 < r1 ? r2 : r1;
    return candidate >= 0.0 ? candidate : NO_COLLISION;
}

// True only for pairs for which the full rule gives NO_COLLISION: apart (c > 0, so the touching
// rule does not apply) and either missing each other (no real root) or not approaching (b ≥ 0, or
// NaN). These are nearly all pairs; the two tests on terms that the full rule computes anyway
// settle them without the touching check, and the second spares separating pairs the square root
// and divisions.
//
// Why b ≥ 0 gives NO_COLLISION in floating point too, not only in exact arithmetic: the full rule
// passes its discriminant test only when fl(b²) > fl(4a·c) ≥ 0, and then b > 0, 4a is finite and
// the root s is above zero. So −b − s < 0, and r2 = (−b − s)/(2a) < 0: −∞ when a = 0, and for a > 0
// it cannot round to −0, which would need a ≥ b·2^1074, so b < 2^−52 (4a is finite) and, as
// c ≥ 2^−1074, 4a·c ≥ 4b > b², failing the test. The candidate is r2, or r1 when r1 ≤ r2, or NaN:
// never ≥ 0.
inline bool ApartAndNotMeeting(const APairTerms& q) {
    if (!(q.b * q.b > 4.0 * q.a * q.c) && q.c > 0.0) {
        return true;
    }
    return !(q.b < 0.0) && q.c > 0.0;
}

// The rule as the world uses it: the full rule for every pair the cheap test leaves.
inline double PairContactTime(const ABall& first, const ABall& second, double boxExtent) {
    const APairTerms q = PairTerms(first, second);
    if (ApartAndNotMeeting(q)) {
        return NO_COLLISION;
    }
    return FullPairContactTime(first, second, q, boxExtent);
}
