/*
 * Out-of-line MLookAt members: the orbit stubs only assert, and comparison adds the distance to
 * the frame test.
 */
#include "math3d/MLookAt.h"

#include <cmath>

#include "core/MuCommon.h"

namespace Math3d {

void MLookAt::azimuth(float) { MuAssert(0); }

void MLookAt::elevation(float) { MuAssert(0); }

bool MLookAt::cmp(const MLookAt& l, float eps) const { return M3Frame::cmp(l, eps) && std::fabs(dist - l.dist) < eps; }

} // namespace Math3d
