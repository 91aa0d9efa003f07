#pragma once

#include "math3d/M3d.h"

namespace Math3d {

// A ray: origin and direction (not normalised; pos + dir is its target).
class MRay {
public:
    M3d pos{0.0f, 0.0f, 0.0f};
    M3d dir{1.0f, 0.0f, 0.0f};

    MRay() = default;
    MRay(const M3d& p, const M3d& d) : pos(p), dir(d) {}
    MRay& copy(const MRay& r) { return *this = r; }
    void setPos(const M3d& p) { pos = p; }
    void setDir(const M3d& d) { dir = d; }
    // From the origin towards the target: dir = target - p.
    void set(const M3d& p, const M3d& target) {
        pos = p;
        dir = target - p;
    }
    void setTgt(const M3d& target) { dir = target - pos; }
    // pos + dir * t.
    M3d evaluate(float t) const { return pos + dir * t; }
    M3d getTgt() const { return pos + dir; }

    // Both vectors within eps (1e-10 for ==).
    bool cmp(const MRay& r, float eps) const { return pos.cmp(r.pos, eps) && dir.cmp(r.dir, eps); }
    bool operator==(const MRay& r) const { return cmp(r, kEpsilon); }
    bool operator!=(const MRay& r) const { return !cmp(r, kEpsilon); }
};

} // namespace Math3d
