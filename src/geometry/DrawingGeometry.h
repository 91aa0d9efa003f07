#pragma once

#include <numbers>

// 2D points and rectangles of model drawings, in Float32 with the y axis pointing up: the
// extents of a drawing conversion and the bounds at the head of every 2D model record.
// Plain values; nothing allocates and nothing fails.

// Degrees in one radian.
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

struct SDrawingPoint {
    float x = 0.0f;
    float y = 0.0f;

    SDrawingPoint() = default;
    SDrawingPoint(float px, float py) : x(px), y(py) {}

    // Turns the point in place by `a` radians counter-clockwise about the origin (computed
    // in double from the old x and y, stored as Float32); returns the point.
    SDrawingPoint& RotateAboutOrigin(double a);
    // The same with the angle in degrees.
    SDrawingPoint& RotateAboutOriginDegrees(double d);

    SDrawingPoint& operator+=(const SDrawingPoint& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    SDrawingPoint& operator-=(const SDrawingPoint& p) {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    SDrawingPoint operator+(const SDrawingPoint& p) const { return SDrawingPoint(*this) += p; }
    SDrawingPoint operator-(const SDrawingPoint& p) const { return SDrawingPoint(*this) -= p; }
};

// A rectangle with y up: a well-formed one has top >= bottom and right >= left. The one whose
// four fields are all exactly 0 is the empty rectangle. The layout (four Float32 in this
// order, 16 bytes) is the one that opens every 2D model record.
//
// In every minimum and maximum below, a tie or an unordered comparison (NaN) keeps this
// rectangle's own value. Union and growth have no special case for the empty rectangle: the
// union of the empty rectangle with another takes in the origin.
struct SDrawingRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    SDrawingRect() = default;
    SDrawingRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // The degenerate rectangle at the point.
    explicit SDrawingRect(const SDrawingPoint& p) : left(p.x), top(p.y), right(p.x), bottom(p.y) {}
    SDrawingRect& operator=(const SDrawingPoint& p) { return *this = SDrawingRect(p); }

    SDrawingRect& SetEmpty() { return *this = SDrawingRect(); }
    SDrawingRect& Clear() { return SetEmpty(); }
    // All four fields exactly 0 (a NaN field makes it false).
    bool IsEmpty() const { return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f; }
    bool IsValid() const { return right >= left && top >= bottom; }
    // Rectangles are not snapped to a grid.
    void Round(float) {}
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }

    // Union.
    SDrawingRect& operator|=(const SDrawingRect& r);
    SDrawingRect operator|(const SDrawingRect& r) const { return SDrawingRect(*this) |= r; }
    // Grows to take the point in.
    SDrawingRect& operator|=(const SDrawingPoint& p);
    SDrawingRect operator|(const SDrawingPoint& p) const { return SDrawingRect(*this) |= p; }
    // Intersection; all zero when the result is not well-formed (a shared edge is kept as a
    // degenerate strip).
    SDrawingRect& operator&=(const SDrawingRect& r);
    SDrawingRect operator&(const SDrawingRect& r) const { return SDrawingRect(*this) &= r; }

    // Shifts by the point.
    SDrawingRect& operator+=(const SDrawingPoint& p);
    SDrawingRect& operator-=(const SDrawingPoint& p);
    SDrawingRect operator+(const SDrawingPoint& p) const { return SDrawingRect(*this) += p; }
    SDrawingRect operator-(const SDrawingPoint& p) const { return SDrawingRect(*this) -= p; }
    // Scales all four fields (computed in double, stored as Float32).
    SDrawingRect& operator*=(double f);
    SDrawingRect operator*(double f) const { return SDrawingRect(*this) *= f; }

    // left <= x < right and bottom < y <= top.
    bool Contains(const SDrawingPoint& p) const;
    // The other rectangle lies inside this one (edges may touch).
    bool Contains(const SDrawingRect& r) const;
    // Outcode: 1 above, else 2 below; plus 4 right of it, else 8 left of it.
    unsigned GetBitCode(const SDrawingPoint& p) const;
    // False for the empty rectangle; otherwise true when the outcodes of a and b share no bit.
    bool IntersectsWithLine(const SDrawingPoint& a, const SDrawingPoint& b) const;
};
