/*
 * Quaternion arithmetic for rotations: axis-angle and matrix conversion, Hamilton product,
 * logarithm and exponential, and the interpolators built on them. slerp mixes two quaternions
 * through Blend, squad nests three slerps, tangent joins two lnDif logarithms through exp, and
 * trackball lifts screen points with Lift into the axis-angle set, sharing its negated half angle.
 */
#include "math3d/MQuat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "math3d/M4x4.h"

namespace Math3d {

namespace {

// The next axis in the cycle x -> y -> z -> x.
constexpr int nxt[3] = {1, 2, 0};

// Radius of the trackball sphere; Lift switches to the hyperbolic sheet at radius/√2 from the
// centre.
constexpr float kBallRadius = 0.8f;

// A view-plane point lifted onto the trackball: the height goes into the second component.
M3d Lift(const M2d& p) {
    const float d = std::sqrt(p.x() * p.x() + p.y() * p.y());
    // Sphere height inside, r²/(2d) outside; both give r/√2 at d = r/√2, so the surface has no
    // step. Example: p = (0, 0) gives height 0.8.
    const float h = d < kBallRadius / std::sqrt(2.0f) ? std::sqrt(kBallRadius * kBallRadius - d * d)
                                                      : kBallRadius * kBallRadius / 2.0f / d;
    return M3d(p.x(), h, p.y());
}

// How far from -1 the dot product of two unit quaternions may lie for them to count as
// opposite. A Float32 unit quaternion's squared length is 1 only within a few units of rounding
// (FLT_EPSILON), and the dot product's four products and three sums add a few more, so a and -a
// give c + 1 anywhere within about 4 FLT_EPSILON of 0 (either sign). Interpolating there would
// blend the two with nearly equal weights into nearly nothing.
constexpr float kOpposite = 8 * FLT_EPSILON;

// k0 * a + k1 * b.
MQuat Blend(float k0, const MQuat& a, float k1, const MQuat& b) {
    return MQuat(k0 * a.x() + k1 * b.x(), k0 * a.y() + k1 * b.y(), k0 * a.z() + k1 * b.z(), k0 * a.w() + k1 * b.w());
}

} // namespace

float& MQuat::component(int i) {
    // Out-of-range indices get a thread-local scratch value zeroed on each call, so writes through
    // it never reach q.
    if (i >= 0 && i < 4) return q[i];
    static thread_local float scratch;
    scratch = 0.0f;
    return scratch;
}

MQuat& MQuat::set(float x, float y, float z, float w) {
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
    return *this;
}

MQuat& MQuat::set(const M3d& axis, float angle) {
    const float l = axis.length();
    if (l < kEpsilon) return identity();
    const float h = -angle / 2.0f;
    const float s = std::sin(h) / l;
    return set(axis.x() * s, axis.y() * s, axis.z() * s, std::cos(h));
}

MQuat& MQuat::set(const M4x4& m) {
    // Trace summed in double. Positive trace: s = sqrt(t + 1) = 2w. Example: the identity gives t
    // = 3, s = 2, w = 1 and a zero vector part.
    const double t = static_cast<double>(m.at(0, 0)) + m.at(1, 1) + m.at(2, 2);
    if (t > 0.0) {
        const double s = std::sqrt(t + 1.0);
        const double u = 0.5 / s;
        return set(static_cast<float>((m.at(2, 1) - m.at(1, 2)) * u), static_cast<float>((m.at(0, 2) - m.at(2, 0)) * u),
                   static_cast<float>((m.at(1, 0) - m.at(0, 1)) * u), static_cast<float>(s / 2.0));
    }
    // Otherwise start from the largest diagonal element i, with j and k the next axes in the
    // cycle. Example: a half turn about x has diagonal (1, -1, -1), so t = -1, i = 0, s = 2 and x
    // = 1.
    int i = m.at(0, 0) < m.at(1, 1) ? 1 : 0;
    if (m.at(2, 2) > m.at(i, i)) i = 2;
    const int j = nxt[i];
    const int k = nxt[j];
    const double s = std::sqrt(static_cast<double>(m.at(i, i)) - (static_cast<double>(m.at(j, j)) + m.at(k, k)) + 1.0);
    q[i] = static_cast<float>(s / 2.0);
    // q[i] is written first; a near-zero s, or NaN from a negative root, then makes the whole
    // quaternion the identity instead.
    if (!(std::fabs(s) >= kEpsilon)) return identity();
    const double u = 0.5 / s;
    q[3] = static_cast<float>((m.at(k, j) - m.at(j, k)) * u);
    q[j] = static_cast<float>((m.at(j, i) + m.at(i, j)) * u);
    q[k] = static_cast<float>((m.at(k, i) + m.at(i, k)) * u);
    return *this;
}

MQuat MQuat::operator*(const MQuat& b) const {
    return MQuat(w() * b.x() + x() * b.w() + y() * b.z() - z() * b.y(), w() * b.y() + y() * b.w() + z() * b.x() - x() * b.z(),
                 w() * b.z() + z() * b.w() + x() * b.y() - y() * b.x(), w() * b.w() - x() * b.x() - y() * b.y() - z() * b.z());
}

MQuat& MQuat::scalar(float f) {
    for (float& v : q) v *= f;
    return *this;
}

MQuat& MQuat::neg() { return scalar(-1.0f); }

MQuat& MQuat::abs() {
    for (float& v : q) v = std::fabs(v);
    return *this;
}

MQuat& MQuat::cnj() { return set(-x(), -y(), -z(), w()); }

MQuat& MQuat::normalize() {
    const float l = length();
    if (l < kEpsilon) return identity();
    return set(x() / l, y() / l, z() / l, w() / l);
}

MQuat& MQuat::inv() {
    const float l = length();
    if (l < kEpsilon) return identity();
    return set(x() / -l, y() / -l, z() / -l, w() / l);
}

MQuat& MQuat::ln() {
    const float len = std::sqrt(x() * x() + y() * y() + z() * z());
    const float f = len < kEpsilon ? 0.0f : std::atan2(len, w()) / len;
    return set(x() * f, y() * f, z() * f, 0.0f);
}

MQuat& MQuat::exp() {
    const float theta = std::sqrt(x() * x() + y() * y() + z() * z());
    const float f = theta < kEpsilon ? 1.0f : std::sin(theta) / theta;
    return set(x() * f, y() * f, z() * f, std::cos(theta));
}

MQuat& MQuat::lnDif(const MQuat& a, const MQuat& b) {
    MQuat inverse(a);
    inverse.inv();
    *this = inverse * b;
    return ln();
}

MQuat& MQuat::slerp(const MQuat& a, const MQuat& b, float t) {
    float c = a.dot(b);
    // Limits c to [-1, 1] so acos stays defined when rounding pushes the dot product past 1.
    if (std::fabs(c) > 1.0f) c /= std::fabs(c);
    if (c + 1.0f > kOpposite) {
        const float omega = std::acos(c);
        float k0 = 1.0f - t;
        float k1 = t;
        const float sinOmega = std::sin(omega);
        // Nearly equal quaternions keep the linear weights 1 - t and t, avoiding division by a
        // vanishing sine.
        if (std::fabs(sinOmega) > kEpsilon) {
            k0 = std::sin((1.0f - t) * omega) / sinOmega;
            k1 = std::sin(t * omega) / sinOmega;
        }
        return *this = Blend(k0, a, k1, b);
    }
    // Opposite quaternions: interpolate towards a perpendicular one instead.
    constexpr double kHalfPi = 1.5707963267948966;
    // p has a zero dot product with a, so the weights sin((1 - t)π/2) and sin(tπ/2) follow a
    // quarter circle: t = 0 yields a, t = 1 yields p.
    const MQuat p(-a.y(), a.x(), -a.w(), a.z());
    const float k0 = static_cast<float>(std::sin((1.0 - t) * kHalfPi));
    const float k1 = static_cast<float>(std::sin(t * kHalfPi));
    return *this = Blend(k0, a, k1, p);
}

MQuat& MQuat::squad(const MQuat& q1, const MQuat& s1, const MQuat& s2, const MQuat& q2, float t) {
    MQuat outer;
    outer.slerp(q1, q2, t);
    MQuat inner;
    inner.slerp(s1, s2, t);
    // The weight 2t(1 - t) is 0 at t = 0 and t = 1 and peaks at 0.5 for t = 0.5, so at both ends
    // the result is the outer slerp of q1 and q2.
    return slerp(outer, inner, 2.0f * t * (1.0f - t));
}

MQuat& MQuat::tangent(const MQuat& prev, const MQuat& qc, const MQuat& next) {
    MQuat toNext;
    toNext.lnDif(qc, next);
    MQuat toPrev;
    toPrev.lnDif(qc, prev);
    // Sums the two logarithms componentwise; scaling by -1/4 and exponentiating gives qc *
    // exp(-(ln(qc⁻¹ next) + ln(qc⁻¹ prev)) / 4).
    MQuat sum(toNext.x() + toPrev.x(), toNext.y() + toPrev.y(), toNext.z() + toPrev.z(), toNext.w() + toPrev.w());
    sum.scalar(-0.25f).exp();
    return *this = qc * sum;
}

MQuat& MQuat::trackball(const M2d& p1, const M2d& p2) {
    // Coincident points mean no drag: the identity, without lifting.
    if (std::fabs(p1.x() - p2.x()) < kEpsilon && std::fabs(p1.y() - p2.y()) < kEpsilon) return identity();
    const M3d a = Lift(p1);
    const M3d b = Lift(p2);
    M3d axis;
    // The order b × a together with set's negated half angle fixes the sense of the rotation.
    axis.cross(b, a);
    // Chord length over the ball's diameter, clamped for asin; the angle is twice its arcsine.
    const float t = std::clamp((a - b).length() / (2.0f * kBallRadius), -1.0f, 1.0f);
    return set(axis, 2.0f * std::asin(t));
}

float MQuat::dot(const MQuat& b) const { return x() * b.x() + y() * b.y() + z() * b.z() + w() * b.w(); }

float MQuat::length() const { return std::sqrt(squared()); }

bool MQuat::cmp(const MQuat& b, float eps) const {
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(q[i] - b.q[i]) < eps)) return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, const MQuat& q) {
    return os << '(' << q.x() << ", " << q.y() << ", " << q.z() << ',' << q.w() << ')';
}

} // namespace Math3d
