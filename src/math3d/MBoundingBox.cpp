/*
 * Keeps an axis-aligned box by widening min and max componentwise: set seeds both from one corner
 * before extending by the other, and transform rebuilds the box from its eight transformed
 * corners.
 */
#include "math3d/MBoundingBox.h"

#include "math3d/M4x4.h"

namespace Math3d {

void MBoundingBox::set(const M3d& a, const M3d& b) {
    min = a;
    max = a;
    extend(b);
}

void MBoundingBox::extend(const M3d& p) {
    min.min(p);
    max.max(p);
}

void MBoundingBox::extend(const MBoundingBox& b) {
    extend(b.min);
    extend(b.max);
}

void MBoundingBox::transform(const M4x4& m) {
    const M3d lo = min;
    const M3d hi = max;
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 picks x, bit 1 y, bit 2 z: corner 5 is (hi.x, lo.y, hi.z).
        M3d p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(), (corner & 4) ? hi.z() : lo.z());
        m.transform(p);
        if (corner == 0) {
            min = max = p;
        } else {
            extend(p);
        }
    }
}

bool MBoundingBox::isInside(const M3d& p) const {
    for (int i = 0; i < 3; ++i) {
        if (p[i] < min[i] || p[i] > max[i]) return false;
    }
    return true;
}

} // namespace Math3d
