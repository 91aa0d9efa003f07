#pragma once

#include <vector>

// Outlines for the custom-drawn views: paths of lines and circular arcs, in the coordinates of a
// view whose y grows upwards (y + h is the top edge of the rectangle x, y, w, h). The window
// system turns a path into its own for drawing; the geometry here is what gets drawn.

struct EditorPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const EditorPoint&, const EditorPoint&) = default;
};

struct EditorRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool isEmpty() const { return !(w > 0) || !(h > 0); }
};

class EditorBezierPath {
public:
    enum class ElementKind { MoveTo, LineTo, Arc, Close };
    // One element. A move or a line goes to `point`; an arc runs around `center` with `radius`
    // from `startAngle` to `endAngle` (degrees, counter-clockwise from the x axis), clockwise
    // or not, and ends at `point`.
    struct Element {
        ElementKind kind = ElementKind::MoveTo;
        EditorPoint point;
        EditorPoint center;
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        bool clockwise = false;
    };

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }

    void moveToPoint(EditorPoint p);
    void lineToPoint(EditorPoint p);
    // From the current point towards `corner`, then towards `to`, rounding the corner with an arc
    // of `radius` tangent to both lines; a radius of 0 or less (or lines that do not turn) makes a
    // sharp corner: a line to `corner`.
    void appendArcFromPoint(EditorPoint corner, EditorPoint to, double radius);
    void closePath();

    // The outline of the rectangle with only its top-left (or top-right) corner rounded. It starts
    // at the middle of the top edge and runs counter-clockwise through the four corners; the radius
    // is at most half the shorter side. An empty rectangle appends nothing; a radius of 0 or less
    // gives the plain rectangle.
    void appendBezierPathWithTopLeftRoundedRect(const EditorRect& rect, double cornerRadius);
    void appendBezierPathWithTopRightRoundedRect(const EditorRect& rect, double cornerRadius);
    static EditorBezierPath bezierPathWithTopLeftRoundedRect(const EditorRect& rect, double cornerRadius);
    static EditorBezierPath bezierPathWithTopRightRoundedRect(const EditorRect& rect, double cornerRadius);

    // Whether the point lies inside the path's closed outlines (non-zero winding, arcs followed
    // closely by short lines).
    bool containsPoint(EditorPoint p) const;

    // The path as closed polygons, each arc replaced by lines at most `maxStepDegrees` apart.
    std::vector<std::vector<EditorPoint>> flattened(double maxStepDegrees = 3) const;

private:
    enum class Rounded { TopLeft, TopRight };
    void appendRoundedRect(const EditorRect& rect, double cornerRadius, Rounded which);

    std::vector<Element> elements_;
    EditorPoint current_;
    EditorPoint subpathStart_;
};
