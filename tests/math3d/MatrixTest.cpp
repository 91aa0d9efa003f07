/*
 * Checks M4x4 against Eigen and against hand-built expectations. It covers inverse, determinant
 * and adjugate on seeded random matrices, singular detection, the load and in-place builders, the
 * projection and pick layouts, row and column access, elementwise operators, reorthogonalization,
 * tolerance and text output. ToEigen and FromEigen view the same 16 floats, so at(r, c) and
 * Eigen's (r, c) name one element.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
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

// A plain map over the float array works because M4x4 stores its elements column-major, as the
// translation at m[12] to m[14] shows.
Eigen::Matrix4f ToEigen(const M4x4& m) { return Eigen::Map<const Eigen::Matrix4f>(m.m); }  // both column-major

M4x4 FromEigen(const Eigen::Matrix4f& e) {
    M4x4 m;
    Eigen::Map<Eigen::Matrix4f>(m.m) = e;
    return m;
}

std::string Text(const M4x4& m) {
    std::ostringstream os;
    os << m;
    return os.str();
}

// A well-conditioned random matrix: a rotation, scales between 0.5 and 2, a translation and
// (unless affine) a small perspective row.
M4x4 RandomWellConditioned(std::mt19937& rng, bool affine = false) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_real_distribution<float> s(0.5f, 2.0f);
    Eigen::Quaternionf q(u(rng), u(rng), u(rng), u(rng));
    q.normalize();
    Eigen::Matrix4f e = Eigen::Matrix4f::Identity();
    e.topLeftCorner<3, 3>() = q.toRotationMatrix() * Eigen::Vector3f(s(rng), s(rng), s(rng)).asDiagonal();
    e.topRightCorner<3, 1>() = Eigen::Vector3f(u(rng), u(rng), u(rng)) * 5.0f;
    // Affine matrices keep the bottom row at (0,0,0,1), which the in-place builder comparison uses
    // as its base.
    if (!affine) e.bottomLeftCorner<1, 3>() = Eigen::RowVector3f(u(rng), u(rng), u(rng)) * 0.1f;
    return FromEigen(e);
}

TEST(Math3dMatrix, InverseDeterminantAndAdjugateAgreeWithEigen) {
    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n) {
        const M4x4 m = RandomWellConditioned(rng);
        const Eigen::Matrix4f e = ToEigen(m);
        const float det = e.determinant();
        EXPECT_NEAR(m.det(), det, 1e-4f * std::fabs(det)) << n;

        M4x4 inverse(m);
        ASSERT_TRUE(inverse.inv()) << n;
        EXPECT_TRUE(ToEigen(inverse).isApprox(e.inverse(), 1e-4f)) << n << "\n" << Text(inverse);

        M4x4 adj(m);
        // adjoint here yields the adjugate, which equals the determinant times the inverse; that
        // product is what Eigen supplies for the comparison.
        adj.adjoint();
        EXPECT_TRUE(ToEigen(adj).isApprox(e.inverse() * det, 1e-4f)) << n;
    }
}

// Full pivoting has to bring a zero diagonal element out of the way.
TEST(Math3dMatrix, InverseWithPivotsOffTheDiagonal) {
    // Every diagonal element is zero, so elimination without pivoting would divide by zero at its
    // first step. Eigen's comma initializer fills row by row, so the matrix is exactly as written.
    Eigen::Matrix4f e;
    e << 0, 2, 0, 0,  //
        0, 0, 0, 3,   //
        5, 0, 0, 1,   //
        0, 0, 4, 0;
    M4x4 m = FromEigen(e);
    ASSERT_TRUE(m.inv());
    EXPECT_TRUE(ToEigen(m).isApprox(e.inverse(), 1e-6f)) << Text(m);
    EXPECT_FLOAT_EQ(FromEigen(e).det(), e.determinant());
}

TEST(Math3dMatrix, SingularMatrices) {
    M4x4 id;
    id.identity();
    M4x4 m(id);
    EXPECT_TRUE(m.inv());
    EXPECT_TRUE(m == id);

    // The two scale cases place inv's singularity cutoff between a uniform scale of 0.01 and one
    // of 0.001; the other cases are exactly singular.
    struct Case {
        const char* what;
        M4x4 m;
        bool invertible;
    } cases[] = {
        {"zero row", M4x4().identity().setRow(2, M4d(0, 0, 0, 0)), false},
        {"uniform scale 0.01 (determinant 1e-6)", M4x4().loadScale(0.01f, 0.01f, 0.01f), true},
        {"uniform scale 0.001 (determinant 1e-9)", M4x4().loadScale(0.001f, 0.001f, 0.001f), false},
        {"zero matrix", M4x4(), false},
        {"two equal columns", M4x4().identity().setCol(1, M4d(1, 0, 0, 0)), false},
    };
    for (Case& c : cases) {
        // inv works in place, so each case inverts a copy and keeps c.m for the product check
        // against identity.
        M4x4 copy(c.m);
        EXPECT_EQ(copy.inv(), c.invertible) << c.what;
        if (c.invertible) {
            EXPECT_TRUE((copy * c.m).cmp(id, 1e-5f)) << c.what;
        }
    }
}

TEST(Math3dMatrix, BuildersAndTransforms) {
    M4x4 t;
    t.loadTranslate(1, 2, 3);
    M3d origin(0, 0, 0);
    t.transform(origin);
    EXPECT_TRUE(origin == M3d(1, 2, 3));
    // A point with w = 1 picks up the translation stored in column 3.
    EXPECT_TRUE(t * M4d(0, 0, 0, 1) == M4d(1, 2, 3, 1));
    EXPECT_TRUE(t * M4d(1, 1, 1, 0) == M4d(1, 1, 1, 0));  // directions do not move
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);

    const M3d x(1, 0, 0);
    EXPECT_TRUE((M4x4().loadRotateZ(kPi / 2) * x).cmp(M3d(0, 1, 0), 1e-6f));
    // loadRotate(axis, angle) turns the opposite way from the single-axis builders: about +z it
    // takes x to -y, where loadRotateZ takes it to +y. The loop checks this for each axis, and its
    // y axis of length 2 shows that the axis is normalized.
    EXPECT_TRUE((M4x4().loadRotate(M3d(0, 0, 1), kPi / 2) * x).cmp(M3d(0, -1, 0), 1e-6f));
    EXPECT_TRUE((M4x4().loadRotateX(kPi / 2) * M3d(0, 1, 0)).cmp(M3d(0, 0, 1), 1e-6f));
    EXPECT_TRUE((M4x4().loadRotateY(kPi / 2) * M3d(0, 0, 1)).cmp(M3d(1, 0, 0), 1e-6f));
    for (float a : {0.3f, -1.2f, 2.5f}) {
        EXPECT_TRUE(M4x4().loadRotate(M3d(1, 0, 0), a).cmp(M4x4().loadRotateX(-a), 1e-6f)) << a;
        EXPECT_TRUE(M4x4().loadRotate(M3d(0, 2, 0), a).cmp(M4x4().loadRotateY(-a), 1e-6f)) << a;
        EXPECT_TRUE(M4x4().loadRotate(MRot(M3d(0, 0, 1), a)).cmp(M4x4().loadRotateZ(-a), 1e-6f)) << a;
    }
    EXPECT_TRUE((M4x4().loadScale(2, 3, 4) * M3d(1, 1, 1)) == M3d(2, 3, 4));
}

// Every in-place builder multiplies an affine matrix on the right: this = this * B.
TEST(Math3dMatrix, InPlaceBuildersMultiplyOnTheRight) {
    std::mt19937 rng(11);
    const M4x4 base = RandomWellConditioned(rng, true);
    const MQuat q = MQuat(0.1f, -0.5f, 0.3f, 0.8f);
    const MRect a(0, 0, 100, 50);
    const MRect b(10, 20, 30, 10);
    struct Case {
        const char* what;
        M4x4 inPlace;
        M4x4 loaded;
    } cases[] = {
        {"translate", M4x4(base).translate(1, -2, 3), M4x4().loadTranslate(1, -2, 3)},
        {"translate vector", M4x4(base).translate(M3d(1, -2, 3)), M4x4().loadTranslate(1, -2, 3)},
        {"translateNeg", M4x4(base).translateNeg(M3d(1, -2, 3)), M4x4().loadTranslate(-1, 2, -3)},
        {"scale", M4x4(base).scale(2, 0.5f, -1), M4x4().loadScale(2, 0.5f, -1)},
        {"scale vector", M4x4(base).scale(M3d(2, 0.5f, -1)), M4x4().loadScale(2, 0.5f, -1)},
        {"rotateX", M4x4(base).rotateX(0.7f), M4x4().loadRotateX(0.7f)},
        {"rotateY", M4x4(base).rotateY(0.7f), M4x4().loadRotateY(0.7f)},
        {"rotateZ", M4x4(base).rotateZ(0.7f), M4x4().loadRotateZ(0.7f)},
        {"rotate quaternion", M4x4(base).rotate(q), M4x4().loadRotate(q)},
        {"rotate axis", M4x4(base).rotate(M3d(1, 2, 3), 0.4f), M4x4().loadRotate(M3d(1, 2, 3), 0.4f)},
        {"rotate MRot", M4x4(base).rotate(MRot(M3d(1, 2, 3), 0.4f)), M4x4().loadRotate(M3d(1, 2, 3), 0.4f)},
        {"proj", M4x4(base).proj(1.0f, 0.5f, 20.0f, 1.5f), M4x4().loadProj(1.0f, 0.5f, 20.0f, 1.5f)},
        {"pick", M4x4(base).pick(a, b), M4x4().loadPick(a, b)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ToEigen(c.inPlace).isApprox(ToEigen(base) * ToEigen(c.loaded), 1e-5f)) << c.what;
    }
    // translate works on the first three rows only: a perspective row stays as it is.
    const M4x4 projective = RandomWellConditioned(rng);
    M4x4 moved(projective);
    moved.translate(1, 2, 3);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(moved.at(3, j), projective.at(3, j));
    EXPECT_FLOAT_EQ(moved.at(0, 3), projective.at(0, 3) + projective.at(0, 0) + 2 * projective.at(0, 1) +
                                        3 * projective.at(0, 2));

    M4x4 product;
    product.mul(base, M4x4().loadRotateX(0.2f));
    EXPECT_TRUE(ToEigen(product).isApprox(ToEigen(base) * ToEigen(M4x4().loadRotateX(0.2f)), 1e-6f));
    M4x4 p2(base);
    p2 *= M4x4().loadScale(1, 2, 3);
    EXPECT_TRUE(ToEigen(p2).isApprox(ToEigen(base) * ToEigen(M4x4().loadScale(1, 2, 3)), 1e-6f));
}

TEST(Math3dMatrix, ProjectionAndPickLayout) {
    M4x4 p;
    p.loadProj(kPi / 2, 1, 3, 2);  // e = tan(pi/4) = 1
    M4x4 expected;
    // Expected starts from the all-zero default, so every element not set here must be 0,
    // including m[15]; m[11] is row 3, column 2 and m[14] is row 2, column 3.
    expected.m[0] = 2;
    expected.m[5] = 4;
    expected.m[10] = -2;
    expected.m[11] = -3;
    expected.m[14] = -1;
    EXPECT_TRUE(p.cmp(expected, 1e-6f)) << Text(p);

    M4x4 k;
    k.loadPick(MRect(0, 0, 100, 50), MRect(10, 20, 30, 10));
    M4x4 pick;
    pick.identity();
    // The scales are the pick size over the viewport size: 30 / 100 and 10 / 50.
    pick.m[0] = 0.3f;
    pick.m[5] = 0.2f;
    pick.m[12] = 0.5f;  // (30 + 2 * 10) / 100
    pick.m[13] = 1.0f;  // (10 + 2 * 20) / 50
    EXPECT_TRUE(k.cmp(pick, 1e-6f)) << Text(k);
}

TEST(Math3dMatrix, RowsColumnsAndElementwise) {
    M4x4 m;
    // setRow with a 3-vector also writes column 3, and setCol also writes row 3, so later calls
    // overwrite earlier ones where they cross: getRow(1) reads 8 from setCol(2).
    m.setRow(1, M3d(1, 2, 3)).setRow(3, M3d(4, 5, 6)).setCol(2, M3d(7, 8, 9));
    EXPECT_TRUE(m.getRow(1) == M3d(1, 2, 8));
    EXPECT_EQ(m.at(1, 3), 0.0f);  // rows 0 to 2 get 0 in column 3
    EXPECT_EQ(m.at(3, 3), 1.0f);  // row 3 gets 1
    EXPECT_EQ(m.at(3, 2), 0.0f);  // setCol(2) wrote (3, 2) = 0 after setRow(3)
    EXPECT_TRUE(m.getCol(2) == M3d(7, 8, 9));
    EXPECT_EQ(m[2][1], 8.0f);  // column 2, row 1
    m.setCol(3, M3d(1, 1, 1));
    EXPECT_EQ(m.at(3, 3), 1.0f);

    // The operators and their named in-place forms (sub, add, scalar, neg) must agree exactly,
    // element by element.
    M4x4 diff = m - m;
    EXPECT_TRUE(diff == M4x4());
    EXPECT_TRUE(M4x4().sub(m, m) == M4x4());
    EXPECT_TRUE((m + m) == m * 2.0f);
    EXPECT_TRUE(M4x4().add(m, m) == M4x4(m).scalar(2));
    EXPECT_TRUE(-m == M4x4(m).neg());
    EXPECT_TRUE(M4x4(m).neg().abs() == M4x4(m).abs());
    EXPECT_TRUE(+m == m);
    M4x4 t(m);
    t.transpose();
    EXPECT_EQ(t.at(2, 1), m.at(1, 2));
    EXPECT_TRUE(t.transpose() == m);
}

TEST(Math3dMatrix, ReorthogonalizeMovesTowardsARotation) {
    M4x4 r;
    r.loadRotate(M3d(1, 2, 3), 0.8f);
    M4x4 same(r);
    same.at(0, 1) += 0.01f;
    M4x4 unchanged(same);
    EXPECT_TRUE(unchanged.reorthogonalize(1) == same);
    EXPECT_TRUE(unchanged.reorthogonalize(0) == same);

    // Frobenius norm of M^T M minus identity over the whole 4x4. It is zero for an orthogonal
    // matrix and grows as the matrix strays from one.
    auto error = [](const M4x4& m) {
        const Eigen::Matrix4f e = ToEigen(m);
        return (e.transpose() * e - Eigen::Matrix4f::Identity()).norm();
    };
    M4x4 fixed(same);
    fixed.reorthogonalize(5);
    EXPECT_LT(error(fixed), error(same) / 10) << error(same);
    EXPECT_LT(error(fixed), 1e-5f);
    M4x4 rotation(r);
    // An exact rotation is already a fixed point: ten passes leave it within 1e-6.
    EXPECT_TRUE(rotation.reorthogonalize(10).cmp(r, 1e-6f));
}

TEST(Math3dMatrix, ToleranceIsNotMoreThan) {
    M4x4 a;
    M4x4 b;
    // m[7] is row 3, column 1. Unlike MPlane and MQuat, whose cmp is strict, M4x4::cmp accepts a
    // difference equal to eps.
    b.m[7] = 0.5f;
    EXPECT_TRUE(a.cmp(b, 0.5f));  // a difference equal to eps still counts as equal
    EXPECT_FALSE(a.cmp(b, 0.25f));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == M4x4());
}

TEST(Math3dMatrix, TextForm) {
    M4x4 m;
    m.loadTranslate(1, 2.5f, -3);
    EXPECT_EQ(Text(m), "1 0 0 0\n0 1 0 0\n0 0 1 0\n1 2.5 -3 1\n");  // one line per stored column
}

} // namespace
