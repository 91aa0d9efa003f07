/*
 * Converts between M2d, M3d and M4d coordinates and adds cross products, triangle normals and
 * division by the last component.
 */
#include "math3d/M3d.h"

#include "math3d/M2d.h"
#include "math3d/M4d.h"

namespace Math3d {

M3d::M3d(const M2d& v) : MVec{{v.x(), v.y(), 1.0f}} {}

M3d::M3d(const M4d& v) : MVec{{v.x(), v.y(), v.z()}} {
    if (v.lastIsDivisor(__func__, __FILE__, __LINE__)) scalar(1.0f / v.w());
}

M3d& M3d::cross(const M3d& a, const M3d& b) {
    // Built in a temporary first, so a or b may be this; (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    const M3d r(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
    return *this = r;
}

// With a = (1, 0, 0), b at the origin and c = (0, 1, 0) this gives (0, 0, -1).
M3d& M3d::normal(const M3d& a, const M3d& b, const M3d& c) { return cross(c - b, a - b).normalize(); }

M3d& M3d::cartesianize() { return lastIsDivisor(__func__, __FILE__, __LINE__) ? divideByLast() : *this; }

M3d& M3d::rationalize() { return lastIsDivisor(__func__, __FILE__, __LINE__) ? divideByLast() : *this; }

M2d M3d::cartesianized() const {
    M3d v(*this);
    if (lastIsDivisor(__func__, __FILE__, __LINE__)) v.divideByLast();
    return M2d(v.x(), v.y());
}

std::ostream& operator<<(std::ostream& os, const M3d& v) {
    v.print(os, ", ");
    return os;
}

} // namespace Math3d
