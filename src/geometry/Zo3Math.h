#pragma once

#include <cstdint>

// 3D points, vectors, colours and axis-aligned boxes of model drawings, in Float32, with the
// tests the 3D side needs: unit normal of a triangle, triangle-box overlap, ray-box test,
// outcodes and grid rounding. Plain values; nothing allocates and nothing fails.

struct Zo3Vector3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Scales to unit length (length and reciprocal in Float32). A vector whose length is
    // below 2^-23 in magnitude becomes (0, 0, 0). Returns the vector.
    Zo3Vector3D& Normalize();

    Zo3Vector3D operator*(float f) const { return {x * f, y * f, z * f}; }
    Zo3Vector3D operator+(const Zo3Vector3D& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Zo3Vector3D operator-(const Zo3Vector3D& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Zo3Vector3D operator-() const { return {-x, -y, -z}; }
    float Dot(const Zo3Vector3D& v) const { return x * v.x + y * v.y + z * v.z; }
    Zo3Vector3D Cross(const Zo3Vector3D& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
};

struct Zo3Point3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Zo3Vector3D operator-(const Zo3Point3D& p) const { return {x - p.x, y - p.y, z - p.z}; }
    Zo3Point3D operator+(const Zo3Vector3D& v) const { return {x + v.x, y + v.y, z + v.z}; }
    bool operator==(const Zo3Point3D&) const = default;
};

struct Zo3ColorRGBFloat32 {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// An axis-aligned box. While `empty` is set, min and max carry no meaning; a new box is empty
// and the first point added clears the flag (only bit 0 of the flag is tested).
struct Zo3BoundingBox {
    Zo3Point3D min;
    Zo3Point3D max;
    bool empty = true;

    // Takes the point in (on an empty box: min = max = point and the flag cleared).
    Zo3BoundingBox& operator+=(const Zo3Point3D& p);
    // Takes in the other box's min and then its max as points; its flag is not looked at.
    Zo3BoundingBox& operator+=(const Zo3BoundingBox& b);

    // The separating-axis overlap test of the triangle with the box (the flag is not looked
    // at). A triangle that only touches the box overlaps it.
    bool IntersectsWithTriangle(const Zo3Point3D& a, const Zo3Point3D& b, const Zo3Point3D& c) const;

    // Whether the ray from `origin` along `direction` meets the box grown by 0.1 on every side
    // (a fixed tolerance in model units). The candidates are the ray parameters at the six
    // face planes (axes whose direction component is 0 give none); a candidate counts when its
    // point lies within the grown box. tNear and tFar get the smallest and largest counted
    // candidate, tNear raised to 0 when negative. A box that lies wholly behind the origin
    // is not hit, and a NaN origin, direction or candidate never counts. Without a hit, an
    // empty box included, tNear is 3.4028235e38 and tFar 0.
    bool IntersectsWithRay(const Zo3Point3D& origin, const Zo3Vector3D& direction, float& tNear, float& tFar) const;

    // Outcode: 1 above max.z, else 2 below min.z; 0x20 above max.y, else 0x10 below min.y;
    // 4 right of max.x, else 8 left of min.x. The flag is not looked at.
    unsigned GetBitCode(const Zo3Point3D& p) const;

    // Rounds outward onto a grid of size g: each min component c becomes c - fmod(c, g) - g,
    // each max component c - fmod(c, g) + g (in double, stored as Float32). An empty box, and
    // a grid that is not positive, change nothing.
    void Round(float g);
};

namespace Zo3Math {

// The unit normal (c - a) x (b - a): for a, b, c counter-clockwise as seen by a viewer it
// points away from the viewer. Coincident or collinear points give (0, 0, 0).
Zo3Vector3D GetNormal(Zo3Point3D a, Zo3Point3D b, Zo3Point3D c);

// The published separating-axis test of a triangle against the box of the given centre and
// half size, in Float32. Every rejection is strict, so touching counts as overlap.
bool triBoxOverlap(const float centre[3], const float half[3], const float vertices[3][3]);

// Whether the plane normal . x + d = 0 meets the box of the given half size about the origin.
bool planeBoxOverlap(const float normal[3], float d, const float half[3]);

} // namespace Zo3Math
