/*
 * Checks AMatrix with GoogleTest. Construction and zero-angle rotations must give exact identity,
 * and each rotation's sign must turn the expected way. Products must follow row times column, and
 * assignment must copy elements but not conversion factors. Invert must undo both rotations and a
 * non-orthogonal matrix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collision/Matrix.h"

namespace {

// A tol of 0.0 makes EXPECT_NEAR an exact comparison, used where no rounding can occur.
void ExpectIdentity(const AMatrix& a, double tol) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(a.m[i][j], i == j ? 1.0 : 0.0, tol) << "element " << i << "," << j;
        }
    }
}

TEST(Matrix, NewMatrixIsIdentity) {
    AMatrix a;
    ExpectIdentity(a, 0.0);
}

struct RotationCase {
    const char* name;
    bool aboutZ;
    double degrees;
    AVector in;
    AVector out;
};

// Directions of the two rotations; w passes through unchanged.
const RotationCase kRotations[] = {
    {"z +90 turns +x to +y", true, 90.0, {1, 0, 0, 0}, {0, 1, 0, 0}},
    {"z -90 turns +x to -y", true, -90.0, {1, 0, 0, 0}, {0, -1, 0, 0}},
    {"z 180 reverses x and y", true, 180.0, {1, 2, 3, 0}, {-1, -2, 3, 0}},
    {"y +90 turns +x to -z", false, 90.0, {1, 0, 0, 0}, {0, 0, -1, 0}},
    {"y +90 turns +z to +x", false, 90.0, {0, 0, 1, 0}, {1, 0, 0, 0}},
    {"z keeps w", true, 37.0, {0, 0, 0, 5}, {0, 0, 0, 5}},
    {"y keeps w", false, -123.0, {0, 0, 0, -2}, {0, 0, 0, -2}},
};

TEST(Matrix, RotationsTurnTheWayTheirSignSays) {
    for (const RotationCase& c : kRotations) {
        AMatrix r;
        if (c.aboutZ) {
            r.SetRotationZ(c.degrees);
        } else {
            r.SetRotationY(c.degrees);
        }
        const AVector u = r * c.in;
        EXPECT_NEAR(u.x, c.out.x, 1e-15) << c.name;
        EXPECT_NEAR(u.y, c.out.y, 1e-15) << c.name;
        EXPECT_NEAR(u.z, c.out.z, 1e-15) << c.name;
        // w is compared exactly: a rotation's fourth row is 0 0 0 1, so u.w is w times 1 plus
        // zeros.
        EXPECT_EQ(u.w, c.out.w) << c.name;
    }
}

TEST(Matrix, ZeroAngleRotationsAreExactlyIdentity) {
    AMatrix z;
    z.SetRotationZ(0.0);
    ExpectIdentity(z, 0.0);
    AMatrix y;
    y.SetRotationY(0.0);
    ExpectIdentity(y, 0.0);
}

TEST(Matrix, OppositeRotationsMultiplyToIdentity) {
    // The tiny 1e-7 and the beyond-a-turn -271.25 degrees cover small angles and angles far
    // outside one quadrant. The 2e-16 tolerance allows for the rounding of c*c + s*s on the
    // diagonal.
    for (double a : {1e-7, 13.0, 45.0, 90.0, 179.5, -271.25}) {
        AMatrix p;
        AMatrix q;
        p.SetRotationZ(a);
        q.SetRotationZ(-a);
        ExpectIdentity(p * q, 2e-16);
        p.SetRotationY(a);
        q.SetRotationY(-a);
        ExpectIdentity(p * q, 2e-16);
    }
}

TEST(Matrix, ProductFollowsRowTimesColumn) {
    AMatrix a;
    AMatrix b;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a.m[i][j] = i * 4 + j + 1;       // 1 .. 16
            b.m[i][j] = (i == j) + (j == 3); // identity plus ones in the last column
        }
    }
    const AMatrix r = a * b;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(r.m[i][j], a.m[i][j]);
        }
        // Worked row 0: a is 1 2 3 4, so r.m[0][3] = 1 + 2 + 3 + 2*4 = 14, while columns 0 to 2
        // copy a.
        EXPECT_EQ(r.m[i][3], a.m[i][0] + a.m[i][1] + a.m[i][2] + 2.0 * a.m[i][3]);
    }
    // Neither operand changed.
    EXPECT_EQ(a.m[2][1], 10.0);
    EXPECT_EQ(b.m[0][3], 1.0);
}

TEST(Matrix, VectorProductUsesAllFourComponents) {
    AMatrix a;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a.m[i][j] = i * 4 + j + 1;
        }
    }
    const AVector u = a * AVector(1, 10, 100, 1000);
    // Row 0 is 1 2 3 4, so u.x = 1 + 20 + 300 + 4000 = 4321; the nonzero w shows the fourth column
    // is used.
    EXPECT_EQ(u.x, 4321.0);
    EXPECT_EQ(u.y, 8765.0);
    EXPECT_EQ(u.z, 13209.0);
    EXPECT_EQ(u.w, 17653.0);
}

// A spoiled factor in the source must not reach the target: the target still turns by degrees.
TEST(Matrix, AssignmentCopiesElementsButKeepsConversionFactors) {
    AMatrix src;
    src.SetRotationZ(30.0);
    // A factor of 1 would make 90 mean 90 radians. If operator= copied it, the later
    // SetRotationZ(90) would miss (0, 1).
    src.degToRad = 1.0;
    AMatrix dst;
    dst = src;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(dst.m[i][j], src.m[i][j]);
        }
    }
    dst.SetRotationZ(90.0);
    const AVector turned = dst * AVector(1, 0, 0, 0);
    EXPECT_NEAR(turned.x, 0.0, 1e-15);
    EXPECT_NEAR(turned.y, 1.0, 1e-15);
}

TEST(Matrix, InverseOfIdentityIsExactlyIdentity) {
    AMatrix a;
    a.Invert();
    ExpectIdentity(a, 0.0);
}

TEST(Matrix, InverseOfRotationIsItsTranspose) {
    for (double a : {0.5, 30.0, 90.0, -60.0, 200.0}) {
        AMatrix r;
        AMatrix ry;
        r.SetRotationZ(a);
        ry.SetRotationY(a / 3.0);
        AMatrix f;
        f = r * ry;
        AMatrix inv;
        // inv = f goes through operator=, leaving f intact to compare against its transpose.
        inv = f;
        inv.Invert();
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // 4e-16 absorbs the rounding of the cofactor sums and of the division by a det
                // near 1.
                EXPECT_NEAR(inv.m[i][j], f.m[j][i], 4e-16) << a << " element " << i << "," << j;
            }
        }
    }
}

TEST(Matrix, InverseOfGeneralMatrix) {
    // A non-orthogonal matrix with a known inverse: upper triangular with ones and a scale.
    AMatrix a;
    a.m[0][1] = 2.0;
    a.m[1][2] = 3.0;
    a.m[2][3] = 4.0;
    a.m[3][3] = 2.0;
    AMatrix inv;
    inv = a;
    inv.Invert();
    ExpectIdentity(a * inv, 1e-15);
    ExpectIdentity(inv * a, 1e-15);
}

} // namespace
