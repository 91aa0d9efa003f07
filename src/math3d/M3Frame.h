#pragma once

#include "math3d/M3d.h"

namespace Math3d {

class M4x4;
class MQuat;

// A camera or object frame: a position and three axes. The default frame has x pointing
// right, y along the view and z up.
class M3Frame {
public:
    M3d pos{0.0f, 0.0f, 0.0f};
    M3d right{1.0f, 0.0f, 0.0f};
    M3d dir{0.0f, 1.0f, 0.0f};
    M3d up{0.0f, 0.0f, 1.0f};

    M3Frame() = default;
    M3Frame(const M3d& p, const M3d& r, const M3d& d, const M3d& u) : pos(p), right(r), dir(d), up(u) {}
    M3Frame(const M3Frame&) = default;
    M3Frame& operator=(const M3Frame&) = default;
    virtual ~M3Frame() = default;

    M3Frame& copy(const M3Frame& f) { return *this = f; }
    void setPos(const M3d& p) { pos = p; }
    void setRDU(const M3d& r, const M3d& d, const M3d& u) {
        right = r;
        dir = d;
        up = u;
    }
    const M3d& getPos() const { return pos; }
    const M3d& getDir() const { return dir; }
    const M3d& getUp() const { return up; }
    const M3d& getRight() const { return right; }

    // Aims the frame at the target: dir becomes the unit vector towards it, and right and up
    // are turned about it by the roll; the position stays.
    void setView(const M3d& target, float roll);
    // Turns about up (yaw), right (pitch) or dir (roll) with M4x4::loadRotate(axis, angle),
    // rebuilds the third axis by a cross product and renormalises all three.
    void yaw(float a);
    void pitch(float a);
    void roll(float a);
    // The axes become the rows of loadRotate(q) * getRotMatrix().
    void rotate(const MQuat& q);

    // Identity with rows 0, 1 and 2 = right, dir and up.
    void getRotMatrix(M4x4* m) const;
    // right, dir and up from the first three elements of rows 0, 1 and 2.
    void setRotMatrix(const M4x4* m);
    void move(const M3d& v) { pos += v; }
    // Moves along the frame's own axes: right * v.x + dir * v.y + up * v.z.
    void pan(const M3d& v);
    // World to frame coordinates (x along right, y along dir, z along up).
    void getViewMatrix(M4x4* m) const;

    // All four vectors within eps (M3d::cmp; 1e-10 for ==).
    bool cmp(const M3Frame& f, float eps) const;
    bool operator==(const M3Frame& f) const { return cmp(f, kEpsilon); }
    bool operator!=(const M3Frame& f) const { return !cmp(f, kEpsilon); }

private:
    // turned = R * turned with R = loadRotate(axis, a); rebuilt = first x second; then the
    // three axes are renormalised.
    void turn(const M3d& axis, float a, M3d& turned, M3d& rebuilt, const M3d& first, const M3d& second);
};

} // namespace Math3d
