/*
 * Exercises M3Frame, MLookAt and the primitives MRay, MRect, MPlane, MLine and MBoundingBox
 * through their setters and accessors. Vectors are compared within 1e-5 by EXPECT_NEAR3 or exactly
 * with ==. Table-driven cases append their label to each failure, and ExpectOrthonormal is the
 * shared check after aiming and after long chains of turns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "math3d/M3Frame.h"
#include "math3d/M4x4.h"
#include "math3d/MBoundingBox.h"
#include "math3d/MLine.h"
#include "math3d/MLookAt.h"
#include "math3d/MPlane.h"
#include "math3d/MQuat.h"
#include "math3d/MRay.h"
#include "math3d/MRect.h"

namespace {

using namespace Math3d;
constexpr float kPi = std::numbers::pi_v<float>;

std::string Text(const M3d& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

// The actual expression is evaluated twice, once for cmp and once for the message, so it must have
// no side effects.
#define EXPECT_NEAR3(actual, expected) EXPECT_TRUE((actual).cmp((expected), 1e-5f)) << Text(actual)

// The axes stay a right-handed orthonormal set (right x dir = up).
void ExpectOrthonormal(const M3Frame& f) {
    EXPECT_NEAR(f.right.length(), 1, 1e-5f);
    EXPECT_NEAR(f.dir.length(), 1, 1e-5f);
    EXPECT_NEAR(f.up.length(), 1, 1e-5f);
    // Matching up rules out a left-handed set, which unit lengths alone would not: right x dir
    // must equal up, not its negation.
    EXPECT_NEAR3(M3d().cross(f.right, f.dir), f.up);
}

// In every case right = dir x up; for example, aiming along +x keeps up at (0,0,1) and gives right
// = (1,0,0) x (0,0,1) = (0,-1,0).
TEST(Math3dFrame, AimingAtATarget) {
    struct Case {
        const char* what;
        M3d target;
        float roll;
        M3d right, dir, up;
    } cases[] = {
        {"along +x", M3d(1, 0, 0), 0, M3d(0, -1, 0), M3d(1, 0, 0), M3d(0, 0, 1)},
        {"straight up", M3d(0, 0, 5), 0, M3d(1, 0, 0), M3d(0, 0, 1), M3d(0, -1, 0)},
        {"along +y", M3d(0, 3, 0), 0, M3d(1, 0, 0), M3d(0, 1, 0), M3d(0, 0, 1)},
        {"along +y rolled a quarter turn", M3d(0, 3, 0), kPi / 2, M3d(0, 0, -1), M3d(0, 1, 0), M3d(1, 0, 0)},
        {"at its own position: the roll alone decides", M3d(0, 0, 0), 0, M3d(1, 0, 0), M3d(0, 1, 0), M3d(0, 0, 1)},
    };
    for (const Case& c : cases) {
        M3Frame f;
        f.setView(c.target, c.roll);
        EXPECT_NEAR3(f.dir, c.dir) << c.what;
        EXPECT_NEAR3(f.right, c.right) << c.what;
        EXPECT_NEAR3(f.up, c.up) << c.what;
        EXPECT_TRUE(f.pos == M3d(0, 0, 0)) << c.what;
    }
    M3Frame f;
    f.setPos(M3d(1, 1, 1));
    f.setView(M3d(2, 3, 4), 0.3f);
    EXPECT_NEAR3(f.dir, (M3d(1, 2, 3).normalize()));
    ExpectOrthonormal(f);
}

TEST(Math3dFrame, TurnsKeepTheAxesOrthonormal) {
    M3Frame f;
    f.yaw(kPi / 2);  // the sense of loadRotate(axis, angle): a turn by -angle about up
    EXPECT_NEAR3(f.dir, M3d(1, 0, 0));
    EXPECT_NEAR3(f.right, M3d(0, -1, 0));
    f.pan(M3d(1, 0, 0));
    EXPECT_NEAR3(f.pos, M3d(0, -1, 0));  // the pan follows the new right

    M3Frame p;
    p.pitch(kPi / 2);
    EXPECT_NEAR3(p.dir, M3d(0, 0, -1));
    EXPECT_NEAR3(p.up, M3d(0, 1, 0));
    M3Frame r;
    r.roll(kPi / 2);
    EXPECT_NEAR3(r.up, M3d(-1, 0, 0));
    EXPECT_NEAR3(r.right, M3d(0, 0, 1));

    M3Frame many;
    // Three thousand incremental turns accumulate rounding, and the axes must still come out unit
    // length and right-handed.
    for (int i = 0; i < 1000; ++i) {
        many.yaw(0.37f);
        many.pitch(-0.21f);
        many.roll(0.13f);
    }
    ExpectOrthonormal(many);

    M3Frame q;
    // A quarter-turn quaternion about +z yields the same frame as yaw by -pi/2, matching MQuat's
    // axis-angle constructor, which negates the half angle.
    q.rotate(MQuat(M3d(0, 0, 1), kPi / 2));
    M3Frame y;
    y.yaw(-kPi / 2);
    EXPECT_TRUE(q.cmp(y, 1e-5f));
}

TEST(Math3dFrame, MatricesAndMoves) {
    M3Frame f;
    f.move(M3d(0, -5, 0));
    EXPECT_TRUE(f.pos == M3d(0, -5, 0));
    M4x4 view;
    f.getViewMatrix(&view);
    // The origin lies five units ahead along dir, so the view matrix maps it to +y; the view
    // matrix sends right, dir and up to x, y and z.
    EXPECT_NEAR3(view * M3d(0, 0, 0), M3d(0, 5, 0));

    M3Frame g;
    g.setPos(M3d(1, 2, 3));
    g.setView(M3d(4, -1, 7), 0.4f);
    g.getViewMatrix(&view);
    // The frame's own axes seen from the frame.
    EXPECT_NEAR3(view * (g.pos + g.right), M3d(1, 0, 0));
    EXPECT_NEAR3(view * (g.pos + g.dir), M3d(0, 1, 0));
    EXPECT_NEAR3(view * (g.pos + g.up), M3d(0, 0, 1));

    M4x4 rot;
    // The rotation matrix carries only the axes: a frame rebuilt from it gets identical axes, and
    // the matrix has no translation column.
    g.getRotMatrix(&rot);
    M3Frame h;
    h.setRotMatrix(&rot);
    EXPECT_TRUE(h.right == g.right && h.dir == g.dir && h.up == g.up);
    EXPECT_EQ(rot.at(3, 3), 1.0f);
    EXPECT_EQ(rot.at(0, 3), 0.0f);

    EXPECT_TRUE(M3Frame() == M3Frame(M3d(0, 0, 0), M3d(1, 0, 0), M3d(0, 1, 0), M3d(0, 0, 1)));
    EXPECT_TRUE(M3Frame() != g);
}

TEST(Math3dFrame, LookAtTarget) {
    MLookAt l;
    l.setDist(10);
    EXPECT_NEAR3(l.getTgt(), M3d(0, 10, 0));
    l.dolly(2);
    // Both targets fit pos + dir * dist: dolly(2) moves pos two units forward while dist stays 10.
    EXPECT_NEAR3(l.getTgt(), M3d(0, 12, 0));
    EXPECT_EQ(l.getDist(), 10.0f);

    M3Frame f;
    f.setPos(M3d(1, 1, 1));
    l = f;  // takes the frame, keeps the distance
    EXPECT_TRUE(l.pos == M3d(1, 1, 1));
    EXPECT_EQ(l.dist, 10.0f);
    // The two differ only in dist, 10 against 10.5, so == fails while cmp accepts the gap at eps
    // 0.6.
    EXPECT_FALSE(l == MLookAt(M3d(1, 1, 1), M3d(1, 0, 0), M3d(0, 1, 0), M3d(0, 0, 1), 10.5f));
    EXPECT_TRUE(l.cmp(MLookAt(M3d(1, 1, 1), M3d(1, 0, 0), M3d(0, 1, 0), M3d(0, 0, 1), 10.5f), 0.6f));
}

TEST(Math3dPrimitives, RaysRectsPlanesLines) {
    MRay ray;
    // set keeps dir as target minus origin, unnormalized, so evaluate(0.5) lands halfway, and
    // setTgt recomputes dir from the kept origin.
    ray.set(M3d(1, 1, 1), M3d(3, 1, 1));
    EXPECT_TRUE(ray.dir == M3d(2, 0, 0));
    EXPECT_TRUE(ray.evaluate(0.5f) == M3d(2, 1, 1));
    EXPECT_TRUE(ray.getTgt() == M3d(3, 1, 1));
    ray.setTgt(M3d(1, 5, 1));
    EXPECT_TRUE(ray.dir == M3d(0, 4, 0));
    EXPECT_TRUE(MRay().dir == M3d(1, 0, 0));

    MRect r;
    // setCoord takes two corners, giving width 4 - 1 = 3 and height 8 - 2 = 6; setRect and the
    // array constructor take width and height directly.
    r.setCoord(1, 2, 4, 8);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 6);
    r.setRect(0, 0, 3, 4);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 4);
    const float values[4] = {5, 6, 7, 8};
    const MRect fromArray(values);
    EXPECT_EQ(fromArray.height, 8);

    const MPlane a(M3d(0, 0, 1), 2);
    const MPlane b(M3d(0.001f, 0, 1), 2);
    EXPECT_TRUE(a.cmp(b, 0.01f));
    EXPECT_FALSE(a.cmp(b, 0.0001f));
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.cmp(MPlane(M3d(0, 0, 1), 2.5f), 0.5f));  // strictly below eps

    EXPECT_TRUE(MLine(M3d(1, 2, 3), M3d(4, 5, 6)) == MLine(M3d(1, 2, 3), M3d(4, 5, 6)));
    EXPECT_TRUE(MLine() != MLine(M3d(0, 0, 0), M3d(0, 0, 1e-3f)));
}

TEST(Math3dPrimitives, BoundingBox) {
    // Corners may come in either order; the box keeps the per-axis min and max, and isInside
    // counts the boundary.
    const MBoundingBox box(M3d(1, 1, 1), M3d(-1, 2, 0));
    EXPECT_TRUE(box.min == M3d(-1, 1, 0));
    EXPECT_TRUE(box.max == M3d(1, 2, 1));
    EXPECT_TRUE(box.isInside(M3d(0, 1.5f, 0.5f)));
    EXPECT_FALSE(box.isInside(M3d(0, 3, 0.5f)));
    EXPECT_TRUE(box.isInside(box.min));
    EXPECT_TRUE(box.getCenter() == M3d(0, 1.5f, 0.5f));
    EXPECT_TRUE(box.getSize() == M3d(2, 1, 1));

    MBoundingBox grown(M3d(0, 0, 0));
    grown.extend(M3d(2, -1, 0));
    grown.extend(MBoundingBox(M3d(-3, 0, 0), M3d(0, 0, 4)));
    EXPECT_TRUE(grown.min == M3d(-3, -1, 0));
    EXPECT_TRUE(grown.max == M3d(2, 0, 4));

    MBoundingBox unit(M3d(0, 0, 0), M3d(1, 1, 1));
    // A 45-degree turn about z spreads the unit cube's corners to x in [-sqrt(0.5), sqrt(0.5)] and
    // y in [0, sqrt(2)]; z is unchanged.
    unit.transform(M4x4().loadRotateZ(kPi / 4));
    EXPECT_NEAR(unit.min.x(), -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(unit.max.x(), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(unit.min.y(), 0, 1e-5f);
    EXPECT_NEAR(unit.max.y(), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(unit.min.z(), 0, 1e-6f);
    EXPECT_NEAR(unit.max.z(), 1, 1e-6f);

    EXPECT_TRUE(MBoundingBox().cmp(MBoundingBox(M3d(0.1f, 0, 0)), 0.2f));
    EXPECT_FALSE(MBoundingBox() == MBoundingBox(M3d(0.1f, 0, 0)));
}

} // namespace
