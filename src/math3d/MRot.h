#pragma once

#include "math3d/M3d.h"
#include "math3d/MQuat.h"

namespace Math3d {

// A rotation as axis and angle (radians).
class MRot {
public:
    M3d axis{1.0f, 0.0f, 0.0f};
    float angle = 0.0f;

    MRot() = default;
    MRot(const M3d& a, float radians) : axis(a), angle(radians) {}
    // Axis (0, 0, 0), then set(q).
    explicit MRot(const MQuat& q) : axis(0.0f, 0.0f, 0.0f) { set(q); }

    MRot& copy(const MRot& r) { return *this = r; }
    MRot& set(const M3d& a, float radians) { return *this = MRot(a, radians); }
    MRot& set(float x, float y, float z, float radians) { return set(M3d(x, y, z), radians); }
    // h = acos(w), with w limited to [-1, 1] first; angle = -2h; the axis becomes
    // (x, y, z) / sin h unless |sin h| is 1e-10 or less, when it stays.
    MRot& set(const MQuat& q);
    // MQuat(axis, angle).
    MQuat quat() const { return MQuat(axis, angle); }

    // All four numbers within eps (strictly below; 1e-10 for ==).
    bool cmp(const MRot& r, float eps) const;
    bool operator==(const MRot& r) const { return cmp(r, kEpsilon); }
    bool operator!=(const MRot& r) const { return !cmp(r, kEpsilon); }
};

} // namespace Math3d
