/*
 * Checks MQuat and MRot against Eigen and against hand-worked values. It covers matrix conversion
 * both ways, the axis-angle convention, Hamilton products, ln and exp, slerp including exactly and
 * nearly opposite endpoints, squad, tangent, trackball and comparison. MQuat takes its components
 * as x, y, z, w while Eigen's Quaternionf constructor takes w first, so every conversion reorders
 * them. SameRotation accepts either sign, since q and -q give the same rotation.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include "math3d/M4x4.h"
#include "math3d/MQuat.h"
#include "math3d/MRot.h"

namespace {

using namespace Math3d;
constexpr float kPi = std::numbers::pi_v<float>;

std::string Text(const MQuat& q) {
    std::ostringstream os;
    os << q;
    return os.str();
}

bool SameRotation(const MQuat& a, const MQuat& b, float eps) { return a.cmp(b, eps) || MQuat(b).neg().cmp(a, eps); }

MQuat RandomUnit(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    MQuat q(u(rng), u(rng), u(rng), u(rng));
    return q.normalize();
}

TEST(Math3dQuaternion, MatrixConversionAgreesWithEigen) {
    std::mt19937 rng(5);
    for (int n = 0; n < 500; ++n) {
        const MQuat q = RandomUnit(rng);
        M4x4 m;
        m.loadRotate(q);
        const Eigen::Matrix3f expected = Eigen::Quaternionf(q.w(), q.x(), q.y(), q.z()).toRotationMatrix();
        for (int r = 0; r < 3; ++r) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.at(r, j), expected(r, j), 1e-5f) << n;
            // The rotation fills only the 3x3 block; row and column 3 are exact zeros with 1 at
            // (3, 3).
            EXPECT_EQ(m.at(r, 3), 0.0f);
            EXPECT_EQ(m.at(3, r), 0.0f);
        }
        EXPECT_EQ(m.at(3, 3), 1.0f);
        // Reading the matrix back may return -q, so only the rotation is compared.
        EXPECT_TRUE(SameRotation(MQuat(m), q, 1e-5f)) << n << ": " << Text(MQuat(m)) << " vs " << Text(q);
    }
}

// The matrix reading has one branch for a positive trace and one per largest diagonal
// element; half turns about each axis reach the latter.
TEST(Math3dQuaternion, MatrixReadingCoversEveryBranch) {
    const float h = std::sqrt(0.5f);
    // The identity has a positive trace. The half turns about x, y and z have trace -1 and single
    // out one diagonal element each. The next three tie two diagonal elements. (0.5, -0.5, 0.5,
    // 0.5) has trace 0 with all three diagonals equal, so it avoids the positive-trace branch.
    const MQuat cases[] = {
        MQuat(0, 0, 0, 1), MQuat(1, 0, 0, 0), MQuat(0, 1, 0, 0), MQuat(0, 0, 1, 0),
        MQuat(h, h, 0, 0), MQuat(0, h, h, 0), MQuat(h, 0, h, 0), MQuat(0.5f, -0.5f, 0.5f, 0.5f),
    };
    for (const MQuat& q : cases) {
        M4x4 m;
        m.loadRotate(q);
        EXPECT_TRUE(SameRotation(MQuat().set(m), q, 1e-6f)) << Text(q) << " gives " << Text(MQuat().set(m));
    }
}

TEST(Math3dQuaternion, AxisAngleNegatesTheHalfAngle) {
    // The axis of length 2 is normalized, and the vector part is sin(-angle/2) along it: for angle
    // 1 about z this gives (0, 0, -sin 0.5, cos 0.5).
    const MQuat q(M3d(0, 0, 2), 1.0f);
    EXPECT_TRUE(q.cmp(MQuat(0, 0, -std::sin(0.5f), std::cos(0.5f)), 1e-7f)) << Text(q);
    EXPECT_TRUE(MQuat(M3d(0, 0, 0), 1.0f) == MQuat());  // no axis: identity

    // MRot reads the same convention back, so the negation shows up in both axis and angle,
    // (0,0,-1) and -1, and it round-trips through quat().
    const MRot r(q);
    EXPECT_TRUE(r.axis.cmp(M3d(0, 0, -1), 1e-6f));
    EXPECT_NEAR(r.angle, -1.0f, 1e-6f);
    EXPECT_TRUE(MRot(r.quat()).cmp(r, 1e-5f));

    // A quaternion only nearly of unit length may have w just above 1.
    MRot nearlyIdentity(M3d(0, 1, 0), 0.5f);
    // A w just past 1 lies outside acos's domain; the reading must still give an angle of -0 with
    // no NaN.
    nearlyIdentity.set(MQuat(0, 0, 0, 1.0f + FLT_EPSILON));
    EXPECT_EQ(nearlyIdentity.angle, -0.0f);
    EXPECT_FALSE(std::isnan(nearlyIdentity.angle));
    EXPECT_TRUE(nearlyIdentity.axis == M3d(0, 1, 0));  // sin h is 0: the axis stays
    MRot halfTurn;
    // Just below -1, the angle reads as a full negative turn, -2 pi.
    halfTurn.set(MQuat(0, 0, 0, -1.0f - FLT_EPSILON));
    EXPECT_NEAR(halfTurn.angle, -2 * kPi, 1e-6f);
    EXPECT_TRUE(MRot().axis == M3d(1, 0, 0));
    EXPECT_EQ(MRot().angle, 0.0f);
}

TEST(Math3dQuaternion, HamiltonProductAndInverse) {
    const MQuat i(1, 0, 0, 0);
    const MQuat j(0, 1, 0, 0);
    const MQuat k(0, 0, 1, 0);
    struct Case {
        const char* what;
        MQuat actual, expected;
    } cases[] = {
        {"ij = k", i * j, k},
        {"jk = i", j * k, i},
        {"ki = j", k * i, j},
        {"ji = -k", j * i, MQuat(k).neg()},
        {"ii = -1", i * i, MQuat(0, 0, 0, -1)},
        {"mul", MQuat().mul(i, j), k},
        {"*=", MQuat(i) *= j, k},
        {"cnj", MQuat(1, 2, 3, 4).cnj(), MQuat(-1, -2, -3, 4)},
        {"scale", MQuat(1, 2, 3, 4) * 2.0f, MQuat(2, 4, 6, 8)},
        {"abs", MQuat(-1, 2, -3, 4).abs(), MQuat(1, 2, 3, 4)},
        {"zero length normalises to identity", MQuat(0, 0, 0, 0).normalize(), MQuat()},
        {"zero length inverts to identity", MQuat(0, 0, 0, 0).inv(), MQuat()},
        {"normalize", MQuat(0, 3, 0, 4).normalize(), MQuat(0, 0.6f, 0, 0.8f)},
        {"inv divides by the length", MQuat(0, 3, 0, 4).inv(), MQuat(0, -0.6f, 0, 0.8f)},
        {"zero", MQuat(1, 2, 3, 4).zero(), MQuat(0, 0, 0, 0)},
        {"float array", MQuat(std::array<float, 4>{1, 2, 3, 4}.data()), MQuat(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.actual.cmp(c.expected, 1e-6f)) << c.what << ": " << Text(c.actual);
    }
    // For unit quaternions, q times its inverse is the identity. The product q * p matches the
    // product of q's and p's rotation matrices in the same order.
    std::mt19937 rng(3);
    for (int n = 0; n < 50; ++n) {
        const MQuat q = RandomUnit(rng);
        EXPECT_TRUE((q * MQuat(q).inv()).cmp(MQuat(), 1e-6f)) << n;
        // Rotations compose like their matrices.
        const MQuat p = RandomUnit(rng);
        EXPECT_TRUE(M4x4().loadRotate(q * p).cmp(M4x4().loadRotate(q) * M4x4().loadRotate(p), 1e-5f)) << n;
    }
    // Length is sqrt(1 + 4 + 9 + 16) = sqrt(30); the dot with all ones sums the components to 10.
    EXPECT_FLOAT_EQ(MQuat(1, 2, 3, 4).length(), std::sqrt(30.0f));
    EXPECT_FLOAT_EQ(MQuat(1, 2, 3, 4).dot(MQuat(1, 1, 1, 1)), 10);
}

TEST(Math3dQuaternion, LogarithmAndExponential) {
    const MQuat q(M3d(1, 2, 2), 0.9f);
    MQuat l(q);
    // For this unit quaternion, ln gives w exactly 0, and exp maps the result back to q.
    l.ln();
    EXPECT_EQ(l.w(), 0.0f);
    EXPECT_NEAR(std::sqrt(l.x() * l.x() + l.y() * l.y() + l.z() * l.z()), 0.45f, 1e-6f);  // half the angle
    EXPECT_TRUE(MQuat(l).exp().cmp(q, 1e-6f));
    EXPECT_TRUE(MQuat().ln() == MQuat(0, 0, 0, 0));
    EXPECT_TRUE(MQuat(0, 0, 0, 0).exp() == MQuat());
    MQuat d;
    d.lnDif(q, q);
    EXPECT_TRUE(d.cmp(MQuat(0, 0, 0, 0), 1e-6f));
}

TEST(Math3dQuaternion, SlerpAndSpline) {
    const MQuat a(M3d(0, 0, 1), 0.2f);
    const MQuat b(M3d(1, 1, 0), 1.4f);
    // slerp reaches a exactly at t = 0 and b exactly at t = 1.
    EXPECT_TRUE(MQuat().slerp(a, b, 0).cmp(a, 1e-6f));
    EXPECT_TRUE(MQuat().slerp(a, b, 1).cmp(b, 1e-6f));
    const Eigen::Quaternionf ea(a.w(), a.x(), a.y(), a.z());
    const Eigen::Quaternionf eb(b.w(), b.x(), b.y(), b.z());
    for (float t : {0.25f, 0.5f, 0.8f}) {
        const Eigen::Quaternionf e = ea.slerp(t, eb);  // a . b > 0: both take the same arc
        EXPECT_TRUE(MQuat().slerp(a, b, t).cmp(MQuat(e.x(), e.y(), e.z(), e.w()), 1e-5f)) << t;
    }
    // The longer arc is kept for a negative dot product.
    const MQuat nb = MQuat(b).neg();
    // slerp does not flip b onto the shorter arc. With -b, the midpoint is a different rotation
    // from the one towards b, although both endpoints describe the same pair of rotations.
    const MQuat mid = MQuat().slerp(a, nb, 0.5f);
    EXPECT_TRUE(SameRotation(mid, MQuat().slerp(a, b, 0.5f), 1e-5f) == false);

    // Opposite quaternions: towards the perpendicular (-y, x, -w, z).
    const MQuat opposite = MQuat(a).neg();
    // At t = 1 the result is the perpendicular itself, not -a; at t = 0 it is still a.
    EXPECT_TRUE(MQuat().slerp(a, opposite, 1).cmp(MQuat(-a.y(), a.x(), -a.w(), a.z()), 1e-6f));
    EXPECT_TRUE(MQuat().slerp(a, opposite, 0).cmp(a, 1e-6f));
    MQuat aliased(a);
    // The result may be written into its own first input and still come out as b.
    aliased.slerp(aliased, b, 1);
    EXPECT_TRUE(aliased.cmp(b, 1e-6f));

    const MQuat s1(M3d(0, 1, 0), 0.3f);
    const MQuat s2(M3d(1, 0, 0), -0.3f);
    EXPECT_TRUE(MQuat().squad(a, s1, s2, b, 0).cmp(a, 1e-6f));
    EXPECT_TRUE(MQuat().squad(a, s1, s2, b, 1).cmp(b, 1e-6f));

    // Evenly spaced rotations about one axis: the spline tangent at the middle one is itself.
    const M3d axis(1, -2, 0.5f);
    const MQuat q0(axis, 0.2f), q1(axis, 0.6f), q2(axis, 1.0f);
    EXPECT_TRUE(MQuat().tangent(q0, q1, q2).cmp(q1, 1e-5f));
}

// The interpolation from a towards its perpendicular, as the opposite case defines it.
MQuat TowardsPerpendicular(const MQuat& a, float t) {
    // p is perpendicular to a, since their dot product cancels term by term. The sine weights over
    // a quarter turn satisfy k0^2 + k1^2 = 1, so the result is unit length for a unit a.
    const MQuat p(-a.y(), a.x(), -a.w(), a.z());
    const float k0 = static_cast<float>(std::sin((1.0 - t) * std::numbers::pi / 2));
    const float k1 = static_cast<float>(std::sin(t * std::numbers::pi / 2));
    return MQuat(k0 * a.x() + k1 * p.x(), k0 * a.y() + k1 * p.y(), k0 * a.z() + k1 * p.z(), k0 * a.w() + k1 * p.w());
}

// A unit quaternion and its negation whose Float32 dot product misses -1 by one unit of rounding
// still count as opposite: the interpolation between them would cancel to nothing.
TEST(Math3dQuaternion, SlerpOfOppositesTakesThePerpendicular) {
    const MQuat a(-0.430939525f, -0.900900185f, -0.000218689427f, 0.0516708232f);
    const MQuat b = MQuat(a).neg();
    // Guards the premise that the dot product misses -1 by one rounding step; without it, the
    // nearly opposite case would not be reached.
    ASSERT_EQ(a.dot(b), -0.99999994f);
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const MQuat s = MQuat().slerp(a, b, t);
        EXPECT_TRUE(s.cmp(TowardsPerpendicular(a, t), 1e-6f)) << t << ": " << Text(s);
        EXPECT_NEAR(s.length(), 1.0f, 1e-5f) << t;
    }

    // Random unit quaternions interpolated towards their negations at random t: whatever rounding
    // their dot product takes, the result must stay unit length.
    std::mt19937 rng(114);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 1500; ++i) {
        const MQuat q = RandomUnit(rng);
        const float t = unit(rng);
        const MQuat s = MQuat().slerp(q, MQuat(q).neg(), t);
        EXPECT_NEAR(s.length(), 1.0f, 1e-5f) << Text(q) << " at " << t;
    }
}

// Away from opposites both definitions agree once b is taken on the shorter arc, as Eigen does.
TEST(Math3dQuaternion, SlerpAgreesWithEigen) {
    std::mt19937 rng(3114);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 1500; ++i) {
        const MQuat a = RandomUnit(rng);
        const MQuat b = RandomUnit(rng);
        const float t = unit(rng);
        // Taking -b when the dot is negative matches Eigen's own choice of the shorter arc, so
        // both interpolate between the same endpoints.
        const MQuat near = a.dot(b) < 0 ? MQuat(b).neg() : b;
        const Eigen::Quaternionf e =
            Eigen::Quaternionf(a.w(), a.x(), a.y(), a.z()).slerp(t, Eigen::Quaternionf(b.w(), b.x(), b.y(), b.z()));
        const MQuat s = MQuat().slerp(a, near, t);
        EXPECT_TRUE(s.cmp(MQuat(e.x(), e.y(), e.z(), e.w()), 1e-5f)) << Text(a) << " " << Text(b) << " at " << t;
        EXPECT_NEAR(s.length(), 1.0f, 1e-5f);
    }
}

TEST(Math3dQuaternion, Trackball) {
    EXPECT_TRUE(MQuat().trackball(M2d(0.3f, 0.2f), M2d(0.3f, 0.2f)) == MQuat());
    const MQuat q = MQuat().trackball(M2d(0, 0), M2d(0.1f, 0));
    // A drag along x from the center gives a unit quaternion whose rotation axis is z.
    EXPECT_EQ(q.x(), 0.0f);
    EXPECT_EQ(q.y(), 0.0f);
    EXPECT_NE(q.z(), 0.0f);
    EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
    // A drag far outside the ball is limited to asin(1): at most a half turn.
    const MQuat far = MQuat().trackball(M2d(-50, 0), M2d(50, 0));
    EXPECT_FALSE(std::isnan(far.w()));
    // A w near 0 is the half-turn limit, reached without NaN.
    EXPECT_NEAR(std::fabs(far.w()), 0.0f, 1e-3f);
}

TEST(Math3dQuaternion, ComparisonAndText) {
    EXPECT_EQ(Text(MQuat(1, 2, 3, 4)), "(1, 2, 3,4)");
    EXPECT_FALSE(MQuat(0, 0, 0, 0).cmp(MQuat(0.5f, 0, 0, 0), 0.5f));  // strictly below eps
    EXPECT_TRUE(MQuat(0, 0, 0, 0).cmp(MQuat(0.5f, 0, 0, 0), 0.6f));
    EXPECT_TRUE(MQuat(1, 2, 3, 4) != MQuat(1, 2, 3, 4.001f));
    MQuat q;
    // get and operator[] return writable references by index, 1 and 2 being y and z; the untouched
    // w keeps the default 1.
    q.get(1) = 7;
    q[2] = 8;
    EXPECT_TRUE(q == MQuat(0, 7, 8, 1));
}

} // namespace
