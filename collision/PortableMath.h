// Sine, cosine and arc cosine computed only from IEEE basic operations (+, -, *, / and sqrt,
// which every conforming platform rounds the same way), so the collision response gives the same
// doubles natively, under MinGW and with any other compiler. The platforms' own libm functions
// differ in the last bit, which would let the same scene drift apart from one build to another.
// Accuracy is within about one unit in the last place; they are not meant as general replacements.
#pragma once

// Sine of x radians. Exact reduction for |x| up to about 1e5; beyond that accuracy degrades.
double PortableSin(double x);
// Cosine of x radians, same range as PortableSin.
double PortableCos(double x);
// Arc cosine in radians, [0, pi] for x in [-1, 1]; NaN outside.
double PortableAcos(double x);
