/*
 * Builds and applies the kit's affine matrices and grows its bounding boxes. Each factory starts
 * from the default identity and fills only the entries it needs. `inverse`, `det` and
 * `transformNormal` use only the upper 3x3 linear part and the translation column, and they take
 * the last row as 0 0 0 1. Extents grow one finite point at a time. An elliptic arc adds its two
 * endpoints and the per-axis extreme points that fall inside its sweep, which gives a tight box
 * without sampling.
 */
#include "dwg/kit/OdGe.h"

#include <algorithm>
#include <utility>

OdGeMatrix3d OdGeMatrix3d::translation(const OdGeVector3d& v) {
    OdGeMatrix3d m;
    m.m_[0][3] = v.x;
    m.m_[1][3] = v.y;
    m.m_[2][3] = v.z;
    return m;
}

OdGeMatrix3d OdGeMatrix3d::scaling(double sx, double sy, double sz) {
    OdGeMatrix3d m;
    m.m_[0][0] = sx;
    m.m_[1][1] = sy;
    m.m_[2][2] = sz;
    return m;
}

OdGeMatrix3d OdGeMatrix3d::rotationZ(double angle) {
    OdGeMatrix3d m;
    const double c = std::cos(angle), s = std::sin(angle);
    m.m_[0][0] = c;
    m.m_[0][1] = -s;
    m.m_[1][0] = s;
    m.m_[1][1] = c;
    return m;
}

// The axes fill columns 0 to 2, so `transform(kXAxis)` returns `xAxis`, and the origin fills the
// translation column.
OdGeMatrix3d OdGeMatrix3d::fromAxes(const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, const OdGeVector3d& zAxis,
                                    const OdGePoint3d& origin) {
    OdGeMatrix3d m;
    const OdGeVector3d axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; ++c) {
        m.m_[0][c] = axes[c].x;
        m.m_[1][c] = axes[c].y;
        m.m_[2][c] = axes[c].z;
    }
    m.m_[0][3] = origin.x;
    m.m_[1][3] = origin.y;
    m.m_[2][3] = origin.z;
    return m;
}

OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGeVector3d& normal) {
    // The world's own plane, by far the most common, is the identity (exactly what the rule
    // below gives for it).
    if (normal.x == 0 && normal.y == 0 && normal.z == 1 && !std::signbit(normal.x) && !std::signbit(normal.y)) {
        return OdGeMatrix3d();
    }
    // A zero or non-finite normal normalises to the zero vector and is replaced by the world z
    // axis, so it maps like the world plane.
    OdGeVector3d n = normal.normal();
    if (n.length() == 0) n = OdGeVector3d::kZAxis;
    // Example: for normal (0, 0, -1), both x and y are under 1/64, so ax = Y x n = (-1, 0, 0) and
    // ay = n x ax = (0, 1, 0), which mirrors the x direction of the world plane.
    const double limit = 1.0 / 64.0;
    const OdGeVector3d ax = (std::fabs(n.x) < limit && std::fabs(n.y) < limit ? OdGeVector3d::kYAxis.crossProduct(n)
                                                                               : OdGeVector3d::kZAxis.crossProduct(n))
                                .normal();
    const OdGeVector3d ay = n.crossProduct(ax).normal();
    return fromAxes(ax, ay, n, OdGePoint3d());
}

// Row-by-column product r = this * b, so transforming by r applies b first and then this.
OdGeMatrix3d OdGeMatrix3d::operator*(const OdGeMatrix3d& b) const {
    OdGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += m_[i][k] * b.m_[k][j];
            r.m_[i][j] = s;
        }
    return r;
}

// For an affine matrix, this 3x3 determinant of the linear part equals the full 4x4 determinant.
double OdGeMatrix3d::det() const {
    return m_[0][0] * (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) -
           m_[0][1] * (m_[1][0] * m_[2][2] - m_[1][2] * m_[2][0]) +
           m_[0][2] * (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]);
}

OdGeMatrix3d OdGeMatrix3d::inverse() const {
    const double d = det();
    // A singular or overflowing linear part returns the identity rather than infinities.
    if (d == 0 || !std::isfinite(d)) return OdGeMatrix3d();
    OdGeMatrix3d r;
    const auto& a = m_;
    r.m_[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / d;
    r.m_[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / d;
    r.m_[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / d;
    r.m_[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / d;
    r.m_[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / d;
    r.m_[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / d;
    r.m_[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / d;
    r.m_[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / d;
    r.m_[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / d;
    // The inverse translation is -(R^-1 t). For a pure translation by (1, 2, 3) this gives (-1,
    // -2, -3).
    for (int i = 0; i < 3; ++i)
        r.m_[i][3] = -(r.m_[i][0] * a[0][3] + r.m_[i][1] * a[1][3] + r.m_[i][2] * a[2][3]);
    return r;
}

OdGeVector3d OdGeMatrix3d::transformNormal(const OdGeVector3d& n) const {
    // Because `inverse()` falls back to the identity, a singular transform leaves the normal only
    // normalised.
    const OdGeMatrix3d inv = inverse();
    // (M^-1)^T n
    return OdGeVector3d(inv.m_[0][0] * n.x + inv.m_[1][0] * n.y + inv.m_[2][0] * n.z,
                        inv.m_[0][1] * n.x + inv.m_[1][1] * n.y + inv.m_[2][1] * n.z,
                        inv.m_[0][2] * n.x + inv.m_[1][2] * n.y + inv.m_[2][2] * n.z)
        .normal();
}

// Every one of the sixteen entries is checked, the last row included.
bool OdGeMatrix3d::isIdentity(double tolerance) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(m_[i][j] - (i == j ? 1.0 : 0.0)) > tolerance) return false;
    return true;
}

bool OdGeMatrix3d::isFinite() const {
    for (const auto& row : m_)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

void OdGeExtents3d::addPoint(const OdGePoint3d& p) {
    if (!p.isFinite()) return;
    // The default box has min 1e20 above max -1e20, so it is invalid and the first point added
    // becomes both corners.
    if (!isValidExtents()) {
        min_ = max_ = p;
        return;
    }
    min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z)};
    max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z)};
}

void OdGeEllipArc3d::addExtents(OdGeExtents3d& box) const {
    constexpr double kTwoPi = 6.283185307179586;
    double sweep = endAngle - startAngle;
    // An infinite or NaN angle adds nothing. A sweep beyond one turn is cut to a single turn.
    if (!std::isfinite(sweep)) return;
    sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
    // A negative sweep is walked forward from its end, so the range always runs from `from` upward
    // by `span`.
    const double from = sweep >= 0 ? startAngle : startAngle + sweep;
    const double span = std::fabs(sweep);
    box.addPoint(evalPoint(from));
    box.addPoint(evalPoint(from + span));
    // Along each axis the coordinate a_k cos t + b_k sin t is extreme where tan t = b_k / a_k.
    const double as[3] = {majorAxis.x, majorAxis.y, majorAxis.z};
    const double bs[3] = {minorAxis.x, minorAxis.y, minorAxis.z};
    // Example: with major (1, 0, 0), minor (0, 1, 0) and angles 0 to pi/2, x has t0 = 0 inside the
    // span and t0 + pi outside it. For y, t0 = pi/2 sits at offset pi/2 <= span. z has no extreme,
    // so the box is (0, 0, 0) to (1, 1, 0).
    for (int k = 0; k < 3; ++k) {
        if (as[k] == 0 && bs[k] == 0) continue;
        const double t0 = std::atan2(bs[k], as[k]);
        for (double t : {t0, t0 + kTwoPi / 2}) {
            // `fmod` keeps the sign of t - from, so a negative result is lifted into [0, 2 pi) as
            // the offset past the arc's start.
            double d = std::fmod(t - from, kTwoPi);
            if (d < 0) d += kTwoPi;
            if (d <= span) box.addPoint(evalPoint(from + d));
        }
    }
}
