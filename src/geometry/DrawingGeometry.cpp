/*
 * Implements the point rotation and the rectangle operations. Each one changes the value in place
 * and returns it, and the header's copying binary forms are built on that.
 */
#include "geometry/DrawingGeometry.h"

#include <cmath>

namespace {

// The smaller, respectively larger, of the held value and the other; a tie or NaN keeps the
// held value.
float lower(float held, float other) { return other < held ? other : held; }
float higher(float held, float other) { return other > held ? other : held; }

} // namespace

SDrawingPoint& SDrawingPoint::RotateAboutOrigin(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The old x is kept so that y is computed from it: (1, 0) turned by pi/2 gives x near 0 and y
    // = 1.
    const double ox = x;
    const double oy = y;
    x = static_cast<float>(ox * c - oy * s);
    y = static_cast<float>(oy * c + ox * s);
    return *this;
}

SDrawingPoint& SDrawingPoint::RotateAboutOriginDegrees(double d) { return RotateAboutOrigin(d / kDegreesPerRadian); }

SDrawingRect& SDrawingRect::operator|=(const SDrawingRect& r) {
    left = lower(left, r.left);
    bottom = lower(bottom, r.bottom);
    top = higher(top, r.top);
    right = higher(right, r.right);
    return *this;
}

SDrawingRect& SDrawingRect::operator|=(const SDrawingPoint& p) {
    left = lower(left, p.x);
    right = higher(right, p.x);
    top = higher(top, p.y);
    bottom = lower(bottom, p.y);
    return *this;
}

SDrawingRect& SDrawingRect::operator&=(const SDrawingRect& r) {
    left = higher(left, r.left);
    right = lower(right, r.right);
    top = lower(top, r.top);
    bottom = higher(bottom, r.bottom);
    // Disjoint rectangles cross over: (0, 1, 1, 0) and (2, 3, 3, 2) give left 2 > right 1, so the
    // result is all zero.
    if (!(left <= right && top >= bottom)) SetEmpty();
    return *this;
}

SDrawingRect& SDrawingRect::operator+=(const SDrawingPoint& p) {
    left += p.x;
    right += p.x;
    top += p.y;
    bottom += p.y;
    return *this;
}

SDrawingRect& SDrawingRect::operator-=(const SDrawingPoint& p) {
    left -= p.x;
    right -= p.x;
    top -= p.y;
    bottom -= p.y;
    return *this;
}

SDrawingRect& SDrawingRect::operator*=(double f) {
    left = static_cast<float>(left * f);
    top = static_cast<float>(top * f);
    right = static_cast<float>(right * f);
    bottom = static_cast<float>(bottom * f);
    return *this;
}

bool SDrawingRect::Contains(const SDrawingPoint& p) const {
    // Left and top edges count as inside and right and bottom ones do not, so a point on an edge
    // shared by two adjacent rectangles lies in only one of them.
    return left <= p.x && p.x < right && bottom < p.y && p.y <= top;
}

bool SDrawingRect::Contains(const SDrawingRect& r) const {
    return r.top <= top && r.bottom >= bottom && r.left >= left && r.right <= right;
}

unsigned SDrawingRect::GetBitCode(const SDrawingPoint& p) const {
    unsigned code = 0;
    if (p.y > top) {
        code |= 1;
    } else if (p.y < bottom) {
        code |= 2;
    }
    if (p.x > right) {
        code |= 4;
    } else if (p.x < left) {
        code |= 8;
    }
    return code;
}

bool SDrawingRect::IntersectsWithLine(const SDrawingPoint& a, const SDrawingPoint& b) const {
    if (IsEmpty()) return false;
    // A shared bit puts both ends beyond one edge. Against (0, 1, 1, 0), (-1, 2) gives 9 and (2,
    // 2) gives 5; they share 1, so the answer is false.
    return (GetBitCode(a) & GetBitCode(b)) == 0;
}
