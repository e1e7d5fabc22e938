// AVector: four doubles used for positions, velocities and box corners.
// Arithmetic works on x, y and z only; the fourth component w rides along (0.0 everywhere in the
// world) and is touched only by the 4 x 4 matrices of the collision response.
#pragma once

struct AVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    AVector() = default;
    AVector(double x_, double y_, double z_, double w_ = 0.0) : x(x_), y(y_), z(z_), w(w_) {}
    AVector(const AVector&) = default;

    // Assignment copies x, y and z and keeps the target's own w.
    AVector& operator=(const AVector& o) {
        x = o.x;
        y = o.y;
        z = o.z;
        return *this;
    }

    // The result's w is the left operand's w.
    AVector operator+(const AVector& o) const { return AVector(x + o.x, y + o.y, z + o.z, w); }
    AVector operator-(const AVector& o) const { return AVector(x - o.x, y - o.y, z - o.z, w); }
    AVector operator*(double k) const { return AVector(x * k, y * k, z * k, w); }
};
