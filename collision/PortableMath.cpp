#include "collision/PortableMath.h"

#include <cmath>

namespace {

// pi/2 split in three parts whose products with a small integer are exact (Cody and Waite), so
// x - k*pi/2 keeps its accuracy for moderate k.
constexpr double PIO2_1 = 1.5707963267341256e+00; // first 33 bits of pi/2
constexpr double PIO2_2 = 6.077100506303966e-11;  // next 33 bits
constexpr double PIO2_3 = 2.0222662487959506e-21; // remainder
constexpr double INV_PIO2 = 0.6366197723675814;   // 2/pi

// Taylor series of sin and cos on [-pi/4, pi/4]; the first omitted term is below 1e-19 there.
// Coefficients (-1)^k / (2k+1)! and (-1)^k / (2k)!, highest first for Horner's scheme.
double SinKernel(double x) {
    const double z = x * x;
    double p = 1.0 / 355687428096000.0; // 1/17!
    p = p * z - 1.0 / 1307674368000.0;  // 1/15!
    p = p * z + 1.0 / 6227020800.0;     // 1/13!
    p = p * z - 1.0 / 39916800.0;       // 1/11!
    p = p * z + 1.0 / 362880.0;         // 1/9!
    p = p * z - 1.0 / 5040.0;           // 1/7!
    p = p * z + 1.0 / 120.0;            // 1/5!
    p = p * z - 1.0 / 6.0;              // 1/3!
    // x + x^3 * p: the leading term is added last so that it dominates the rounding.
    return x + (x * z) * p;
}

double CosKernel(double x) {
    const double z = x * x;
    double q = -1.0 / 6402373705728000.0; // -1/18!
    q = q * z + 1.0 / 20922789888000.0;   // 1/16!
    q = q * z - 1.0 / 87178291200.0;      // 1/14!
    q = q * z + 1.0 / 479001600.0;        // 1/12!
    q = q * z - 1.0 / 3628800.0;          // 1/10!
    q = q * z + 1.0 / 40320.0;            // 1/8!
    q = q * z - 1.0 / 720.0;              // 1/6!
    q = q * z + 1.0 / 24.0;               // 1/4!
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    // 1 - z/2 + z^2 q, with the rounding error of 1 - hz carried into the small part.
    return w + (((1.0 - w) - hz) + (z * z) * q);
}

// Reduces x to r in [-pi/4, pi/4] (about) and the quadrant n mod 4.
double Reduce(double x, int& quadrant) {
    const double k = std::nearbyint(x * INV_PIO2);
    double q = std::fmod(k, 4.0); // exact
    if (q < 0.0) {
        q += 4.0;
    }
    quadrant = static_cast<int>(q);
    return ((x - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
}

// Coefficients c_k = (2k)! / (4^k (k!)^2 (2k+1)) of the series asin(x) = x + sum c_k x^(2k+1),
// k = 1 .. ASIN_TERMS; up to z^30 the truncation error stays below 1e-19 for |x| <= 0.5.
constexpr int ASIN_TERMS = 30;
struct AsinCoefficients {
    double c[ASIN_TERMS + 1];
    constexpr AsinCoefficients() : c{} {
        double ratio = 1.0; // (2k)! / (4^k (k!)^2), built up term by term
        for (int k = 1; k <= ASIN_TERMS; ++k) {
            ratio = ratio * (2.0 * k - 1.0) / (2.0 * k);
            c[k] = ratio / (2.0 * k + 1.0);
        }
    }
};
constexpr AsinCoefficients ASIN_COEFFICIENTS;

// asin(x) for |x| <= 0.5.
double AsinKernel(double x) {
    const double z = x * x;
    const double* c = ASIN_COEFFICIENTS.c;
    double p = c[ASIN_TERMS];
    for (int k = ASIN_TERMS - 1; k >= 1; --k) {
        p = p * z + c[k];
    }
    return x + (x * z) * p;
}

constexpr double PIO2_HI = 1.5707963267948966e+00; // pi/2 rounded
constexpr double PIO2_LO = 6.1232339957367660e-17; // pi/2 - PIO2_HI
constexpr double PI_HI = 3.1415926535897931e+00;
constexpr double PI_LO = 1.2246467991473532e-16;

// sin(r + quadrant * pi/2) for a reduced r; cosine is the sine one quadrant on.
double SinInQuadrant(double r, int quadrant) {
    switch (quadrant & 3) {
    case 0:
        return SinKernel(r);
    case 1:
        return CosKernel(r);
    case 2:
        return -SinKernel(r);
    default:
        return -CosKernel(r);
    }
}

} // namespace

double PortableSin(double x) {
    if (!std::isfinite(x)) {
        return x - x; // NaN
    }
    int n = 0;
    const double r = Reduce(x, n);
    return SinInQuadrant(r, n);
}

double PortableCos(double x) {
    if (!std::isfinite(x)) {
        return x - x; // NaN
    }
    int n = 0;
    const double r = Reduce(x, n);
    return SinInQuadrant(r, n + 1);
}

double PortableAcos(double x) {
    if (!(x >= -1.0 && x <= 1.0)) {
        return std::nan("");
    }
    if (x <= 0.5 && x >= -0.5) {
        // pi/2 - asin(x), with the low part of pi/2 applied before the high part.
        return PIO2_HI - (AsinKernel(x) - PIO2_LO);
    }
    if (x > 0.5) {
        // acos(x) = 2 asin(sqrt((1 - x) / 2)); 1 - x is exact here.
        return 2.0 * AsinKernel(std::sqrt((1.0 - x) * 0.5));
    }
    // acos(x) = pi - 2 asin(sqrt((1 + x) / 2)).
    return PI_HI - (2.0 * AsinKernel(std::sqrt((1.0 + x) * 0.5)) - PI_LO);
}
