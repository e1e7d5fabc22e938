// AMatrix: a 4 x 4 matrix of doubles acting on AVector values as columns; rotations about z and y
// from angles in degrees, products and an in-place inverse by cofactors. A plain value, no heap.
#pragma once

#include "world/Vector.h"

class AMatrix {
public:
    AMatrix();
    AMatrix(const AMatrix&) = default;
    // Copies the sixteen elements; the target keeps its own conversion factors.
    AMatrix& operator=(const AMatrix& o);

    void SetIdentity();
    void SetRotationZ(double degrees);
    void SetRotationY(double degrees);
    void Invert();

    AMatrix operator*(const AMatrix& right) const;
    AVector operator*(const AVector& v) const;

    double degToRad; // pi / 180
    double radToDeg; // 180 / pi
    double m[4][4];  // row-major: m[i][j] is row i, column j
};
