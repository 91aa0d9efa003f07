#pragma once

#include "math3d/M3d.h"

namespace Math3d {

// A line through two points.
class MLine {
public:
    M3d a{0.0f, 0.0f, 0.0f};
    M3d b{0.0f, 0.0f, 0.0f};

    MLine() = default;
    MLine(const M3d& pa, const M3d& pb) : a(pa), b(pb) {}
    MLine& copy(const MLine& l) { return *this = l; }

    // Both points within eps (1e-10 for ==).
    bool cmp(const MLine& l, float eps) const { return a.cmp(l.a, eps) && b.cmp(l.b, eps); }
    bool operator==(const MLine& l) const { return cmp(l, kEpsilon); }
    bool operator!=(const MLine& l) const { return !cmp(l, kEpsilon); }
};

} // namespace Math3d
