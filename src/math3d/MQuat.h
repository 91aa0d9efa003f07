#pragma once

#include <ostream>

#include "core/MuCommon.h"
#include "math3d/M2d.h"
#include "math3d/M3d.h"
#include "math3d/MVec.h"

namespace Math3d {

class M4x4;

// A quaternion (x, y, z, w); w is the real part. The identity is (0, 0, 0, 1).
class MQuat {
public:
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    MQuat() = default;
    MQuat(float x, float y, float z, float w) : q{x, y, z, w} {}
    // Four values: x, y, z, w.
    explicit MQuat(const float* values) : q{values[0], values[1], values[2], values[3]} {}
    MQuat(const M3d& axis, float angle) { set(axis, angle); }
    explicit MQuat(const M4x4& m) { set(m); }

    MQuat& copy(const MQuat& other) { return *this = other; }
    MQuat& set(float x, float y, float z, float w);
    // The rotation about the axis by the angle with the half angle negated: h = -angle/2,
    // w = cos h, (x, y, z) = axis * sin h / |axis|. An axis shorter than 1e-10 gives the
    // identity.
    MQuat& set(const M3d& axis, float angle);
    // The rotation of the upper 3x3 block of a rotation matrix.
    MQuat& set(const M4x4& m);

    float& x() { return q[0]; }
    float& y() { return q[1]; }
    float& z() { return q[2]; }
    float& w() { return q[3]; }
    float x() const { return q[0]; }
    float y() const { return q[1]; }
    float z() const { return q[2]; }
    float w() const { return q[3]; }

    // Component i; precondition 0 <= i < 4.
    float& get(int i) {
        MuAssert(i>=0 && i<4);
        return component(i);
    }
    float get(int i) const {
        MuAssert(i>=0 && i<4);
        return i >= 0 && i < 4 ? q[i] : 0.0f;
    }
    float& operator[](int index) {
        MuAssert(index>=0 && index<4);
        return component(index);
    }
    float operator[](int index) const {
        MuAssert(index>=0 && index<4);
        return index >= 0 && index < 4 ? q[index] : 0.0f;
    }

    MQuat& zero() { return set(0.0f, 0.0f, 0.0f, 0.0f); }
    MQuat& identity() { return set(0.0f, 0.0f, 0.0f, 1.0f); }

    // Hamilton product this * b.
    MQuat operator*(const MQuat& b) const;
    MQuat& operator*=(const MQuat& b) { return *this = *this * b; }
    MQuat& mul(const MQuat& a, const MQuat& b) { return *this = a * b; }
    MQuat operator*(float f) const { return MQuat(*this).scalar(f); }
    MQuat& operator*=(float f) { return scalar(f); }
    MQuat& scalar(float f);

    MQuat& neg();
    MQuat& abs();
    // Negates x, y and z.
    MQuat& cnj();
    // Divides by the length; a length below 1e-10 gives the identity.
    MQuat& normalize();
    // The conjugate divided by the length (the inverse of a unit quaternion); a length below
    // 1e-10 gives the identity.
    MQuat& inv();
    // Logarithm of a unit quaternion: v = v * atan2(|v|, w) / |v| (0 for |v| below 1e-10), w = 0.
    MQuat& ln();
    // Exponential of a pure quaternion: v = v * sin|v| / |v| (unchanged for |v| below 1e-10),
    // w = cos|v|.
    MQuat& exp();
    // this = ln(inv(a) * b).
    MQuat& lnDif(const MQuat& a, const MQuat& b);

    // Spherical interpolation from a (t = 0) to b (t = 1), without choosing the shorter arc.
    // Opposite quaternions (a dot product within rounding of -1) interpolate from a towards the
    // perpendicular (-a.y, a.x, -a.w, a.z) instead.
    MQuat& slerp(const MQuat& a, const MQuat& b, float t);
    // this = slerp(slerp(q1, q2, t), slerp(s1, s2, t), 2t(1 - t)).
    MQuat& squad(const MQuat& q1, const MQuat& s1, const MQuat& s2, const MQuat& q2, float t);
    // The spline control point at q between prev and next.
    MQuat& tangent(const MQuat& prev, const MQuat& qc, const MQuat& next);
    // The virtual trackball: the rotation that drags the view-plane point p1 to p2 on a ball
    // of radius 0.8 (a hyperbolic sheet outside its centre).
    MQuat& trackball(const M2d& p1, const M2d& p2);

    float dot(const MQuat& b) const;
    float squared() const { return dot(*this); }
    float length() const;

    // Every component within eps (strictly below; 1e-10 for ==).
    bool cmp(const MQuat& b, float eps) const;
    bool operator==(const MQuat& b) const { return cmp(b, kEpsilon); }
    bool operator!=(const MQuat& b) const { return !cmp(b, kEpsilon); }

private:
    float& component(int i);
};

// "(x, y, z,w)": no blank before w.
std::ostream& operator<<(std::ostream& os, const MQuat& q);

} // namespace Math3d
