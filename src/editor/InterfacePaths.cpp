/*
 * Builds outlines from moves, lines and tangent arcs, flattens the arcs into short lines, and
 * tests points by winding number. The path keeps the current point and the start of the subpath:
 * arcs start from the current point, and a close returns to the start. Each rounded-rectangle
 * builder chains four corner calls, and only one of them has a radius.
 */
#include "editor/InterfacePaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Converts radians to degrees; arcs keep their angles in degrees, and flattening divides by this
// to get back to radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;

double length(double x, double y) { return std::hypot(x, y); }

// Winding contribution of the edge a -> b around p (ray towards +x).
int windingOf(const EditorPoint& a, const EditorPoint& b, const EditorPoint& p) {
    // The cross product is positive when p lies left of the edge. An upward edge counts +1 with p
    // on its left, a downward edge counts -1 with p on its right. The half-open test on y keeps a
    // vertex shared by two edges from counting twice.
    const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y) {
        if (b.y > p.y && cross > 0) return 1;
    } else if (b.y <= p.y && cross < 0) {
        return -1;
    }
    return 0;
}

} // namespace

void EditorBezierPath::moveToPoint(EditorPoint p) {
    elements_.push_back(Element{ElementKind::MoveTo, p, {}, 0, 0, 0, false});
    current_ = p;
    subpathStart_ = p;
}

void EditorBezierPath::lineToPoint(EditorPoint p) {
    elements_.push_back(Element{ElementKind::LineTo, p, {}, 0, 0, 0, false});
    current_ = p;
}

// The Close element stores the subpath's start as its point, so flattening repeats that point and
// the polygon ends where it began.
void EditorBezierPath::closePath() {
    elements_.push_back(Element{ElementKind::Close, subpathStart_, {}, 0, 0, 0, false});
    current_ = subpathStart_;
}

void EditorBezierPath::appendArcFromPoint(EditorPoint corner, EditorPoint to, double radius) {
    // Unit directions from the corner back to the current point and on to the target.
    const double ux = current_.x - corner.x, uy = current_.y - corner.y;
    const double vx = to.x - corner.x, vy = to.y - corner.y;
    const double lu = length(ux, uy), lv = length(vx, vy);
    // The cross product of the incoming and outgoing directions. It is zero for lines that go
    // straight on or double back, and negative for a clockwise turn in y-up coordinates.
    const double turn = (corner.x - current_.x) * (to.y - corner.y) - (corner.y - current_.y) * (to.x - corner.x);
    if (!(radius > 0) || lu == 0 || lv == 0 || turn == 0) {
        lineToPoint(corner);
        return;
    }
    const double ax = ux / lu, ay = uy / lu, bx = vx / lv, by = vy / lv;
    const double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));  // between the two lines
    // For a right angle with radius 4: the tangent distance is 4/tan 45° = 4, and the centre lies
    // 4/sin 45° ≈ 5.66 along the bisector (mx, my).
    const double tangentDistance = radius / std::tan(angle / 2);
    const double centreDistance = radius / std::sin(angle / 2);
    const double mx = ax + bx, my = ay + by, lm = length(mx, my);
    const EditorPoint start{corner.x + ax * tangentDistance, corner.y + ay * tangentDistance};
    const EditorPoint end{corner.x + bx * tangentDistance, corner.y + by * tangentDistance};
    const EditorPoint centre{corner.x + mx / lm * centreDistance, corner.y + my / lm * centreDistance};
    // No line is added when the arc starts where the path already stands, so no zero-length
    // element appears.
    if (!(start == current_)) lineToPoint(start);
    Element arc;
    arc.kind = ElementKind::Arc;
    arc.point = end;
    arc.center = centre;
    arc.radius = radius;
    arc.startAngle = std::atan2(start.y - centre.y, start.x - centre.x) * kDegrees;
    arc.endAngle = std::atan2(end.y - centre.y, end.x - centre.x) * kDegrees;
    arc.clockwise = turn < 0;
    elements_.push_back(arc);
    current_ = end;
}

void EditorBezierPath::appendRoundedRect(const EditorRect& rect, double cornerRadius, Rounded which) {
    if (rect.isEmpty()) return;
    const double x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    // For example, w 20, h 10 and radius 8 are clamped to a radius of 5.
    const double radius = cornerRadius > 0 ? std::min(cornerRadius, std::min(w, h) / 2) : 0;
    const double topLeft = which == Rounded::TopLeft ? radius : 0;
    const double topRight = which == Rounded::TopRight ? radius : 0;
    // Corners given radius 0 fall back to a line to the corner, so only the chosen top corner is
    // rounded.
    moveToPoint({x + w / 2, y + h});
    appendArcFromPoint({x, y + h}, {x, y}, topLeft);
    appendArcFromPoint({x, y}, {x + w, y}, 0);
    appendArcFromPoint({x + w, y}, {x + w, y + h}, 0);
    appendArcFromPoint({x + w, y + h}, {x, y + h}, topRight);
    closePath();
}

void EditorBezierPath::appendBezierPathWithTopLeftRoundedRect(const EditorRect& rect, double cornerRadius) {
    appendRoundedRect(rect, cornerRadius, Rounded::TopLeft);
}

void EditorBezierPath::appendBezierPathWithTopRightRoundedRect(const EditorRect& rect, double cornerRadius) {
    appendRoundedRect(rect, cornerRadius, Rounded::TopRight);
}

EditorBezierPath EditorBezierPath::bezierPathWithTopLeftRoundedRect(const EditorRect& rect, double cornerRadius) {
    EditorBezierPath path;
    path.appendBezierPathWithTopLeftRoundedRect(rect, cornerRadius);
    return path;
}

EditorBezierPath EditorBezierPath::bezierPathWithTopRightRoundedRect(const EditorRect& rect, double cornerRadius) {
    EditorBezierPath path;
    path.appendBezierPathWithTopRightRoundedRect(rect, cornerRadius);
    return path;
}

std::vector<std::vector<EditorPoint>> EditorBezierPath::flattened(double maxStepDegrees) const {
    std::vector<std::vector<EditorPoint>> polygons;
    // A step of 0 or less falls back to 3 degrees.
    const double step = maxStepDegrees > 0 ? maxStepDegrees : 3;
    for (const Element& e : elements_) {
        switch (e.kind) {
        case ElementKind::MoveTo: polygons.push_back({e.point}); break;
        case ElementKind::LineTo:
        case ElementKind::Close:
            // An element that comes before any move opens a polygon of its own.
            if (polygons.empty()) polygons.push_back({});
            polygons.back().push_back(e.point);
            break;
        case ElementKind::Arc: {
            if (polygons.empty()) polygons.push_back({});
            double sweep = e.endAngle - e.startAngle;
            // The sweep follows the arc's direction. A clockwise arc from 180° to 90° sweeps -90,
            // while a counter-clockwise arc from 90° to 0° becomes +270.
            if (e.clockwise && sweep > 0) sweep -= 360;
            if (!e.clockwise && sweep < 0) sweep += 360;
            // A 90° sweep at 3° steps gives 30 pieces: 29 computed points, then the exact stored
            // end point.
            const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / step)));
            for (int i = 1; i < pieces; ++i) {
                const double a = (e.startAngle + sweep * i / pieces) / kDegrees;
                polygons.back().push_back({e.center.x + e.radius * std::cos(a), e.center.y + e.radius * std::sin(a)});
            }
            polygons.back().push_back(e.point);
            break;
        }
        }
    }
    return polygons;
}

bool EditorBezierPath::containsPoint(EditorPoint p) const {
    int winding = 0;
    for (const auto& polygon : flattened()) {
        // Each polygon wraps from its last point to its first. After a Close that edge has zero
        // length, so it adds nothing.
        for (std::size_t i = 0; i < polygon.size(); ++i)
            winding += windingOf(polygon[i], polygon[(i + 1) % polygon.size()], p);
    }
    return winding != 0;
}
