#include "math3d/MRot.h"

#include <algorithm>
#include <cmath>

namespace Math3d {

MRot& MRot::set(const MQuat& q) {
    // A quaternion that is only nearly unit may carry a w just outside [-1, 1].
    const float h = std::acos(std::clamp(q.w(), -1.0f, 1.0f));
    angle = -2.0f * h;
    const float s = std::sin(h);
    if (std::fabs(s) > kEpsilon) axis = M3d(q.x() / s, q.y() / s, q.z() / s);
    return *this;
}

bool MRot::cmp(const MRot& r, float eps) const { return axis.cmp(r.axis, eps) && std::fabs(angle - r.angle) < eps; }

} // namespace Math3d
