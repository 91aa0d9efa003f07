#pragma once

#include <ostream>

#include "core/MuCommon.h"
#include "math3d/MVec.h"

namespace Math3d {

class M2d;
class M4d;

// A 3D vector or point (x, y, z), or a 2D point in homogeneous coordinates.
class M3d : public MVec<M3d, 3> {
public:
    M3d() = default;
    M3d(float x, float y, float z) : MVec{{x, y, z}} {}
    // (x, y, 1).
    explicit M3d(const M2d& v);
    // The 3D point of homogeneous coordinates: (x/w, y/w, z/w). Precondition |w| >= 1e-10;
    // when it fails, x, y and z are taken undivided.
    explicit M3d(const M4d& v);

    float& x() { return c[0]; }
    float& y() { return c[1]; }
    float& z() { return c[2]; }
    float x() const { return c[0]; }
    float y() const { return c[1]; }
    float z() const { return c[2]; }

    // Component i; precondition 0 <= i < 3.
    float& get(int i) {
        MuAssert(i>=0 && i<3);
        return at(i);
    }
    float get(int i) const {
        MuAssert(i>=0 && i<3);
        return at(i);
    }
    float& operator[](int i) {
        MuAssert(i>=0 && i<3);
        return at(i);
    }
    float operator[](int i) const {
        MuAssert(i>=0 && i<3);
        return at(i);
    }

    // Lowers (raises) the components of this to those of v; a tie keeps the held value.
    M3d& min(const M3d& v) { return lowerTo(v); }
    M3d& max(const M3d& v) { return raiseTo(v); }

    // Unit length; a length below 1e-10 gives (0, 0, 0).
    M3d& normalize() { return normalizeComponents(3); }

    // this = a x b.
    M3d& cross(const M3d& a, const M3d& b);
    // The unit normal (c - b) x (a - b): right-handed for a, b, c counter-clockwise.
    M3d& normal(const M3d& a, const M3d& b, const M3d& c);

    // Divides x and y by z and sets z to 1. Precondition |z| >= 1e-10; when it fails the
    // vector is left as it is.
    M3d& cartesianize();
    M3d& rationalize();
    // (x/z, y/z) without changing this; same precondition (undivided when it fails).
    M2d cartesianized() const;
    // Multiplies x and y by z.
    M3d& homogenize() { return multiplyByLast(); }
};

// "(x, y, z)".
std::ostream& operator<<(std::ostream& os, const M3d& v);

} // namespace Math3d
