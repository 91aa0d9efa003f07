/*
 * Checks the M2d, M3d and M4d float vectors with Google Test: homogeneous conversion,
 * normalisation, tolerant comparison, per-component min and max, arithmetic, Hermite
 * interpolation, stream text and element access. Most vector checks go through EXPECT_VEC, which
 * compares with cmp and prints both vectors with Text when a check fails. Each test builds its own
 * vectors, so the tests do not depend on one another.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "math3d/M2d.h"
#include "math3d/M3d.h"
#include "math3d/M4d.h"

namespace {

using Math3d::M2d;
using Math3d::M3d;
using Math3d::M4d;

// Renders any value that has an operator<< into a string, for failure messages and for the
// text-form checks.
template <class V>
std::string Text(const V& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// Compares within 1e-6 instead of using ==, because == is exact and results such as 3/5 carry
// float rounding.
#define EXPECT_VEC(actual, expected) EXPECT_TRUE((actual).cmp((expected), 1e-6f)) << Text(actual) << " vs " << Text(expected)

TEST(Math3dVector, HomogeneousConversions) {
    M3d v(2, 4, 2);
    // Narrowing divides by the last component: (2, 4, 2) becomes (2/2, 4/2) = (1, 2).
    EXPECT_VEC(M2d(v), M2d(1, 2));
    EXPECT_VEC(v.cartesianized(), M2d(1, 2));
    EXPECT_VEC(v, M3d(2, 4, 2));  // cartesianized leaves the vector as it was
    // cartesianize divides in place and keeps the dimension, so the last slot becomes 1.
    EXPECT_VEC(v.cartesianize(), M3d(1, 2, 1));

    M4d h(2, 4, 6, 2);
    EXPECT_VEC(M3d(h), M3d(1, 2, 3));
    EXPECT_VEC(h.cartesianized(), M3d(1, 2, 3));
    // rationalize performs the same in-place division: (2, 4, 6, 2) / 2 = (1, 2, 3, 1).
    EXPECT_VEC(h.rationalize(), M4d(1, 2, 3, 1));
    EXPECT_VEC(M3d(2, 4, 2).rationalize(), M3d(1, 2, 1));
    EXPECT_VEC(M4d(2, 4, 6, 2).cartesianize(), M4d(1, 2, 3, 1));

    // homogenize multiplies the other components by the last one: (1, 2, 3, 2) becomes (2, 4, 6,
    // 2), and for M3d (1, 2, 3) the factor 3 gives (3, 6, 3).
    EXPECT_VEC(M4d(1, 2, 3, 2).homogenize(), M4d(2, 4, 6, 2));
    EXPECT_VEC(M3d(1, 2, 3).homogenize(), M3d(3, 6, 3));
    // Widening appends 1 as the new last component.
    EXPECT_VEC(M3d(M2d(5, 6)), M3d(5, 6, 1));
    EXPECT_VEC(M4d(M3d(5, 6, 7)), M4d(5, 6, 7, 1));
}

TEST(Math3dVector, Normalize) {
    // Below a length threshold, normalize zeroes the components instead of dividing, so a length
    // of 1e-11 yields (0, 0, 0) rather than (0, 0, 1).
    EXPECT_VEC(M3d(0, 0, 1e-11f).normalize(), M3d(0, 0, 0));
    M4d tiny(0, 0, 0, 5e-11f);
    tiny.normalize();
    EXPECT_EQ(tiny.w(), 5e-11f);  // w is kept when the length is below the threshold
    EXPECT_EQ(tiny.x(), 0.0f);
    // This is a 3-4-5 triangle, so the length is 5 and the result is (3/5, 4/5).
    EXPECT_VEC(M2d(3, 4).normalize(), M2d(0.6f, 0.8f));
    EXPECT_VEC(M3d(0, -3, 4).normalize(), M3d(0, -0.6f, 0.8f));
    // The length is sqrt(4) = 2, so each component 1 becomes 0.5.
    EXPECT_VEC(M4d(1, 1, 1, 1).normalize(), M4d(0.5f, 0.5f, 0.5f, 0.5f));  // all four components
    // 2² + 3² + 6² = 49 and its square root is 7; squared skips the root.
    EXPECT_FLOAT_EQ(M3d(2, 3, 6).length(), 7);
    EXPECT_FLOAT_EQ(M3d(2, 3, 6).squared(), 49);
}

TEST(Math3dVector, ComparisonTolerance) {
    EXPECT_FALSE(M3d(1, 2, 3) == M3d(1, 2, 3.00001f));
    EXPECT_TRUE(M3d(1, 2, 3) != M3d(1, 2, 3.00001f));
    // |3 − 3.00001| ≈ 1e-5, which is below 0.001.
    EXPECT_TRUE(M3d(1, 2, 3).cmp(M3d(1, 2, 3.00001f), 0.001f));
    EXPECT_TRUE(M3d(1, 2, 3) == M3d(1, 2, 3));
    // The tolerance is strict: a difference equal to eps is not within it.
    EXPECT_FALSE(M2d(0, 0).cmp(M2d(0.5f, 0), 0.5f));
    EXPECT_TRUE(M4d(1, 2, 3, 4) == M4d(1, 2, 3, 4));
}

TEST(Math3dVector, MinAndMaxDifferBetweenTypes) {
    M2d a(1, 5);
    M2d b(3, 2);
    // For M2d, min writes the per-component minimum of (1, 5) and (3, 2), which is (1, 2), into
    // its argument.
    a.min(b);
    EXPECT_VEC(a, M2d(1, 5));  // asked of a, written into b
    EXPECT_VEC(b, M2d(1, 2));
    M2d c(1, 5);
    M2d d(3, 2);
    // max likewise writes into d: max((1, 5), (3, 2)) = (3, 5).
    c.max(d);
    EXPECT_VEC(c, M2d(1, 5));
    EXPECT_VEC(d, M2d(3, 5));

    M3d e(1, 5, 0);
    // M3d and M4d write into the receiver and return it, so e holds (1, 2, 0) before the max
    // below.
    EXPECT_VEC(e.min(M3d(3, 2, 0)), M3d(1, 2, 0));
    EXPECT_VEC(e, M3d(1, 2, 0));
    // max((1, 2, 0), (3, 2, −1)) = (3, 2, 0).
    EXPECT_VEC(e.max(M3d(3, 2, -1)), M3d(3, 2, 0));
    M4d f(1, 5, 0, 9);
    EXPECT_VEC(f.min(M4d(3, 2, 0, 10)), M4d(1, 2, 0, 9));
    // After the min, f is (1, 2, 0, 9); its max with (0, 7, 0, 10) is (1, 7, 0, 10).
    EXPECT_VEC(f.max(M4d(0, 7, 0, 10)), M4d(1, 7, 0, 10));
}

TEST(Math3dVector, Arithmetic) {
    const M3d a(1, 2, 3);
    const M3d b(4, -5, 6);
    // Every expression runs while the array is built, before any check. For example, lerp at 0.25
    // gives a + 0.25(b − a) = (1.75, 0.25, 3.75).
    struct Case {
        const char* what;
        M3d actual;
        M3d expected;
    } cases[] = {
        {"sum", a + b, M3d(5, -3, 9)},
        {"difference", a - b, M3d(-3, 7, -3)},
        {"unary minus", -a, M3d(-1, -2, -3)},
        {"unary plus", +a, a},
        {"scale", a * 2.0f, M3d(2, 4, 6)},
        {"neg", M3d(a).neg(), M3d(-1, -2, -3)},
        {"abs", M3d(b).abs(), M3d(4, 5, 6)},
        {"add", M3d().add(a, b), M3d(5, -3, 9)},
        {"sub", M3d().sub(a, b), M3d(-3, 7, -3)},
        {"scalar", M3d(a).scalar(-1.5f), M3d(-1.5f, -3, -4.5f)},
        {"+=", M3d(a) += b, M3d(5, -3, 9)},
        {"-=", M3d(a) -= b, M3d(-3, 7, -3)},
        {"*=", M3d(a) *= 3.0f, M3d(3, 6, 9)},
        {"zero", M3d(a).zero(), M3d(0, 0, 0)},
        {"copy", M3d().copy(b), b},
        {"lerp", M3d().lerp(a, b, 0.25f), M3d(1.75f, 0.25f, 3.75f)},
        {"cross", M3d().cross(M3d(1, 0, 0), M3d(0, 1, 0)), M3d(0, 0, 1)},
        {"cross anticommutes", M3d().cross(b, a), M3d().cross(a, b).neg()},
        {"normal is right-handed", M3d().normal(M3d(0, 0, 0), M3d(1, 0, 0), M3d(0, 1, 0)), M3d(0, 0, 1)},
        {"normal of coincident points", M3d().normal(a, a, a), M3d(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.actual.cmp(c.expected, 1e-6f)) << c.what << ": " << Text(c.actual);
    }
    // Vector times vector is the dot product.
    EXPECT_FLOAT_EQ(a * b, 4 - 10 + 18);
    EXPECT_FLOAT_EQ(a.dot(b), 12);
    // 1·3 + 2·4 = 11, and for M4d 1 + 2 + 3 + 4 = 10.
    EXPECT_FLOAT_EQ(M2d(1, 2) * M2d(3, 4), 11);
    EXPECT_FLOAT_EQ(M4d(1, 2, 3, 4) * M4d(1, 1, 1, 1), 10);
    // cross leaves its arguments alone even when one of them is the receiver.
    M3d self(1, 0, 0);
    self.cross(self, M3d(0, 1, 0));
    EXPECT_VEC(self, M3d(0, 0, 1));
}

TEST(Math3dVector, HermiteCurve) {
    const M3d p0(0, 0, 0);
    const M3d p1(4, 2, 0);
    const M3d m0(10, -7, 3);
    const M3d m1(-2, 5, 8);
    // The arguments are start point, start tangent, end tangent, end point and t; at t = 0 and t =
    // 1 the end points come back whatever the tangents are.
    EXPECT_VEC(M3d().cubic(p0, m0, m1, p1, 0), p0);
    EXPECT_VEC(M3d().cubic(p0, m0, m1, p1, 1), p1);
    // At t = 0.5: h00 = 0.5, h10 = 0.125, h11 = -0.125, h01 = 0.5.
    EXPECT_VEC(M3d().cubic(p0, m0, m1, p1, 0.5f), p0 * 0.5f + m0 * 0.125f - m1 * 0.125f + p1 * 0.5f);
    // With zero tangents the midpoint is the plain average: (1, 1)·0.5 + (3, 3)·0.5 = (2, 2).
    EXPECT_VEC(M2d().cubic(M2d(1, 1), M2d(0, 0), M2d(0, 0), M2d(3, 3), 0.5f), M2d(2, 2));
}

TEST(Math3dVector, TextForms) {
    // Components are written in parentheses with the stream's default float format, so 1 prints as
    // 1.
    EXPECT_EQ(Text(M2d(1, 2)), "(1, 2)");
    EXPECT_EQ(Text(M3d(1, 2, 3)), "(1, 2, 3)");
    EXPECT_EQ(Text(M4d(1, 2, 3, 4)), "(1, 2, 3,4)");
    // With default precision the small value prints in exponent form, as 1e-07.
    EXPECT_EQ(Text(M3d(0.5f, -1.25f, 1e-7f)), "(0.5, -1.25, 1e-07)");
}

TEST(Math3dVector, ComponentAccess) {
    M4d v(1, 2, 3, 4);
    // get(i) indexes the components from 0 and, on a non-const vector, returns something
    // assignable, so the next assignment changes w.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.get(i), static_cast<float>(i + 1));
    v.get(3) = 9;
    EXPECT_EQ(v.w(), 9);
    M3d p(7, 8, 9);
    // operator[] can be assigned through as well.
    p[1] = 0;
    EXPECT_VEC(p, M3d(7, 0, 9));
    const M2d q(5, 6);
    EXPECT_EQ(q.get(1), 6);
}

} // namespace
