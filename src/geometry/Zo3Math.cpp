/*
 * Carries out the Float32 tests on points, vectors and axis-aligned boxes: normalizing, growing a
 * box by points, triangle-box overlap, ray-box hits, outcodes and outward grid rounding.
 * IntersectsWithTriangle turns the box into a centre and half size and passes plain float arrays
 * to Zo3Math::triBoxOverlap. That function tries the separating axes one after another and calls
 * planeBoxOverlap for the triangle's plane. The helpers in the anonymous namespace give indexed
 * access to x, y and z, so the ray test can loop over the axes.
 */
#include "geometry/Zo3Math.h"

#include <cmath>
#include <limits>

namespace {

constexpr float kNormalizeThreshold = 1.1920928955078125e-7f;  // 2^-23
constexpr float kRayTolerance = 0.1f;

// Index 0 gives x, 1 gives y and any other value gives z.
float Axis(const Zo3Point3D& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
float Axis(const Zo3Vector3D& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

bool AnyNaN(float x, float y, float z) { return std::isnan(x) || std::isnan(y) || std::isnan(z); }

// Separation on one of the nine cross-product axes: the two projections against the radius.
bool Separated(float pa, float pb, float rad) {
    // The triangle's projection [lo, hi] is set against the box's [-rad, rad], and only a strict
    // gap separates them. Example: pa 3, pb 1, rad 2 gives lo 1, which is not above 2, and hi 3,
    // which is not below -2, so the two are not separated.
    const float lo = pa < pb ? pa : pb;
    const float hi = pa < pb ? pb : pa;
    return lo > rad || hi < -rad;
}

} // namespace

Zo3Vector3D& Zo3Vector3D::Normalize() {
    const float length = std::sqrt(x * x + y * y + z * z);
    // The guard keeps the division below from dividing by zero. Example: (3, 4, 0) has length 5
    // and inverse 0.2, giving (0.6, 0.8, 0).
    if (std::fabs(length) < kNormalizeThreshold) {
        x = y = z = 0.0f;
        return *this;
    }
    const float inverse = 1.0f / length;
    x *= inverse;
    y *= inverse;
    z *= inverse;
    return *this;
}

Zo3BoundingBox& Zo3BoundingBox::operator+=(const Zo3Point3D& p) {
    if (empty) {
        // On an empty box, min and max hold no meaning, so the first point sets both corners.
        min = max = p;
        empty = false;
        return *this;
    }
    if (min.x > p.x) min.x = p.x;
    if (min.y > p.y) min.y = p.y;
    if (min.z > p.z) min.z = p.z;
    if (max.x < p.x) max.x = p.x;
    if (max.y < p.y) max.y = p.y;
    if (max.z < p.z) max.z = p.z;
    return *this;
}

Zo3BoundingBox& Zo3BoundingBox::operator+=(const Zo3BoundingBox& b) {
    *this += b.min;
    *this += b.max;
    return *this;
}

bool Zo3BoundingBox::IntersectsWithTriangle(const Zo3Point3D& a, const Zo3Point3D& b, const Zo3Point3D& c) const {
    // Example: min (0,0,0) and max (2,4,6) give half size (1,2,3) and centre (1,2,3).
    const Zo3Vector3D halfSize = (max - min) * 0.5f;
    const Zo3Point3D centre = min + halfSize;
    const float centreArray[3] = {centre.x, centre.y, centre.z};
    const float halfArray[3] = {halfSize.x, halfSize.y, halfSize.z};
    const float vertices[3][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
    return Zo3Math::triBoxOverlap(centreArray, halfArray, vertices);
}

bool Zo3BoundingBox::IntersectsWithRay(const Zo3Point3D& origin, const Zo3Vector3D& direction, float& tNear,
                                       float& tFar) const {
    constexpr float kFar = std::numeric_limits<float>::max();
    // The no-hit values are set first, so every false return leaves them in place.
    tNear = kFar;
    tFar = 0.0f;
    if (empty || AnyNaN(origin.x, origin.y, origin.z) || AnyNaN(direction.x, direction.y, direction.z)) {
        return false;
    }

    float candidates[6];
    int count = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = Axis(direction, axis);
        // A zero component never reaches a face plane of that axis, and skipping it also avoids
        // dividing by zero.
        if (d == 0.0f) continue;
        const float o = Axis(origin, axis);
        // The ray parameter at the face plane. Example: origin x 0, direction x 2 and min.x 4 give
        // t = 2.
        candidates[count++] = (Axis(min, axis) - o) / d;
        candidates[count++] = (Axis(max, axis) - o) / d;
    }

    bool ahead = false;
    bool counted = false;
    for (int i = 0; i < count; ++i) {
        const float t = candidates[i];
        if (std::isnan(t)) continue;
        const Zo3Point3D p = origin + direction * t;
        bool inside = true;
        for (int axis = 0; axis < 3 && inside; ++axis) {
            const float v = Axis(p, axis);
            // All three axes are checked. The tolerance lets a point sitting on a face count
            // despite rounding error.
            inside = v >= Axis(min, axis) - kRayTolerance && v <= Axis(max, axis) + kRayTolerance;
        }
        if (!inside) continue;
        counted = true;
        if (t >= 0.0f) ahead = true;
        if (t < tNear) tNear = t;
        if (t > tFar) tFar = t;
    }
    // Candidates behind the origin alone mean the box lies behind the ray.
    if (!counted || !ahead) {
        tNear = kFar;
        tFar = 0.0f;
        return false;
    }
    // An origin inside the box gives a negative candidate. Example: candidates -1 and 3 give tNear
    // 0 and tFar 3.
    if (tNear < 0.0f) tNear = 0.0f;
    return true;
}

unsigned Zo3BoundingBox::GetBitCode(const Zo3Point3D& p) const {
    unsigned code = 0;
    // Each axis sets at most one of its two bits, so a point inside the box gives 0.
    if (p.z > max.z) {
        code |= 1;
    } else if (p.z < min.z) {
        code |= 2;
    }
    if (p.y > max.y) {
        code |= 0x20;
    } else if (p.y < min.y) {
        code |= 0x10;
    }
    if (p.x > max.x) {
        code |= 4;
    } else if (p.x < min.x) {
        code |= 8;
    }
    return code;
}

void Zo3BoundingBox::Round(float g) {
    // Written as !(g > 0), the test also turns away a NaN grid.
    if (empty || !(g > 0.0f)) return;
    const double grid = g;
    auto down = [grid](float c) {
        const double v = c;
        // Example with grid 1: 2.5 goes down to 1 and up to 3. -2.5 has fmod -0.5, so it goes down
        // to -3 and up to -1. A value already on the grid still moves a whole cell outward.
        return static_cast<float>(v - std::fmod(v, grid) - grid);
    };
    auto up = [grid](float c) {
        const double v = c;
        return static_cast<float>(v - std::fmod(v, grid) + grid);
    };
    min = {down(min.x), down(min.y), down(min.z)};
    max = {up(max.x), up(max.y), up(max.z)};
}

namespace Zo3Math {

Zo3Vector3D GetNormal(Zo3Point3D a, Zo3Point3D b, Zo3Point3D c) {
    return (c - a).Cross(b - a).Normalize();
}

bool planeBoxOverlap(const float normal[3], float d, const float half[3]) {
    float vmin[3];
    float vmax[3];
    for (int q = 0; q < 3; ++q) {
        // vmin is the box corner that lies lowest along the normal and vmax the one that lies
        // highest. A zero component takes the else branch, which has no effect because its product
        // is 0.
        if (normal[q] > 0.0f) {
            vmin[q] = -half[q];
            vmax[q] = half[q];
        } else {
            vmin[q] = half[q];
            vmax[q] = -half[q];
        }
    }
    const float atMin = normal[0] * vmin[0] + normal[1] * vmin[1] + normal[2] * vmin[2];
    // When the plane value is already positive at the lowest corner, the whole box lies on one
    // side of the plane.
    if (atMin + d > 0.0f) return false;
    const float atMax = normal[0] * vmax[0] + normal[1] * vmax[1] + normal[2] * vmax[2];
    return atMax + d >= 0.0f;
}

bool triBoxOverlap(const float centre[3], const float half[3], const float vertices[3][3]) {
    float v0[3];
    float v1[3];
    float v2[3];
    for (int q = 0; q < 3; ++q) {
        // With the box centred on the origin, its half sizes are enough for every later test.
        v0[q] = vertices[0][q] - centre[q];
        v1[q] = vertices[1][q] - centre[q];
        v2[q] = vertices[2][q] - centre[q];
    }

    // The box's own axes.
    for (int q = 0; q < 3; ++q) {
        float lo = v0[q];
        float hi = v0[q];
        if (v1[q] < lo) lo = v1[q];
        if (v1[q] > hi) hi = v1[q];
        if (v2[q] < lo) lo = v2[q];
        if (v2[q] > hi) hi = v2[q];
        // The triangle's extent on this axis is compared with [-half, half], and only a strict gap
        // rejects.
        if (lo > half[q] || hi < -half[q]) return false;
    }

    float e0[3];
    float e1[3];
    float e2[3];
    for (int q = 0; q < 3; ++q) {
        e0[q] = v1[q] - v0[q];
        e1[q] = v2[q] - v1[q];
        e2[q] = v0[q] - v2[q];
    }

    // The triangle's plane.
    const float normal[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2],
                             e0[0] * e1[1] - e0[1] * e1[0]};
    // Chosen so that normal . v0 + d = 0, which puts the plane through the triangle.
    const float d = -(normal[0] * v0[0] + normal[1] * v0[1] + normal[2] * v0[2]);
    if (!planeBoxOverlap(normal, d, half)) return false;

    // The nine cross products of an edge with an axis. Projections of a vertex P for edge E:
    // on x: E.z*P.y - E.y*P.z; on y: E.x*P.z - E.z*P.x; on z: E.y*P.x - E.x*P.y.
    auto onX = [](const float* e, const float* p) { return e[2] * p[1] - e[1] * p[2]; };
    auto onY = [](const float* e, const float* p) { return e[0] * p[2] - e[2] * p[0]; };
    auto onZ = [](const float* e, const float* p) { return e[1] * p[0] - e[0] * p[1]; };
    // The radius of the box's projection onto the cross-product axis.
    auto radX = [half](const float* e) { return std::fabs(e[2]) * half[1] + std::fabs(e[1]) * half[2]; };
    auto radY = [half](const float* e) { return std::fabs(e[2]) * half[0] + std::fabs(e[0]) * half[2]; };
    auto radZ = [half](const float* e) { return std::fabs(e[1]) * half[0] + std::fabs(e[0]) * half[1]; };

    // The two ends of an edge project to the same value on its cross axes, so one end and the
    // opposite vertex are enough.
    if (Separated(onX(e0, v0), onX(e0, v2), radX(e0))) return false;
    if (Separated(onY(e0, v0), onY(e0, v2), radY(e0))) return false;
    if (Separated(onZ(e0, v1), onZ(e0, v2), radZ(e0))) return false;

    if (Separated(onX(e1, v0), onX(e1, v2), radX(e1))) return false;
    if (Separated(onY(e1, v0), onY(e1, v2), radY(e1))) return false;
    if (Separated(onZ(e1, v0), onZ(e1, v1), radZ(e1))) return false;

    if (Separated(onX(e2, v0), onX(e2, v1), radX(e2))) return false;
    if (Separated(onY(e2, v0), onY(e2, v1), radY(e2))) return false;
    if (Separated(onZ(e2, v1), onZ(e2, v2), radZ(e2))) return false;

    // No separating axis was found among the thirteen, so the triangle and box overlap.
    return true;
}

} // namespace Zo3Math
