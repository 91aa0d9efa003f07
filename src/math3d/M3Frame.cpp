/*
 * Moves and turns a frame of position and right, dir and up axes; whole-orientation changes pass
 * through a matrix whose rows 0 to 2 are those axes.
 */
#include "math3d/M3Frame.h"

#include <cmath>

#include "math3d/M4x4.h"
#include "math3d/MQuat.h"

namespace Math3d {

void M3Frame::setView(const M3d& target, float roll) {
    M3d v = target - pos;
    v.normalize();
    // dir is the forward (y) axis, so yaw is measured from +y: a target along +x gives atan2(1, 0)
    // = pi/2, with pitch 0.
    const float yawAngle = std::atan2(v.x(), v.y());
    const float pitchAngle = std::asin(v.z());
    M4x4 m;
    m.identity();
    m.rotateY(-roll);
    m.rotateX(-pitchAngle);
    m.rotateZ(yawAngle);
    setRotMatrix(&m);
}

void M3Frame::turn(const M3d& axis, float a, M3d& turned, M3d& rebuilt, const M3d& first, const M3d& second) {
    const M4x4 r = M4x4().loadRotate(axis, a);
    // turned is rotated before the cross product, and in every caller it is also first or second,
    // so the rebuilt axis follows the new direction.
    turned = r * turned;
    rebuilt.cross(first, second);
    dir.normalize();
    up.normalize();
    right.normalize();
}

void M3Frame::yaw(float a) { turn(up, a, dir, right, dir, up); }

void M3Frame::pitch(float a) { turn(right, a, dir, up, right, dir); }

void M3Frame::roll(float a) { turn(dir, a, up, right, dir, up); }

void M3Frame::rotate(const MQuat& q) {
    M4x4 axes;
    getRotMatrix(&axes);
    const M4x4 turned = M4x4().loadRotate(q) * axes;
    setRotMatrix(&turned);
}

void M3Frame::getRotMatrix(M4x4* m) const {
    m->identity();
    m->setRow(0, right);
    m->setRow(1, dir);
    m->setRow(2, up);
}

void M3Frame::setRotMatrix(const M4x4* m) {
    right = m->getRow(0);
    dir = m->getRow(1);
    up = m->getRow(2);
}

void M3Frame::pan(const M3d& v) { pos += right * v.x() + dir * v.y() + up * v.z(); }

void M3Frame::getViewMatrix(M4x4* m) const {
    getRotMatrix(m);
    m->translateNeg(pos);
}

bool M3Frame::cmp(const M3Frame& f, float eps) const {
    return pos.cmp(f.pos, eps) && right.cmp(f.right, eps) && dir.cmp(f.dir, eps) && up.cmp(f.up, eps);
}

} // namespace Math3d
