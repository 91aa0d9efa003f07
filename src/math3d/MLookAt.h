#pragma once

#include "math3d/M3Frame.h"

namespace Math3d {

// A frame with a distance to a target in front of it, along dir.
class MLookAt : public M3Frame {
public:
    float dist = 1.0f;

    MLookAt() = default;
    MLookAt(const M3d& p, const M3d& r, const M3d& d, const M3d& u, float distance)
        : M3Frame(p, r, d, u), dist(distance) {}
    MLookAt(const MLookAt&) = default;
    MLookAt& operator=(const MLookAt&) = default;
    // Takes the frame's four vectors; the distance stays.
    MLookAt& operator=(const M3Frame& f) {
        M3Frame::operator=(f);
        return *this;
    }
    MLookAt& copy(const MLookAt& l) { return *this = l; }

    void setDist(float d) { dist = d; }
    float getDist() const { return dist; }
    // pos + dir * dist.
    M3d getTgt() const { return pos + dir * dist; }
    // Moves along dir; the distance stays, so the target moves with the frame.
    void dolly(float d) { pos += dir * d; }
    // Orbiting the target has no defined behaviour: calling either is a programming error,
    // reported by an assertion, and changes nothing.
    void azimuth(float a);
    void elevation(float a);

    bool cmp(const MLookAt& l, float eps) const;
    bool operator==(const MLookAt& l) const { return cmp(l, kEpsilon); }
    bool operator!=(const MLookAt& l) const { return !cmp(l, kEpsilon); }
};

} // namespace Math3d
