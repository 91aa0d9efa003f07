/*
 * Converts homogeneous M3d values to 2D points and fills an argument with componentwise extremes.
 */
#include "math3d/M2d.h"

#include "math3d/M3d.h"

namespace Math3d {

M2d::M2d(const M3d& v) : MVec{{v.x(), v.y()}} {
    if (v.lastIsDivisor(__func__, __FILE__, __LINE__)) scalar(1.0f / v.z());
}

void M2d::min(M2d& v) const {
    for (int i = 0; i < 2; ++i) {
        // Strict comparison: on a tie the argument keeps its value.
        if (c[i] < v.c[i]) v.c[i] = c[i];
    }
}

void M2d::max(M2d& v) const {
    for (int i = 0; i < 2; ++i) {
        if (c[i] > v.c[i]) v.c[i] = c[i];
    }
}

std::ostream& operator<<(std::ostream& os, const M2d& v) {
    v.print(os, ", ");
    return os;
}

} // namespace Math3d
