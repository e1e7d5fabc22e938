// ABallShading: the look of one shaded ball, as a function of a point on its disc.
//
// The ball is lit from the upper left and seen from the front. Each colour channel is
//     ambient · nz + diffuse · wrap(n·L)² + specular · (n·H)^32
// where n is the sphere's normal, H the normal at the highlight and L the light that makes H the
// mirror direction toward the viewer. The three weights per channel are solved so that the
// picture shows the wanted colours at the centre, the highlight and the shaded lower right.
// Only +, -, *, / and sqrt are used, so every IEEE platform computes the same bytes.
#pragma once

#include <array>

namespace imagegen {

// A colour in 0..255 per channel, red, green, blue; fractional while being computed.
using AColour = std::array<double, 3>;

// What the picture must show, in picture pixels of the 342-pixel square.
struct ABallReference {
    AColour centre;     // at pixel (171, 171)
    AColour highlight;  // at pixel (120, 126)
    AColour lowerRight; // at pixel (280, 280)
};

// The three shading terms at one point of the unit disc, (u, v) with x right and y down.
struct AShadingTerms {
    double ambient = 0.0;
    double diffuse = 0.0;
    double specular = 0.0;
};

// The terms at (u, v); all zero outside the unit disc (u² + v² ≥ 1).
AShadingTerms ShadingTerms(double u, double v);

class ABallShading {
public:
    // Fits the weights to the three reference colours of the 342-pixel picture.
    explicit ABallShading(const ABallReference& reference);

    // The colour for the given terms, unclamped.
    AColour ColourOf(const AShadingTerms& terms) const;
    // The colour at (u, v) of the unit disc, unclamped; meaningful only inside the disc.
    AColour ColourAt(double u, double v) const { return ColourOf(ShadingTerms(u, v)); }

private:
    std::array<std::array<double, 3>, 3> weights{}; // [channel][ambient, diffuse, specular]
};

// Geometry of the 342-pixel ball picture: the disc spans pixels 0 to 340 in both directions.
constexpr int PICTURE_SIDE = 342;
constexpr double PICTURE_DISC_CENTRE = 170.5; // picture coordinates, pixel (i) covers [i, i+1)
constexpr double PICTURE_DISC_RADIUS = 170.5;
// Sub-samples per pixel along each axis; edge pixels get partial coverage.
constexpr int PICTURE_SUBSAMPLES = 4;

// The shading terms of one picture pixel, averaged over its sub-samples (outside ones count 0).
AShadingTerms PicturePixelTerms(int x, int y);

} // namespace imagegen
