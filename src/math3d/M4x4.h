#pragma once

#include <ostream>

#include "math3d/M3d.h"
#include "math3d/M4d.h"
#include "math3d/MRect.h"

namespace Math3d {

class MQuat;
class MRot;

// A 4x4 Float32 matrix for homogeneous transforms. The columns are stored one after another:
// the element in row r and column j is m[4j + r]. Vectors are columns multiplied on the
// right (M * v), so a translation sits in m[12], m[13], m[14]. Indexing with i yields
// column i (four consecutive elements). In-place operations return the matrix.
class M4x4 {
public:
    float m[16] = {};

    // The zero matrix.
    M4x4() = default;
    M4x4& copy(const M4x4& a) { return *this = a; }

    // Element (r, j); no index check (for the library's own loops and for tests).
    float& at(int r, int j) { return m[4 * j + r]; }
    float at(int r, int j) const { return m[4 * j + r]; }
    // Column `index`; precondition 0 <= index < 4.
    float* operator[](int index);
    const float* operator[](int index) const;

    M4x4& zero();
    M4x4& identity();

    // (r, 0..2) = v and (r, 3) = 1 for row 3, else 0; precondition 0 <= r < 4 (all setters and
    // getters of rows and columns).
    M4x4& setRow(int r, const M3d& v);
    M4x4& setRow(int r, const M4d& v);
    M4x4& setCol(int j, const M3d& v);
    M4x4& setCol(int j, const M4d& v);
    M3d getRow(int r) const;
    M3d getCol(int j) const;

    M4x4 operator+(const M4x4& b) const { return M4x4(*this) += b; }
    M4x4& operator+=(const M4x4& b);
    M4x4& add(const M4x4& a, const M4x4& b);
    M4x4 operator-(const M4x4& b) const { return M4x4(*this) -= b; }
    M4x4& operator-=(const M4x4& b);
    M4x4& sub(const M4x4& a, const M4x4& b);
    M4x4 operator+() const { return *this; }
    M4x4 operator-() const { return M4x4(*this).neg(); }
    M4x4& neg();
    M4x4& abs();

    // Products: (A * B)(r, j) = sum over k of A(r, k) * B(k, j); m *= b makes m = m * b.
    M4x4 operator*(const M4x4& b) const;
    M4x4& operator*=(const M4x4& b) { return *this = *this * b; }
    M4x4& mul(const M4x4& a, const M4x4& b) { return *this = a * b; }
    M4x4 operator*(float f) const { return M4x4(*this).scalar(f); }
    M4x4& operator*=(float f) { return scalar(f); }
    M4x4& scalar(float f);

    M4x4& transpose();
    // Determinant by cofactor expansion.
    float det() const;
    // Replaces the matrix by its adjugate (the transposed matrix of cofactors).
    M4x4& adjoint();
    // Inverts in place by Gauss-Jordan elimination with full pivoting. A matrix whose running
    // product of pivots falls below 1e-7 in magnitude counts as singular: false, and the
    // matrix then holds intermediate values.
    bool inv();
    // The truncated series R * (R^T R)^(-1/2) with min(n, 10) terms; n below 2 changes nothing.
    M4x4& reorthogonalize(int n);

    M4x4& loadTranslate(float x, float y, float z);
    // this = this * T.
    M4x4& translate(float x, float y, float z);
    M4x4& translate(const M3d& v) { return translate(v.x(), v.y(), v.z()); }
    M4x4& translateNeg(const M3d& v) { return translate(-v.x(), -v.y(), -v.z()); }
    M4x4& loadScale(float x, float y, float z);
    // this = this * S.
    M4x4& scale(float x, float y, float z);
    M4x4& scale(const M3d& v) { return scale(v.x(), v.y(), v.z()); }

    M4x4& loadRotateX(float a);
    M4x4& loadRotateY(float a);
    M4x4& loadRotateZ(float a);
    // this = this * R.
    M4x4& rotateX(float a);
    M4x4& rotateY(float a);
    M4x4& rotateZ(float a);
    // The rotation matrix of a quaternion (of any length).
    M4x4& loadRotate(const MQuat& q);
    // The rotation of MQuat(axis, angle): by -angle about the axis in the sense of
    // loadRotateX..Z.
    M4x4& loadRotate(const M3d& axis, float angle);
    M4x4& loadRotate(const MRot& r);
    M4x4& rotate(const MQuat& q);
    M4x4& rotate(const M3d& axis, float angle);
    M4x4& rotate(const MRot& r);

    // Perspective projection, in this layout: m[0] = 2n/(e n), m[5] = 2n/((e n)/aspect),
    // m[10] = -(f + n)/(f - n), m[11] = -2 f n/(f - n), m[14] = -1, every other element 0
    // (e = tan(fov / 2)).
    M4x4& loadProj(float fov, float nearPlane, float farPlane, float aspect);
    M4x4& proj(float fov, float nearPlane, float farPlane, float aspect);
    // Pick region: the rectangle b within the viewport a mapped onto the whole view.
    M4x4& loadPick(const MRect& a, const MRect& b);
    M4x4& pick(const MRect& a, const MRect& b);

    // The first three rows of M * (v, 1), without division by the fourth.
    M3d operator*(const M3d& v) const;
    M4d operator*(const M4d& v) const;
    void transform(M3d& v) const { v = *this * v; }
    void transform(M4d& v) const { v = *this * v; }

    // No element differs by more than eps (1e-10 for ==).
    bool cmp(const M4x4& b, float eps) const;
    bool operator==(const M4x4& b) const { return cmp(b, kEpsilon); }
    bool operator!=(const M4x4& b) const { return !cmp(b, kEpsilon); }
};

// Four lines, one per stored column, the numbers separated by one blank; each line ends with
// a newline and a flush.
std::ostream& operator<<(std::ostream& os, const M4x4& m);

} // namespace Math3d
