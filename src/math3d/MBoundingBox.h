#pragma once

#include "math3d/M3d.h"

namespace Math3d {

class M4x4;

// An axis-aligned 3D box. The default box holds just the origin.
class MBoundingBox {
public:
    M3d min{0.0f, 0.0f, 0.0f};
    M3d max{0.0f, 0.0f, 0.0f};

    MBoundingBox() = default;
    explicit MBoundingBox(const M3d& p) : min(p), max(p) {}
    // The box spanned by two corners in any order.
    MBoundingBox(const M3d& a, const M3d& b) { set(a, b); }
    MBoundingBox& copy(const MBoundingBox& b) { return *this = b; }
    void set(const M3d& a, const M3d& b);

    // Grows to take in the point, respectively the other box's corners.
    void extend(const M3d& p);
    void extend(const MBoundingBox& b);
    // The bounds of the eight corners transformed by m (first three rows of m * (corner, 1)).
    void transform(const M4x4& m);

    M3d getCenter() const { return (min + max) * 0.5f; }
    M3d getSize() const { return max - min; }
    // min <= p <= max on every axis.
    bool isInside(const M3d& p) const;

    // Both corners within eps (max compared first; 1e-10 for ==).
    bool cmp(const MBoundingBox& b, float eps) const { return max.cmp(b.max, eps) && min.cmp(b.min, eps); }
    bool operator==(const MBoundingBox& b) const { return cmp(b, kEpsilon); }
    bool operator!=(const MBoundingBox& b) const { return !cmp(b, kEpsilon); }
};

} // namespace Math3d
