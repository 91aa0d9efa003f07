#pragma once

#include <ostream>

#include "core/MuCommon.h"
#include "math3d/MVec.h"

namespace Math3d {

class M3d;

// A 2D vector or point (x, y).
class M2d : public MVec<M2d, 2> {
public:
    M2d() = default;
    M2d(float x, float y) : MVec{{x, y}} {}
    // The 2D point of homogeneous coordinates: (x/z, y/z). Precondition |z| >= 1e-10; when it
    // fails, x and y are taken undivided.
    explicit M2d(const M3d& v);

    float& x() { return c[0]; }
    float& y() { return c[1]; }
    float x() const { return c[0]; }
    float y() const { return c[1]; }

    // Component i; precondition 0 <= i < 2.
    float& get(int i) {
        MuAssert(i>=0 && i<2);
        return at(i);
    }
    float get(int i) const {
        MuAssert(i>=0 && i<2);
        return at(i);
    }

    // Unlike M3d and M4d, these leave this vector alone and write into their argument: it
    // takes, component by component, the smaller (larger) of the two values; a tie keeps
    // the argument's value.
    void min(M2d& v) const;
    void max(M2d& v) const;

    // Unit length; a length below 1e-10 gives (0, 0).
    M2d& normalize() { return normalizeComponents(2); }
};

// "(x, y)".
std::ostream& operator<<(std::ostream& os, const M2d& v);

} // namespace Math3d
