/*
 * Checks SDrawingRect and SDrawingPoint, the float rectangle and point types of the drawing
 * geometry. Rectangles store left, top, right and bottom with y growing upward, so top lies above
 * bottom. The tests cover memory layout, point and rectangle containment, and the outcodes used to
 * reject lines. They also cover union, intersection, shifting and scaling, and point rotation and
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "geometry/DrawingGeometry.h"

namespace {

// Used to check that NaN coordinates never count as inside a rectangle and leave a union
// unchanged.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectRect(const SDrawingRect& r, float left, float top, float right, float bottom, const std::string& what) {
    EXPECT_FLOAT_EQ(r.left, left) << what;
    EXPECT_FLOAT_EQ(r.top, top) << what;
    EXPECT_FLOAT_EQ(r.right, right) << what;
    EXPECT_FLOAT_EQ(r.bottom, bottom) << what;
}

TEST(DrawingRect, LayoutOpensEveryTwoDimensionalRecord) {
    // Copying the rectangle's bytes into four floats proves it holds exactly left, top, right and
    // bottom in that order, with no padding.
    static_assert(sizeof(SDrawingRect) == 16);
    static_assert(sizeof(SDrawingPoint) == 8);
    const SDrawingRect r(1, 2, 3, 4);
    float fields[4];
    static_assert(sizeof fields == sizeof r);
    std::memcpy(fields, &r, sizeof fields);
    EXPECT_EQ(fields[0], 1.0f);
    EXPECT_EQ(fields[1], 2.0f);
    EXPECT_EQ(fields[2], 3.0f);
    EXPECT_EQ(fields[3], 4.0f);
}

TEST(DrawingRect, ContainsIsHalfOpenWithYUp) {
    // Left 5, top 10, right 8, bottom 2. A point is inside when 5 <= x < 8 and 2 < y <= 10, and
    // any comparison with NaN fails.
    const SDrawingRect r(5, 10, 8, 2);
    struct Case {
        SDrawingPoint p;
        bool inside;
    } cases[] = {
        {{5, 10}, true},   // left and top edges belong to it
        {{8, 5}, false},   // right edge does not
        {{6, 2}, false},   // bottom edge does not
        {{6, 5}, true},
        {{4.99f, 5}, false},
        {{6, 10.01f}, false},
        {{kNaN, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // Rectangle containment includes the edges: a rectangle contains itself, but sticking out past
    // the top or the left by one fails.
    EXPECT_TRUE(r.Contains(SDrawingRect(5, 10, 8, 2)));
    EXPECT_TRUE(r.Contains(SDrawingRect(6, 9, 7, 3)));
    EXPECT_FALSE(r.Contains(SDrawingRect(6, 11, 7, 3)));
    EXPECT_FALSE(r.Contains(SDrawingRect(4, 9, 7, 3)));
}

TEST(DrawingRect, OutcodesAndLineTest) {
    // Outcode bits are 1 above top, 2 below bottom, 4 right of right and 8 left of left. A corner
    // point such as (11, -1) sets 4 and 2, giving 6. A point on the edge, like (10, 10), gives 0.
    const SDrawingRect r(0, 10, 10, 0);
    struct Code {
        SDrawingPoint p;
        unsigned code;
    } codes[] = {
        {{5, 5}, 0}, {{5, 11}, 1}, {{5, -1}, 2}, {{11, 5}, 4}, {{-1, 5}, 8},
        {{11, 11}, 5}, {{-1, -1}, 10}, {{11, -1}, 6}, {{-1, 11}, 9}, {{10, 10}, 0},
    };
    for (const Code& c : codes) {
        EXPECT_EQ(r.GetBitCode(c.p), c.code) << c.p.x << "," << c.p.y;
    }

    struct Line {
        SDrawingRect rect;
        SDrawingPoint a, b;
        bool hits;
    } lines[] = {
        {SDrawingRect(), {0, 0}, {0, 0}, false},      // the empty rectangle meets nothing
        {r, {5, 11}, {12, 12}, false},                // codes 1 and 5 share "above"
        {r, {5, 11}, {5, -1}, true},                  // codes 1 and 2 share nothing
        {r, {5, 5}, {50, 50}, true},
        {r, {-1, -1}, {-2, 5}, false},                // both left
    };
    // In these cases a line is rejected when both end codes share a bit, and it hits when an end
    // is inside or the codes share nothing. The default rectangle rejects even a point at its own
    // origin.
    for (const Line& l : lines) {
        EXPECT_EQ(l.rect.IntersectsWithLine(l.a, l.b), l.hits)
            << "(" << l.a.x << "," << l.a.y << ")-(" << l.b.x << "," << l.b.y << ")";
    }
}

TEST(DrawingRect, UnionIntersectionAndGrowth) {
    // The default rectangle is all zeros, so a union with it stretches the other rectangle to the
    // origin: (3, 8, 9, 2) becomes (0, 8, 9, 0). Intersection takes the larger left and bottom and
    // the smaller top and right, so (0, 5, 5, 0) & (3, 8, 9, 2) is (3, 5, 5, 2). Disjoint
    // rectangles give all zeros, not an inverted rectangle.
    struct Case {
        const char* what;
        SDrawingRect result;
        float left, top, right, bottom;
    } cases[] = {
        {"union", SDrawingRect(0, 5, 5, 0) | SDrawingRect(3, 8, 9, 2), 0, 8, 9, 0},
        {"union with the empty rectangle takes in the origin", SDrawingRect() | SDrawingRect(3, 8, 9, 2), 0, 8, 9, 0},
        {"growth by a point", SDrawingRect(SDrawingPoint(1, 1)) | SDrawingPoint(-2, 4), -2, 4, 1, 1},
        {"intersection", SDrawingRect(0, 5, 5, 0) & SDrawingRect(3, 8, 9, 2), 3, 5, 5, 2},
        {"disjoint rectangles intersect in the empty rectangle", SDrawingRect(0, 5, 5, 0) & SDrawingRect(6, 8, 9, 6), 0,
         0, 0, 0},
        {"a shared edge is kept as a strip", SDrawingRect(0, 5, 5, 0) & SDrawingRect(5, 8, 9, 2), 5, 5, 5, 2},
        {"NaN keeps the receiving value", SDrawingRect(0, 5, 5, 0) | SDrawingRect(kNaN, kNaN, kNaN, kNaN), 0, 5, 5, 0},
        {"shift", SDrawingRect(0, 5, 5, 0) + SDrawingPoint(1, -1), 1, 4, 6, -1},
        {"shift back", SDrawingRect(0, 5, 5, 0) - SDrawingPoint(1, -1), -1, 6, 4, 1},
        {"scale", SDrawingRect(1, 4, 3, -2) * 0.5, 0.5f, 2, 1.5f, -1},
        {"point constructor", SDrawingRect(SDrawingPoint(2, 3)), 2, 3, 2, 3},
    };
    for (const Case& c : cases) {
        ExpectRect(c.result, c.left, c.top, c.right, c.bottom, c.what);
    }

    SDrawingRect a(0, 5, 5, 0);
    // The union gives (0, 8, 9, 0). Intersecting with (4, 6, 20, -4) then takes left 4, top 6,
    // right 9 and bottom 0.
    a |= SDrawingRect(3, 8, 9, 2);
    a &= SDrawingRect(4, 6, 20, -4);
    ExpectRect(a, 4, 6, 9, 0, "in-place union then intersection");
    // Assigning a point makes a zero-size rectangle at that point.
    a = SDrawingPoint(7, 7);
    ExpectRect(a, 7, 7, 7, 7, "assigning a point");
}

TEST(DrawingRect, EmptyValidAndSizes) {
    EXPECT_TRUE(SDrawingRect().IsEmpty());
    // Empty means all four fields are zero. A NaN field, or a height of 1 with zero width, is not
    // empty.
    EXPECT_FALSE(SDrawingRect(0, 0, 0, kNaN).IsEmpty());
    EXPECT_FALSE(SDrawingRect(0, 1, 0, 0).IsEmpty());
    SDrawingRect r(1, 9, 4, 2);
    EXPECT_TRUE(r.IsValid());
    EXPECT_FLOAT_EQ(r.Width(), 3);
    EXPECT_FLOAT_EQ(r.Height(), 7);
    // Rounding whole coordinates changes nothing here.
    r.Round(10);
    ExpectRect(r, 1, 9, 4, 2, "rounding leaves a rectangle as it is");
    // A rectangle is not valid when left is past right, or when bottom is above top.
    EXPECT_FALSE(SDrawingRect(4, 9, 1, 2).IsValid());
    EXPECT_FALSE(SDrawingRect(1, 2, 4, 9).IsValid());
    EXPECT_TRUE(r.Clear().IsEmpty());
}

TEST(DrawingPoint, RotationAndArithmetic) {
    struct Case {
        SDrawingPoint start;
        double degrees;
        float x, y;
    } cases[] = {
        {{1, 0}, 90, 0, 1}, {{1, 0}, 180, -1, 0}, {{0, 2}, 90, -2, 0}, {{1, 1}, -45, std::sqrt(2.0f), 0},
    };
    // Positive degrees turn counterclockwise: (1, 0) by 90 goes to (0, 1), and (1, 1) by -45 lands
    // on the x axis at sqrt 2.
    for (const Case& c : cases) {
        SDrawingPoint p = c.start;
        SDrawingPoint& same = p.RotateAboutOriginDegrees(c.degrees);
        // Rotation works in place and returns the point itself, so calls can chain.
        EXPECT_EQ(&same, &p);
        EXPECT_NEAR(p.x, c.x, 1e-6) << c.degrees;
        EXPECT_NEAR(p.y, c.y, 1e-6) << c.degrees;
    }
    SDrawingPoint q(3, 4);
    // This overload takes radians: (3, 4) turned a quarter turn becomes (-4, 3).
    q.RotateAboutOrigin(std::numbers::pi / 2);
    EXPECT_NEAR(q.x, -4, 1e-6);
    EXPECT_NEAR(q.y, 3, 1e-6);

    // (1, 2) + (3, 5) - (0.5, 1) = (3.5, 6); subtracting that result gives back exactly zero.
    SDrawingPoint s = SDrawingPoint(1, 2) + SDrawingPoint(3, 5) - SDrawingPoint(0.5f, 1);
    EXPECT_FLOAT_EQ(s.x, 3.5f);
    EXPECT_FLOAT_EQ(s.y, 6);
    s -= SDrawingPoint(3.5f, 6);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
}

} // namespace
