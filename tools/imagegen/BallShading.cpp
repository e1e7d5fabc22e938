/*
 * Turns a point of the ball's disc into three shading terms, then fits per-channel weights so
 * those terms give the reference colours. PicturePixelTerms averages ShadingTerms over a 4 x 4
 * grid inside one pixel. The ABallShading constructor solves its weights on exactly those
 * averages, so ColourOf applied to the same averages lands on the reference colours at the three
 * reference pixels. The light and highlight directions are recomputed from the constants on every
 * call, and no state is shared.
 */
#include "BallShading.h"

#include <cmath>

namespace imagegen {

namespace {

// The highlight's pixel centre (120, 126) of the picture, as a normal of the unit sphere.
constexpr double HIGHLIGHT_U = (120.5 - PICTURE_DISC_CENTRE) / PICTURE_DISC_RADIUS;
constexpr double HIGHLIGHT_V = (126.5 - PICTURE_DISC_CENTRE) / PICTURE_DISC_RADIUS;
// How far the diffuse light wraps past the terminator; softens the shadow's edge.
constexpr double DIFFUSE_WRAP = 0.5;

struct ANormal {
    double x, y, z;
};

// With centre and radius both 170.5, u = -50/170.5 ≈ -0.293 and v = -44/170.5 ≈ -0.258, so the
// normal's z is about 0.921.
ANormal HighlightNormal() {
    return {HIGHLIGHT_U, HIGHLIGHT_V,
            std::sqrt(1.0 - HIGHLIGHT_U * HIGHLIGHT_U - HIGHLIGHT_V * HIGHLIGHT_V)};
}

// The light direction whose mirror image about the highlight normal points at the viewer (0, 0, 1).
ANormal LightDirection() {
    const ANormal h = HighlightNormal();
    // Mirrors the view (0, 0, 1) about h as 2(h·view)h − view, where h·view is h.z; with h.z ≈
    // 0.921 the light's z is 2·0.847 − 1 ≈ 0.695.
    return {2.0 * h.z * h.x, 2.0 * h.z * h.y, 2.0 * h.z * h.z - 1.0};
}

double Power32(double x) {
    // Five squarings give x², x⁴, x⁸, x¹⁶ and then x³².
    for (int i = 0; i < 5; ++i) {
        x = x * x;
    }
    return x;
}

// Solves m · w = c for w by Cramer's rule (3 x 3).
std::array<double, 3> Solve3(const std::array<std::array<double, 3>, 3>& m,
                             const std::array<double, 3>& c) {
    auto det = [](const std::array<std::array<double, 3>, 3>& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    // Each unknown is the determinant with column k replaced by c, divided by d; the three
    // reference rows must be independent so that d is not zero.
    const double d = det(m);
    std::array<double, 3> w{};
    for (int k = 0; k < 3; ++k) {
        auto mk = m;
        for (int r = 0; r < 3; ++r) {
            mk[r][k] = c[r];
        }
        w[k] = det(mk) / d;
    }
    return w;
}

} // namespace

AShadingTerms ShadingTerms(double u, double v) {
    const double r2 = u * u + v * v;
    if (r2 >= 1.0) {
        return {};
    }
    const ANormal n{u, v, std::sqrt(1.0 - r2)};
    const ANormal l = LightDirection();
    const ANormal h = HighlightNormal();
    const double nl = n.x * l.x + n.y * l.y + n.z * l.z;
    const double nh = n.x * h.x + n.y * h.y + n.z * h.z;
    // Maps n·L from [-0.5, 1] onto [0, 1]: n·L = 0 gives 1/3, or 1/9 once squared, so the shade
    // fades out past the terminator.
    double wrapped = (nl + DIFFUSE_WRAP) / (1.0 + DIFFUSE_WRAP);
    wrapped = wrapped > 0.0 ? wrapped : 0.0;
    AShadingTerms t;
    t.ambient = n.z;
    t.diffuse = wrapped * wrapped;
    t.specular = nh > 0.0 ? Power32(nh) : 0.0;
    return t;
}

AShadingTerms PicturePixelTerms(int x, int y) {
    AShadingTerms sum;
    const double step = 1.0 / PICTURE_SUBSAMPLES;
    for (int sy = 0; sy < PICTURE_SUBSAMPLES; ++sy) {
        for (int sx = 0; sx < PICTURE_SUBSAMPLES; ++sx) {
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel; for pixel 341 every sample lies
            // past the rim, so its terms are zero.
            const double px = x + (sx + 0.5) * step;
            const double py = y + (sy + 0.5) * step;
            const AShadingTerms t = ShadingTerms((px - PICTURE_DISC_CENTRE) / PICTURE_DISC_RADIUS,
                                                 (py - PICTURE_DISC_CENTRE) / PICTURE_DISC_RADIUS);
            sum.ambient += t.ambient;
            sum.diffuse += t.diffuse;
            sum.specular += t.specular;
        }
    }
    // Dividing by all 16 samples, inside or not, darkens rim pixels in proportion to how much of
    // them the disc covers.
    const double n = PICTURE_SUBSAMPLES * PICTURE_SUBSAMPLES;
    return {sum.ambient / n, sum.diffuse / n, sum.specular / n};
}

ABallShading::ABallShading(const ABallReference& reference) {
    // Fit on the averaged pixel terms, so the rendered pixels hit the references exactly.
    const AShadingTerms at[3] = {PicturePixelTerms(171, 171), PicturePixelTerms(120, 126),
                                 PicturePixelTerms(280, 280)};
    std::array<std::array<double, 3>, 3> m{};
    for (int r = 0; r < 3; ++r) {
        // Rows are the reference pixels and columns the three terms; every channel uses the same
        // matrix, and only the right-hand side changes.
        m[r] = {at[r].ambient, at[r].diffuse, at[r].specular};
    }
    for (int c = 0; c < 3; ++c) {
        weights[c] =
            Solve3(m, {reference.centre[c], reference.highlight[c], reference.lowerRight[c]});
    }
}

AColour ABallShading::ColourOf(const AShadingTerms& t) const {
    AColour out{};
    for (int c = 0; c < 3; ++c) {
        // Linear in the terms and not clamped, so results may fall below 0 or above 255.
        out[c] = weights[c][0] * t.ambient + weights[c][1] * t.diffuse + weights[c][2] * t.specular;
    }
    return out;
}

} // namespace imagegen
