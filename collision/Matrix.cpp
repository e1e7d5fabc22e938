/*
 * Implements AMatrix as a row-major 4 x 4 value. The rotation setters reset to identity and then
 * write a 2 x 2 block from PortableCos and PortableSin. Both products read the left operand by
 * rows, and Invert replaces the matrix with its inverse in place. Only construction sets degToRad
 * and radToDeg; operator= copies m alone.
 */
#include "collision/Matrix.h"

#include "collision/PortableMath.h"

// Every matrix starts as identity. The factors set here survive any later operator=, though the
// defaulted copy constructor copies them.
AMatrix::AMatrix() : degToRad(0.017453292519943295), radToDeg(57.29577951308232) {
    SetIdentity();
}

AMatrix& AMatrix::operator=(const AMatrix& o) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = o.m[i][j];
        }
    }
    return *this;
}

void AMatrix::SetIdentity() {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = i == j ? 1.0 : 0.0;
        }
    }
}

// Positive degrees turn +x toward +y. At 90, r = pi/2 gives c of about 6e-17 rather than 0, and s
// = 1. At 0, c is exactly 1 and s exactly 0, so the result is an exact identity.
void AMatrix::SetRotationZ(double degrees) {
    const double r = degrees * degToRad;
    const double c = PortableCos(r);
    const double s = PortableSin(r);
    SetIdentity();
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
}

// Positive degrees turn +z toward +x and +x toward -z, so 90 maps (1, 0, 0) to (0, 0, -1).
void AMatrix::SetRotationY(double degrees) {
    const double r = degrees * degToRad;
    const double c = PortableCos(r);
    const double s = PortableSin(r);
    SetIdentity();
    m[0][0] = c;
    m[0][2] = s;
    m[2][0] = -s;
    m[2][2] = c;
}

AMatrix AMatrix::operator*(const AMatrix& right) const {
    AMatrix r(*this); // conversion factors of the left operand
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Writes go to r, a separate copy, so a * a still reads unchanged elements.
            r.m[i][j] = m[i][0] * right.m[0][j] + m[i][1] * right.m[1][j] +
                        m[i][2] * right.m[2][j] + m[i][3] * right.m[3][j];
        }
    }
    return r;
}

AVector AMatrix::operator*(const AVector& v) const {
    AVector u;
    // A rotation's fourth row and column are those of identity, so w passes through and never
    // feeds x, y or z.
    u.x = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w;
    u.y = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w;
    u.z = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w;
    u.w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w;
    return u;
}

// Inverse by cofactors (adjugate over determinant), without pivoting. The caller inverts only
// rotations, whose determinant is 1; a singular matrix yields infinities or NaN, nothing else.
void AMatrix::Invert() {
    // s is the transpose of m, so the cofactors taken of s leave d holding the adjugate of m row
    // by row, ready to scale and copy back without reordering.
    double s[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            s[4 * j + i] = m[i][j];
        }
    }

    // Pair products of the lower half.
    const double p0 = s[10] * s[15];
    const double p1 = s[11] * s[14];
    const double p2 = s[9] * s[15];
    const double p3 = s[11] * s[13];
    const double p4 = s[9] * s[14];
    const double p5 = s[10] * s[13];
    const double p6 = s[8] * s[15];
    const double p7 = s[11] * s[12];
    const double p8 = s[8] * s[14];
    const double p9 = s[10] * s[12];
    const double p10 = s[8] * s[13];
    const double p11 = s[9] * s[12];

    // d[0..3] pair products of columns 2 and 3 of m with column 1; d[4..7] pair them with column
    // 0.
    double d[16];
    d[0] = (p0 * s[5] + p3 * s[6] + p4 * s[7]) - (p1 * s[5] + p2 * s[6] + p5 * s[7]);
    d[1] = (p1 * s[4] + p6 * s[6] + p9 * s[7]) - (p0 * s[4] + p7 * s[6] + p8 * s[7]);
    d[2] = (p2 * s[4] + p7 * s[5] + p10 * s[7]) - (p3 * s[4] + p6 * s[5] + p11 * s[7]);
    d[3] = (p5 * s[4] + p8 * s[5] + p11 * s[6]) - (p4 * s[4] + p9 * s[5] + p10 * s[6]);
    d[4] = (p1 * s[1] + p2 * s[2] + p5 * s[3]) - (p0 * s[1] + p3 * s[2] + p4 * s[3]);
    d[5] = (p0 * s[0] + p7 * s[2] + p8 * s[3]) - (p1 * s[0] + p6 * s[2] + p9 * s[3]);
    d[6] = (p3 * s[0] + p6 * s[1] + p11 * s[3]) - (p2 * s[0] + p7 * s[1] + p10 * s[3]);
    d[7] = (p4 * s[0] + p9 * s[1] + p10 * s[2]) - (p5 * s[0] + p8 * s[1] + p11 * s[2]);

    // Pair products of the upper half.
    const double q0 = s[2] * s[7];
    const double q1 = s[3] * s[6];
    const double q2 = s[1] * s[7];
    const double q3 = s[3] * s[5];
    const double q4 = s[1] * s[6];
    const double q5 = s[2] * s[5];
    const double q6 = s[0] * s[7];
    const double q7 = s[3] * s[4];
    const double q8 = s[0] * s[6];
    const double q9 = s[2] * s[4];
    const double q10 = s[0] * s[5];
    const double q11 = s[1] * s[4];

    d[8] = (q0 * s[13] + q3 * s[14] + q4 * s[15]) - (q1 * s[13] + q2 * s[14] + q5 * s[15]);
    d[9] = (q1 * s[12] + q6 * s[14] + q9 * s[15]) - (q0 * s[12] + q7 * s[14] + q8 * s[15]);
    d[10] = (q2 * s[12] + q7 * s[13] + q10 * s[15]) - (q3 * s[12] + q6 * s[13] + q11 * s[15]);
    d[11] = (q5 * s[12] + q8 * s[13] + q11 * s[14]) - (q4 * s[12] + q9 * s[13] + q10 * s[14]);
    d[12] = (q2 * s[10] + q5 * s[11] + q1 * s[9]) - (q4 * s[11] + q0 * s[9] + q3 * s[10]);
    d[13] = (q8 * s[11] + q0 * s[8] + q7 * s[10]) - (q6 * s[10] + q9 * s[11] + q1 * s[8]);
    d[14] = (q6 * s[9] + q11 * s[11] + q3 * s[8]) - (q10 * s[11] + q2 * s[8] + q7 * s[9]);
    d[15] = (q10 * s[10] + q4 * s[8] + q9 * s[9]) - (q8 * s[9] + q11 * s[10] + q5 * s[8]);

    // Expands along column 0 of m using the first four cofactors. For identity, det and f are
    // exactly 1, so its inverse is exact.
    const double det = s[0] * d[0] + s[1] * d[1] + s[2] * d[2] + s[3] * d[3];
    const double f = 1.0 / det;
    for (int k = 0; k < 16; ++k) {
        d[k] *= f;
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = d[4 * i + j];
        }
    }
}
