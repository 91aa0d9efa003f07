/*
 * Checks the geometry helpers against hand-worked cases: unit vectors and triangle normals,
 * growing a bounding box from points and boxes, outcodes, rounding a box outward onto a grid, ray
 * and box intersection parameters, and triangle, box and plane overlap. The triangle test is also
 * compared, on ten thousand random cases, with a separating-axis computation done in double. The
 * `Box` helper builds every box these cases need through `+=` alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/Zo3Math.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The largest finite float. The ray cases expect `tNear` to hold it after a miss, with `tFar` set
// to 0.
constexpr float kFar = 3.4028235e38f;

// Starts from an empty box and adds both corners, so the empty flag is cleared and the result
// holds the componentwise extremes of the two points.
Zo3BoundingBox Box(Zo3Point3D min, Zo3Point3D max) {
    Zo3BoundingBox b;
    b += min;
    b += max;
    return b;
}

// The cases put the threshold for a zero result between lengths 1e-8 and 1e-6. A zero vector stays
// zero rather than turning into NaN.
TEST(Zo3Vector, NormalizeAndTriangleNormal) {
    struct Case {
        const char* what;
        Zo3Vector3D v;
        Zo3Vector3D unit;
    } cases[] = {
        {"length 1e-8 is below the threshold", {1e-8f, 0, 0}, {0, 0, 0}},
        {"length 1e-6 is kept", {0, 1e-6f, 0}, {0, 1, 0}},
        {"zero", {0, 0, 0}, {0, 0, 0}},
        {"3-4-5", {3, 0, -4}, {0.6f, 0, -0.8f}},
    };
    for (const Case& c : cases) {
        Zo3Vector3D v = c.v;
        // `Normalize` works in place and returns the same object, so calls can be chained.
        EXPECT_EQ(&v.Normalize(), &v);
        EXPECT_FLOAT_EQ(v.x, c.unit.x) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.unit.y) << c.what;
        EXPECT_FLOAT_EQ(v.z, c.unit.z) << c.what;
    }

    // Counter-clockwise as seen from +z: the normal points away from that viewer.
    const Zo3Vector3D n = Zo3Math::GetNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, -1);
    // Degenerate triangles, whether three equal points here or collinear points below, are
    // expected to give the zero vector.
    const Zo3Vector3D same = Zo3Math::GetNormal({2, 2, 2}, {2, 2, 2}, {2, 2, 2});
    EXPECT_EQ(same.x, 0);
    EXPECT_EQ(same.y, 0);
    EXPECT_EQ(same.z, 0);
    const Zo3Vector3D collinear = Zo3Math::GetNormal({0, 0, 0}, {1, 1, 1}, {3, 3, 3});
    EXPECT_EQ(collinear.x, 0);
    EXPECT_EQ(collinear.y, 0);
    EXPECT_EQ(collinear.z, 0);
}

// Adding a point to an empty box sets both corners to it; later points only widen them.
TEST(Zo3Box, GrowsFromEmptyAndIgnoresTheOtherBoxFlag) {
    Zo3BoundingBox b;
    EXPECT_TRUE(b.empty);
    b += Zo3Point3D{5, -1, 2};
    EXPECT_FALSE(b.empty);
    EXPECT_EQ(b.min, (Zo3Point3D{5, -1, 2}));
    EXPECT_EQ(b.max, (Zo3Point3D{5, -1, 2}));
    b += Zo3Point3D{1, 3, 2};
    EXPECT_EQ(b.min, (Zo3Point3D{1, -1, 2}));
    EXPECT_EQ(b.max, (Zo3Point3D{5, 3, 2}));

    Zo3BoundingBox other;  // still flagged empty, but its corners are taken in all the same
    other.min = {-7, 0, 0};
    other.max = {0, 0, 9};
    // Each result takes the extreme per axis, for example min z = min(2, 0) = 0 and max z = max(2,
    // 9) = 9.
    b += other;
    EXPECT_EQ(b.min, (Zo3Point3D{-7, -1, 0}));
    EXPECT_EQ(b.max, (Zo3Point3D{5, 3, 9}));
}

// The bits per face are +z 1, -z 2, +x 4, -x 8, -y 0x10 and +y 0x20, and they combine with OR. (2,
// 2, 2) gives 4|0x20|1 = 0x25. A point on the boundary, such as (1, 1, 1), counts as inside.
TEST(Zo3Box, Outcodes) {
    const Zo3BoundingBox b = Box({0, 0, 0}, {1, 1, 1});
    struct Case {
        Zo3Point3D p;
        unsigned code;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, 0}, {{0.5f, 0.5f, 2}, 1},   {{0.5f, 0.5f, -1}, 2}, {{2, 0.5f, 0.5f}, 4},
        {{-1, 0.5f, 0.5f}, 8},   {{0.5f, -1, 0.5f}, 0x10}, {{0.5f, 2, 0.5f}, 0x20}, {{2, 2, 2}, 0x25},
        {{-1, -1, -1}, 0x1A},    {{1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.GetBitCode(c.p), c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
}

// The expected corners follow from truncating each coordinate divided by the grid toward zero,
// then stepping one grid outward. With grid 2, min x 2.5 gives 1.25 → 1 → 0, and max y 0.5 gives
// 0.25 → 0 → 1 → 2. A grid that is zero, negative or NaN leaves the box as it is.
TEST(Zo3Box, RoundsOutwardOntoTheGrid) {
    struct Case {
        const char* what;
        float grid;
        Zo3Point3D min, max;
    } cases[] = {
        {"grid 1", 1, {1, -3, 2}, {5, 1, 8}},
        {"grid 0 changes nothing", 0, {2.5f, -2.5f, 3}, {4, 0.5f, 7}},
        {"negative grid changes nothing", -1, {2.5f, -2.5f, 3}, {4, 0.5f, 7}},
        {"NaN grid changes nothing", kNaN, {2.5f, -2.5f, 3}, {4, 0.5f, 7}},
        {"grid 2", 2, {0, -4, 0}, {6, 2, 8}},
    };
    for (const Case& c : cases) {
        Zo3BoundingBox b = Box({2.5f, -2.5f, 3}, {4, 0.5f, 7});
        b.Round(c.grid);
        EXPECT_EQ(b.min, c.min) << c.what;
        EXPECT_EQ(b.max, c.max) << c.what;
    }
    // A box still flagged empty is left alone by `Round`, whatever its corners hold.
    Zo3BoundingBox empty;
    empty.min = {2.5f, 2.5f, 2.5f};
    empty.max = {3.5f, 3.5f, 3.5f};
    empty.Round(1);
    EXPECT_EQ(empty.min, (Zo3Point3D{2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(empty.max, (Zo3Point3D{3.5f, 3.5f, 3.5f}));
}

// `tNear` and `tFar` are the entry and exit parameters along `direction`, so they scale inversely
// with its length. The box accepts rays passing within 0.1 of a face, yet the reported parameters
// stay those of the box itself (5 and 6 for the near miss at y 1.05).
TEST(Zo3Box, RayTest) {
    const Zo3BoundingBox unit = Box({0, 0, 0}, {1, 1, 1});
    Zo3BoundingBox emptyBox;
    emptyBox.min = {0, 0, 0};
    emptyBox.max = {1, 1, 1};
    struct Case {
        const char* what;
        Zo3BoundingBox box;
        Zo3Point3D origin;
        Zo3Vector3D direction;
        bool hit;
        float tNear, tFar;
    } cases[] = {
        {"straight through", unit, {-5, 0.5f, 0.5f}, {1, 0, 0}, true, 5, 6},
        {"inside the 0.1 tolerance", unit, {-5, 1.05f, 0.5f}, {1, 0, 0}, true, 5, 6},
        {"on the grown face", unit, {-5, 1.0f, 0.5f}, {1, 0, 0}, true, 5, 6},
        {"outside the tolerance", unit, {-5, 1.2f, 0.5f}, {1, 0, 0}, false, kFar, 0},
        {"longer direction scales the parameters", unit, {-5, 0.5f, 0.5f}, {2, 0, 0}, true, 2.5f, 3},
        {"diagonal", unit, {-1, -1, 0.5f}, {1, 1, 0}, true, 1, 2},
        {"from inside: near clamps to 0", unit, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, true, 0, 0.5f},
        {"pointing away from the box", unit, {5, 0.5f, 0.5f}, {1, 0, 0}, false, kFar, 0},
        {"pointing away on a diagonal", unit, {2, 2, 0.5f}, {1, 1, 0}, false, kFar, 0},
        {"zero direction", unit, {-5, 0.5f, 0.5f}, {0, 0, 0}, false, kFar, 0},
        {"NaN direction", unit, {-5, 0.5f, 0.5f}, {1, kNaN, 0}, false, kFar, 0},
        {"NaN origin", unit, {kNaN, 0.5f, 0.5f}, {1, 0, 0}, false, kFar, 0},
        {"infinite direction gives no point", unit, {-5, 0.5f, 0.5f}, {std::numeric_limits<float>::infinity(), 0, 0},
         false, kFar, 0},
        {"empty box", emptyBox, {-5, 0.5f, 0.5f}, {1, 0, 0}, false, kFar, 0},
    };
    for (const Case& c : cases) {
        // Starting from -123 shows that both outputs are written on a miss as well as on a hit.
        float tNear = -123;
        float tFar = -123;
        EXPECT_EQ(c.box.IntersectsWithRay(c.origin, c.direction, tNear, tFar), c.hit) << c.what;
        EXPECT_FLOAT_EQ(tNear, c.tNear) << c.what;
        EXPECT_FLOAT_EQ(tFar, c.tFar) << c.what;
    }
}

// With this box, the plane cases lie on x + y + z = k. The far corner (2, 2, 2) has sum 6, so k =
// 2.5 cuts the box and k = 6.1 just misses it.
TEST(Zo3Box, TriangleOverlapCases) {
    const Zo3BoundingBox b = Box({0, 0, 0}, {2, 2, 2});  // centre (1, 1, 1), half size 1
    struct Case {
        const char* what;
        Zo3Point3D a, p, c;
        bool overlaps;
    } cases[] = {
        {"in a face of the box", {0, 0, 2}, {2, 0, 2}, {0, 2, 2}, true},
        {"touching a corner from outside", {2, 2, 2}, {3, 2, 2}, {2, 3, 2}, true},
        {"wholly inside", {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {0.5f, 1, 0.5f}, true},
        {"enclosing the box", {-10, -10, 1}, {10, -10, 1}, {0, 20, 1}, true},
        {"above the box", {0, 0, 2.01f}, {2, 0, 2.01f}, {0, 2, 2.01f}, false},
        {"beside it on x", {3, 0, 0}, {4, 0, 0}, {3, 1, 1}, false},
        // Passes every box axis; only the triangle's plane separates it.
        {"plane clips past the corner", {2.5f, 0, 0}, {0, 2.5f, 0}, {0, 0, 2.5f}, true},
        {"plane just beyond the far corner", {6.1f, 0, 0}, {0, 6.1f, 0}, {0, 0, 6.1f}, false},
        // Ranges overlap on every box axis and the plane cuts the box; one edge axis alone
        // separates them (edge 2 against y, respectively z).
        {"only the third edge against y separates", {0, 2, -0.5f}, {-2, 0, -2}, {-1.5f, -1.5f, 2.5f}, false},
        {"only the third edge against z separates", {0.5f, -1, 1}, {-1.5f, -1.5f, -1.5f}, {-1.5f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.IntersectsWithTriangle(c.a, c.p, c.c), c.overlaps) << c.what;
    }
}

// Independent check: the separating-axis theorem in double over all thirteen axes, on random
// triangles and boxes. Cases that come within a small margin of touching are left out, since
// Float32 and double may then disagree.
TEST(Zo3Box, TriangleOverlapAgreesWithDoubleSeparatingAxes) {
    using V = std::array<double, 3>;
    // Vector helpers in double, so the reference does not share the float rounding of the code
    // under test.
    auto sub = [](const V& a, const V& b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto cross = [](const V& a, const V& b) {
        return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };

    // A fixed seed makes each run draw the same cases, so any failing case number can be
    // reproduced.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
    std::uniform_real_distribution<float> size(0.1f, 1.5f);
    int overlapping = 0;
    int separated = 0;
    for (int n = 0; n < 10000; ++n) {
        // Scaling by 0.3 keeps box centres within ±0.9, while vertices span ±3. This gives roughly
        // balanced outcomes.
        const float centre[3] = {coord(rng) * 0.3f, coord(rng) * 0.3f, coord(rng) * 0.3f};
        const float half[3] = {size(rng), size(rng), size(rng)};
        float vertices[3][3];
        for (auto& v : vertices) {
            for (float& c : v) c = coord(rng);
        }

        const V c{centre[0], centre[1], centre[2]};
        const V h{half[0], half[1], half[2]};
        V t[3];
        for (int i = 0; i < 3; ++i) t[i] = V{vertices[i][0], vertices[i][1], vertices[i][2]};
        // Edge vectors in the order v0→v1, v1→v2, v2→v0. They are used for the triangle normal and
        // for the nine edge cross products.
        const V edges[3] = {sub(t[1], t[0]), sub(t[2], t[1]), sub(t[0], t[2])};
        const V boxAxes[3] = {V{1, 0, 0}, V{0, 1, 0}, V{0, 0, 1}};
        std::vector<V> axes(boxAxes, boxAxes + 3);
        // Axes are added in this order: three box axes, the triangle normal, then the nine cross
        // products of each edge with each box axis, thirteen in all.
        axes.push_back(cross(edges[0], edges[1]));
        for (const V& e : edges) {
            for (const V& a : boxAxes) axes.push_back(cross(e, a));
        }
        // The largest normalised gap between the two projections: positive means separated.
        double gap = -std::numeric_limits<double>::infinity();
        for (const V& a : axes) {
            const double len = std::sqrt(dot(a, a));
            // A cross product vanishes when an edge is parallel to a box axis, or when the
            // triangle is degenerate. Such an axis separates nothing and would divide by zero
            // below.
            if (len < 1e-9) continue;
            double lo = dot(a, t[0]);
            double hi = lo;
            for (int i = 1; i < 3; ++i) {
                lo = std::min(lo, dot(a, t[i]));
                hi = std::max(hi, dot(a, t[i]));
            }
            const double mid = dot(a, c);
            // The box's projection radius on the axis: the half sizes weighted by the absolute
            // axis components.
            const double rad = std::fabs(a[0]) * h[0] + std::fabs(a[1]) * h[1] + std::fabs(a[2]) * h[2];
            // On each axis the gap is the larger of the two one-sided distances between the
            // intervals. Dividing by the axis length turns it into a true distance, so the single
            // 1e-3 margin applies to every axis.
            gap = std::max(gap, std::max(lo - (mid + rad), (mid - rad) - hi) / len);
        }
        if (std::fabs(gap) < 1e-3) continue;
        const bool expected = gap < 0;
        (expected ? overlapping : separated) += 1;
        // ASSERT stops at the first disagreement, rather than flooding the log with up to ten
        // thousand failures.
        ASSERT_EQ(Zo3Math::triBoxOverlap(centre, half, vertices), expected) << "case " << n << " gap " << gap;
    }
    // Both outcomes must be well represented for the comparison to mean anything.
    EXPECT_GT(overlapping, 500);
    EXPECT_GT(separated, 500);
}

// The box is centred on the origin with half size 1. The expectations fit the plane n·x + d = 0
// with touching counted as overlap. Normal (0, 0, 1) with d = -1 is z = 1, the top face (true),
// and normal (1, 1, 1) with d = -3 passes through the corner (1, 1, 1).
TEST(Zo3Box, PlaneBoxOverlap) {
    const float half[3] = {1, 1, 1};
    struct Case {
        float normal[3];
        float d;
        bool overlaps;
    } cases[] = {
        {{0, 0, 1}, 0, true},   {{0, 0, 1}, -1, true},  {{0, 0, 1}, -1.001f, false},
        {{0, 0, -1}, 1, true},  {{1, 1, 1}, -3, true},  {{1, 1, 1}, -3.01f, false},
        {{0, 0, 1}, 1.5f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zo3Math::planeBoxOverlap(c.normal, c.d, half), c.overlaps)
            << c.normal[0] << "," << c.normal[1] << "," << c.normal[2] << " d " << c.d;
    }
}

} // namespace
