#pragma once

#include <ostream>

#include "core/MuCommon.h"
#include "math3d/MVec.h"

namespace Math3d {

class M3d;

// A 4D vector, or a 3D point in homogeneous coordinates (x, y, z, w).
class M4d : public MVec<M4d, 4> {
public:
    M4d() = default;
    M4d(float x, float y, float z, float w) : MVec{{x, y, z, w}} {}
    // (x, y, z, 1).
    explicit M4d(const M3d& v);

    float& x() { return c[0]; }
    float& y() { return c[1]; }
    float& z() { return c[2]; }
    float& w() { return c[3]; }
    float x() const { return c[0]; }
    float y() const { return c[1]; }
    float z() const { return c[2]; }
    float w() const { return c[3]; }

    // Component i; precondition 0 <= i < 4.
    float& get(int i) {
        MuAssert(i>=0 && i<4);
        return at(i);
    }
    float get(int i) const {
        MuAssert(i>=0 && i<4);
        return at(i);
    }

    // Lowers (raises) the components of this to those of v; a tie keeps the held value.
    M4d& min(const M4d& v) { return lowerTo(v); }
    M4d& max(const M4d& v) { return raiseTo(v); }

    // Unit length over all four components; a length below 1e-10 zeroes x, y and z and
    // keeps w.
    M4d& normalize() { return normalizeComponents(3); }

    // Divides x, y and z by w and sets w to 1. Precondition |w| >= 1e-10; when it fails the
    // vector is left as it is.
    M4d& cartesianize();
    M4d& rationalize();
    // (x/w, y/w, z/w) without changing this; same precondition (undivided when it fails).
    M3d cartesianized() const;
    // Multiplies x, y and z by w.
    M4d& homogenize() { return multiplyByLast(); }
};

// "(x, y, z,w)": no blank before w.
std::ostream& operator<<(std::ostream& os, const M4d& v);

} // namespace Math3d
