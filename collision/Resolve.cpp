// ACollidingGroup::Resolve: the lossless, frictionless impact of the group's two balls, computed
// in a frame whose x axis is the line of centres.
#include <cmath>

#include "collision/Matrix.h"
#include "collision/PortableMath.h"
#include "world/CollidingGroup.h"

namespace {

constexpr double INV_PI = 0.3183098861837907; // 1/pi

double Dot(const AVector& a, const AVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const AVector& a) {
    return std::sqrt(Dot(a, a));
}

// Cosine of the angle between v and the unit x axis X; 1.0 when v has no length.
double CosToX(const AVector& v, const AVector& X) {
    const double lengths = Length(v) * Length(X);
    return lengths == 0.0 ? 1.0 : Dot(v, X) / lengths;
}

} // namespace

void ACollidingGroup::Resolve() {
    ABall& a = *first;
    ABall& b = *second;

    // Line of centres, turned to point into x >= 0 (the same line, so the law does not notice).
    AVector n = b.position - a.position;
    if (n.x < 0.0) {
        n.x = n.x * -1.0;
        n.y = n.y * -1.0;
    }
    const AVector X(1.0, 0.0, 0.0);
    const AVector P(n.x, n.y, 0.0);
    const AVector Q(n.x, 0.0, n.z);
    const double cosQ = CosToX(Q, X);
    const double cosP = CosToX(P, X);

    // The rotation F that carries the line of centres onto +x (about z, then about y).
    AMatrix mz;
    AMatrix my;
    AMatrix f;
    const double angleZ = PortableAcos(cosP) * 180.0 * INV_PI;
    const double signZ = n.y < 0.0 ? 1.0 : -1.0;
    mz.SetRotationZ(signZ * angleZ);
    const double angleY = PortableAcos(cosQ) * 180.0 * INV_PI;
    const double signY = n.z < 0.0 ? 1.0 : -1.0;
    my.SetRotationY(signY * angleY);
    f = mz * my;

    // Velocities in the turned frame; each lands in a fresh vector, so its w is 0.0.
    AVector ua;
    AVector ub;
    ua = f * a.velocity;
    ub = f * b.velocity;

    // One-dimensional lossless impact of the normal (x) components; y and z are kept.
    const double ma = a.mass;
    const double mb = b.mass;
    AVector na = ua;
    AVector nb = ub;
    na.x = ((ma - mb) * ua.x + 2.0 * mb * ub.x) / (ma + mb);
    nb.x = (2.0 * ma * ua.x + (mb - ma) * ub.x) / (ma + mb);

    f.Invert();
    a.velocity = f * na; // x, y, z written; the ball's own w stays
    b.velocity = f * nb;
}
