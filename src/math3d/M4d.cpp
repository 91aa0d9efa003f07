/*
 * Converts between M3d and homogeneous M4d points, dividing by w only when it can serve as a
 * divisor.
 */
#include "math3d/M4d.h"

#include "math3d/M3d.h"

namespace Math3d {

M4d::M4d(const M3d& v) : MVec{{v.x(), v.y(), v.z(), 1.0f}} {}

M4d& M4d::cartesianize() { return lastIsDivisor(__func__, __FILE__, __LINE__) ? divideByLast() : *this; }

M4d& M4d::rationalize() { return lastIsDivisor(__func__, __FILE__, __LINE__) ? divideByLast() : *this; }

M3d M4d::cartesianized() const {
    M4d v(*this);
    if (lastIsDivisor(__func__, __FILE__, __LINE__)) v.divideByLast();
    return M3d(v.x(), v.y(), v.z());
}

std::ostream& operator<<(std::ostream& os, const M4d& v) {
    // The separator is "," here, not ", " as for M2d and M3d.
    v.print(os, ",");
    return os;
}

} // namespace Math3d
