/*
 * Holds a plane as a normal and a distance, with plain setters, getters and a tolerance
 * comparison; nothing here normalises the normal or ties it to the distance.
 */
#pragma once

#include <cmath>

#include "math3d/M3d.h"

namespace Math3d {

// A plane: normal and distance.
class MPlane {
public:
    // Defaults to the x axis, so a default plane has a nonzero normal.
    M3d normal{1.0f, 0.0f, 0.0f};
    float dist = 0.0f;

    MPlane() = default;
    MPlane(const M3d& n, float d) : normal(n), dist(d) {}
    MPlane& copy(const MPlane& p) { return *this = p; }
    void setNormal(const M3d& n) { normal = n; }
    void setDist(float d) { dist = d; }
    const M3d& getNormal() const { return normal; }
    float getDist() const { return dist; }

    // Normal and distance within eps (1e-10 for ==).
    bool cmp(const MPlane& p, float eps) const { return normal.cmp(p.normal, eps) && std::fabs(dist - p.dist) < eps; }
    bool operator==(const MPlane& p) const { return cmp(p, kEpsilon); }
    bool operator!=(const MPlane& p) const { return !cmp(p, kEpsilon); }
};

} // namespace Math3d
