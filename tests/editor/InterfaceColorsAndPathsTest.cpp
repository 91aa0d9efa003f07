/*
 * Checks the editor's named interface colours and its rounded-rectangle outlines. Each colour
 * accessor, held as a function pointer in a table, must return the listed components and the same
 * object on every call. The path tests build rectangles with one rounded top corner and check the
 * elements produced, the radius limit of half the shorter side, the plain and empty cases, and
 * appending a second outline, with expectContains probing containsPoint at chosen points.
 */
#include <gtest/gtest.h>

#include "editor/InterfaceColors.h"
#include "editor/InterfacePaths.h"

using Kind = EditorBezierPath::ElementKind;

TEST(InterfaceColors, NamedColoursHaveTheirComponentsAndAreMadeOnce) {
    using namespace ZoKemColorCategory;
    const struct {
        const EditorColor& (*colour)();
        EditorColor expected;
    } table[] = {
        {panelBackgroundColor, {0.898, 0.898, 0.918, 1}},
        {errorColor, {1, 0.68, 0.68, 1}},
        {paramBackgroundColor, {0.95, 0.95, 0.95, 1}},
        {disabledTextFieldBackgroundColor, {0.9, 0.9, 0.9, 1}},
        {selectionColor, {0.71, 0.835, 1, 1}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.colour(), row.expected);
        // Comparing the two addresses shows that the accessor hands back one stored colour rather
        // than a new one on each call.
        EXPECT_EQ(&row.colour(), &row.colour()) << "the same colour object every time";
    }
    // The colour category's error colour must equal the one EditorColor itself provides.
    EXPECT_EQ(errorColor(), EditorColor::errorColor()) << "the document paints with the same error colour";
}

namespace {

struct Probe {
    EditorPoint p;
    bool inside;
};

void expectContains(const EditorBezierPath& path, const std::vector<Probe>& probes) {
    for (const auto& probe : probes)
        EXPECT_EQ(path.containsPoint(probe.p), probe.inside) << "(" << probe.p.x << ", " << probe.p.y << ")";
}

} // namespace

TEST(InterfacePaths, TopLeftCornerIsRoundedAndTheOthersSharp) {
    // 20 x 10 at (10, 20): the radius 7 is cut down to 5, half the shorter side.
    const EditorBezierPath path = EditorBezierPath::bezierPathWithTopLeftRoundedRect({10, 20, 20, 10}, 7);
    const auto& e = path.elements();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front().kind, Kind::MoveTo);
    // With y growing upward, the top edge of the rect at (10, 20) sized 20 x 10 lies at y 30, and
    // its middle at x 10 + 20 / 2 = 20.
    EXPECT_EQ(e.front().point, (EditorPoint{20, 30})) << "starts at the middle of the top edge";
    EXPECT_EQ(e.back().kind, Kind::Close);
    int arcs = 0;
    for (const auto& el : e) {
        if (el.kind != Kind::Arc) continue;
        ++arcs;
        EXPECT_DOUBLE_EQ(el.radius, 5);
        // The centre sits one radius in from the top-left corner (10, 30): (10 + 5, 30 - 5) = (15,
        // 25).
        EXPECT_NEAR(el.center.x, 15, 1e-9);
        EXPECT_NEAR(el.center.y, 25, 1e-9);
        EXPECT_FALSE(el.clockwise) << "the outline runs counter-clockwise";
    }
    EXPECT_EQ(arcs, 1);
    // The first two probes lie outside the arc: (10.5, 29.5) is about 6.4 from the centre (15, 25)
    // and (11.2, 28.8) about 5.4, both more than the radius 5.
    expectContains(path, {
                             {{10.5, 29.5}, false},  // in the rounded-off top-left corner
                             {{11.2, 28.8}, false},
                             {{15, 29.9}, true},     // where the arc meets the top edge
                             {{29.5, 29.5}, true},   // sharp top-right
                             {{10.5, 20.5}, true},   // sharp bottom-left
                             {{29.5, 20.5}, true},   // sharp bottom-right
                             {{20, 25}, true},
                             {{9.5, 25}, false},
                             {{20, 30.5}, false},
                         });
}

TEST(InterfacePaths, TopRightCornerIsTheMirrorImage) {
    const EditorBezierPath path = EditorBezierPath::bezierPathWithTopRightRoundedRect({0, 0, 20, 10}, 7);
    expectContains(path, {
                             {{19.5, 9.5}, false},
                             {{0.5, 9.5}, true},
                             {{19.5, 0.5}, true},
                             {{0.5, 0.5}, true},
                         });
}

TEST(InterfacePaths, SmallRadiusIsKeptAndNarrowRowPartsGetHalfTheirSide) {
    const struct {
        EditorRect rect;
        double radius;
        double expected;
    } table[] = {
        {{0, 0, 100, 40}, 7, 7},
        {{0, 0, 12, 40}, 7, 6},   // a row part narrower than 14 points
        {{0, 0, 100, 9}, 7, 4.5},
    };
    // Rows: 7 fits a 100 x 40 rect and is kept, while a width of 12 limits it to 6 and a height of
    // 9 to 4.5, half the shorter side each time.
    for (const auto& row : table) {
        const EditorBezierPath path = EditorBezierPath::bezierPathWithTopRightRoundedRect(row.rect, row.radius);
        bool found = false;
        for (const auto& el : path.elements())
            if (el.kind == Kind::Arc) {
                found = true;
                EXPECT_DOUBLE_EQ(el.radius, row.expected);
            }
        EXPECT_TRUE(found);
    }
}

TEST(InterfacePaths, ZeroRadiusGivesThePlainRectangleAndAnEmptyRectNothing) {
    // A negative radius is treated like zero: no arc, only the four line corners.
    for (double radius : {0.0, -3.0}) {
        const EditorBezierPath path = EditorBezierPath::bezierPathWithTopLeftRoundedRect({0, 0, 20, 10}, radius);
        std::vector<EditorPoint> corners;
        for (const auto& el : path.elements()) {
            EXPECT_NE(el.kind, Kind::Arc);
            if (el.kind == Kind::LineTo) corners.push_back(el.point);
        }
        // From the top-middle start the line corners come counter-clockwise: top-left,
        // bottom-left, bottom-right, top-right.
        EXPECT_EQ(corners, (std::vector<EditorPoint>{{0, 10}, {0, 0}, {20, 0}, {20, 10}}));
        expectContains(path, {{{0.2, 9.8}, true}, {{19.8, 9.8}, true}});
    }
    // A zero width, a zero height or a negative width each gives an empty path, whichever corner
    // is rounded and whatever the radius.
    for (const EditorRect empty : {EditorRect{0, 0, 0, 10}, EditorRect{5, 5, 10, 0}, EditorRect{0, 0, -4, 10}}) {
        EXPECT_TRUE(EditorBezierPath::bezierPathWithTopLeftRoundedRect(empty, 7).isEmpty());
        EXPECT_TRUE(EditorBezierPath::bezierPathWithTopRightRoundedRect(empty, 0).isEmpty());
    }
}

TEST(InterfacePaths, AppendingAddsAnotherOutline) {
    EditorBezierPath path = EditorBezierPath::bezierPathWithTopLeftRoundedRect({0, 0, 10, 10}, 2);
    path.appendBezierPathWithTopRightRoundedRect({20, 0, 10, 10}, 2);
    // The appended outline stays a separate entry, giving two.
    EXPECT_EQ(path.flattened().size(), 2u);
    // The point (15, 5) falls in the gap between the first rect (x 0 to 10) and the second (x 20
    // to 30).
    expectContains(path, {{{5, 5}, true}, {{25, 5}, true}, {{15, 5}, false}});
}
