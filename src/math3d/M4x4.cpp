/*
 * Implements 4x4 float matrix algebra over a 16-float array addressed through at(row, col):
 * element-wise arithmetic, products, determinant, adjoint, full-pivot inversion and a series-based
 * reorthogonalisation. The load functions replace the matrix with a transform, and the matching
 * unprefixed ones multiply the current matrix by it on the right. Because of that, the transform
 * of the last call acts first on a vector multiplied on the right. Row and column access reports a
 * bad index with MuAssert, then leaves the matrix unwritten or hands back a default value.
 */
#include "math3d/M4x4.h"

#include <cmath>
#include <utility>

#include "core/MuCommon.h"
#include "math3d/MQuat.h"
#include "math3d/MRot.h"

namespace Math3d {

namespace {

// Coefficients of the binomial series of (1 + x)^(-1/2).
constexpr float coef[10] = {1.0f,         -0.5f,          0.375f,           -0.3125f,           0.2734375f,
                            -0.24609375f, 0.2255859375f, -0.20947265625f, 0.196380615234375f, -0.1854705810546875f};

// The determinant of the 3x3 matrix left when row `skipRow` and column `skipCol` are removed.
float Minor(const M4x4& a, int skipRow, int skipCol) {
    int rows[3];
    int cols[3];
    // rows and cols list the three kept indices in order; skipping row 1 gives rows = {0, 2, 3}.
    for (int i = 0, r = 0, c = 0; i < 4; ++i) {
        if (i != skipRow) rows[r++] = i;
        if (i != skipCol) cols[c++] = i;
    }
    auto e = [&](int r, int c) { return a.at(rows[r], cols[c]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// The checkerboard sign: (0, 1) gives -1, (1, 1) gives +1.
float Cofactor(const M4x4& a, int r, int j) { return ((r + j) % 2 == 0 ? 1.0f : -1.0f) * Minor(a, r, j); }

void SwapRows(M4x4& a, int r1, int r2) {
    for (int j = 0; j < 4; ++j) std::swap(a.at(r1, j), a.at(r2, j));
}

void SwapCols(M4x4& a, int j1, int j2) {
    for (int r = 0; r < 4; ++r) std::swap(a.at(r, j1), a.at(r, j2));
}

// Combines two columns in place: (p, q) becomes (p*c + q*s, q*c - p*s), which is this * R
// for a rotation R in the plane of the two columns.
void RotateColumns(M4x4& a, int p, int q, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int r = 0; r < 4; ++r) {
        const float vp = a.at(r, p);
        const float vq = a.at(r, q);
        a.at(r, p) = vp * c + vq * s;
        a.at(r, q) = vq * c - vp * s;
    }
}

// A scratch column for an index out of range, already reported by the caller's assertion.
float* OutOfRangeColumn() {
    // Zeroed on every call, so a write through one returned pointer is gone by the next;
    // thread_local keeps threads from sharing it.
    static thread_local float scratch[4];
    for (float& v : scratch) v = 0.0f;
    return scratch;
}

} // namespace

float* M4x4::operator[](int index) {
    MuAssert(index>=0 && index<4);
    return index >= 0 && index < 4 ? m + 4 * index : OutOfRangeColumn();
}

const float* M4x4::operator[](int index) const {
    MuAssert(index>=0 && index<4);
    return index >= 0 && index < 4 ? m + 4 * index : OutOfRangeColumn();
}

M4x4& M4x4::zero() {
    for (float& v : m) v = 0.0f;
    return *this;
}

M4x4& M4x4::identity() {
    zero();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return *this;
}

M4x4& M4x4::setRow(int r, const M3d& v) {
    // w is 1 only for row 3 and 0 for rows 0 to 2, so a point set as the last row keeps its
    // homogeneous 1.
    return setRow(r, M4d(v.x(), v.y(), v.z(), r == 3 ? 1.0f : 0.0f));
}

M4x4& M4x4::setRow(int r, const M4d& v) {
    MuAssert(r>=0 && r<4);
    if (r < 0 || r > 3) return *this;
    for (int j = 0; j < 4; ++j) at(r, j) = v.c[j];
    return *this;
}

M4x4& M4x4::setCol(int j, const M3d& v) {
    return setCol(j, M4d(v.x(), v.y(), v.z(), j == 3 ? 1.0f : 0.0f));
}

M4x4& M4x4::setCol(int j, const M4d& v) {
    MuAssert(j>=0 && j<4);
    if (j < 0 || j > 3) return *this;
    for (int r = 0; r < 4; ++r) at(r, j) = v.c[r];
    return *this;
}

M3d M4x4::getRow(int r) const {
    MuAssert(r>=0 && r<4);
    // A bad index gives a default-constructed M3d; the fourth element of the row is always
    // dropped.
    if (r < 0 || r > 3) return M3d();
    return M3d(at(r, 0), at(r, 1), at(r, 2));
}

M3d M4x4::getCol(int j) const {
    MuAssert(j>=0 && j<4);
    if (j < 0 || j > 3) return M3d();
    return M3d(at(0, j), at(1, j), at(2, j));
}

M4x4& M4x4::operator+=(const M4x4& b) {
    for (int i = 0; i < 16; ++i) m[i] += b.m[i];
    return *this;
}

M4x4& M4x4::add(const M4x4& a, const M4x4& b) {
    for (int i = 0; i < 16; ++i) m[i] = a.m[i] + b.m[i];
    return *this;
}

M4x4& M4x4::operator-=(const M4x4& b) {
    for (int i = 0; i < 16; ++i) m[i] -= b.m[i];
    return *this;
}

M4x4& M4x4::sub(const M4x4& a, const M4x4& b) {
    for (int i = 0; i < 16; ++i) m[i] = a.m[i] - b.m[i];
    return *this;
}

M4x4& M4x4::neg() {
    for (float& v : m) v = -v;
    return *this;
}

M4x4& M4x4::abs() {
    for (float& v : m) v = std::fabs(v);
    return *this;
}

M4x4 M4x4::operator*(const M4x4& b) const {
    // The product goes into a separate matrix, so b may be this.
    M4x4 p;
    for (int r = 0; r < 4; ++r) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += at(r, k) * b.at(k, j);
            p.at(r, j) = sum;
        }
    }
    return p;
}

M4x4& M4x4::scalar(float f) {
    for (float& v : m) v *= f;
    return *this;
}

M4x4& M4x4::transpose() {
    for (int r = 0; r < 4; ++r) {
        for (int j = r + 1; j < 4; ++j) std::swap(at(r, j), at(j, r));
    }
    return *this;
}

float M4x4::det() const {
    float d = 0.0f;
    // Laplace expansion along row 0.
    for (int j = 0; j < 4; ++j) d += at(0, j) * Cofactor(*this, 0, j);
    return d;
}

M4x4& M4x4::adjoint() {
    M4x4 adj;
    for (int r = 0; r < 4; ++r) {
        // Writing the cofactor of (r, j) at (j, r) gives the transposed cofactor matrix, whose
        // product with the original is det times the identity.
        for (int j = 0; j < 4; ++j) adj.at(j, r) = Cofactor(*this, r, j);
    }
    return *this = adj;
}

bool M4x4::inv() {
    int pivotRow[4];
    int pivotCol[4];
    // The running product of the pivots equals the determinant up to sign, since each swap only
    // flips the sign.
    float pivotProduct = 1.0f;
    for (int i = 0; i < 4; ++i) {
        // The largest element of the lower-right block, column by column, each from row i down.
        int pr = i;
        int pc = i;
        for (int j = i; j < 4; ++j) {
            for (int r = i; r < 4; ++r) {
                if (std::fabs(at(r, j)) > std::fabs(at(pr, pc))) {
                    pr = r;
                    pc = j;
                }
            }
        }
        const float pivot = at(pr, pc);
        pivotProduct *= pivot;
        // Stops once that product falls below 1e-7 in magnitude, or is NaN because the negated
        // test fails; the matrix is then already partly reduced, so a caller that needs it after a
        // failure must keep a copy.
        if (!(std::fabs(pivotProduct) >= 1e-7f)) return false;
        pivotRow[i] = pr;
        pivotCol[i] = pc;
        if (pr != i) SwapRows(*this, pr, i);
        if (pc != i) SwapCols(*this, pc, i);

        // The Gauss-Jordan step at (i, i), in place: the pivot's element becomes its reciprocal.
        for (int r = 0; r < 4; ++r) {
            // The pivot column is scaled by -1/pivot before the other elements use it, and the
            // pivot row by 1/pivot only after.
            if (r != i) at(r, i) /= -pivot;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == i) continue;
            for (int j = 0; j < 4; ++j) {
                if (j != i) at(r, j) += at(r, i) * at(i, j);
            }
        }
        for (int j = 0; j < 4; ++j) {
            if (j != i) at(i, j) /= pivot;
        }
        at(i, i) = 1.0f / pivot;
    }
    // A row interchange of the matrix is a column interchange of its inverse, and the other
    // way round; undone in reverse order.
    for (int i = 3; i >= 0; --i) {
        if (pivotCol[i] != i) SwapRows(*this, pivotCol[i], i);
        if (pivotRow[i] != i) SwapCols(*this, pivotRow[i], i);
    }
    return true;
}

M4x4& M4x4::reorthogonalize(int n) {
    // Below 2 terms there is no correction; above 10 the series is cut at the coefficients it has.
    if (n < 2) return *this;
    const int terms = n < 10 ? n : 10;
    M4x4 unit;
    unit.identity();
    M4x4 transposed(*this);
    transposed.transpose();
    const M4x4 x = transposed * *this - unit;
    M4x4 sum(unit);
    M4x4 power(unit);
    for (int k = 1; k < terms; ++k) {
        power *= x;
        sum += power * coef[k];
    }
    return *this *= sum;
}

M4x4& M4x4::loadTranslate(float x, float y, float z) {
    identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return *this;
}

M4x4& M4x4::translate(float x, float y, float z) {
    // Adds the first three columns weighted by x, y, z to column 3, which is this * T(x, y, z):
    // the translation acts in the matrix's own frame.
    for (int r = 0; r < 3; ++r) at(r, 3) += at(r, 0) * x + at(r, 1) * y + at(r, 2) * z;
    return *this;
}

M4x4& M4x4::loadScale(float x, float y, float z) {
    identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return *this;
}

M4x4& M4x4::scale(float x, float y, float z) {
    const float f[3] = {x, y, z};
    for (int j = 0; j < 3; ++j) {
        // Scaling column j by its factor is this * S(x, y, z); row 3 is included.
        for (int r = 0; r < 4; ++r) at(r, j) *= f[j];
    }
    return *this;
}

M4x4& M4x4::loadRotateX(float a) {
    identity();
    return rotateX(a);
}

M4x4& M4x4::loadRotateY(float a) {
    identity();
    return rotateY(a);
}

M4x4& M4x4::loadRotateZ(float a) {
    identity();
    return rotateZ(a);
}

// Rx has (1, 1) = c, (1, 2) = -s, (2, 1) = s, (2, 2) = c: column 1 becomes c*col1 + s*col2.
M4x4& M4x4::rotateX(float a) {
    RotateColumns(*this, 1, 2, a);
    return *this;
}

// Ry has (0, 0) = c, (0, 2) = s, (2, 0) = -s, (2, 2) = c: column 2 becomes c*col2 + s*col0.
M4x4& M4x4::rotateY(float a) {
    RotateColumns(*this, 2, 0, a);
    return *this;
}

// Rz has (0, 0) = c, (0, 1) = -s, (1, 0) = s, (1, 1) = c: column 0 becomes c*col0 + s*col1.
M4x4& M4x4::rotateZ(float a) {
    RotateColumns(*this, 0, 1, a);
    return *this;
}

M4x4& M4x4::loadRotate(const MQuat& q) {
    const float x = q.x();
    const float y = q.y();
    const float z = q.z();
    const float w = q.w();
    const float n = x * x + y * y + z * z + w * w;
    // s = 2 / |q|^2 lets a non-unit quaternion give a pure rotation; below kEpsilon s falls back
    // to 1 instead of dividing. The identity quaternion (0, 0, 0, 1) gives s = 2 and the identity
    // matrix.
    const float s = n < kEpsilon ? 1.0f : 2.0f / n;
    identity();
    at(0, 0) = 1.0f - s * (y * y + z * z);
    at(0, 1) = s * (x * y - w * z);
    at(0, 2) = s * (x * z + w * y);
    at(1, 0) = s * (x * y + w * z);
    at(1, 1) = 1.0f - s * (x * x + z * z);
    at(1, 2) = s * (y * z - w * x);
    at(2, 0) = s * (x * z - w * y);
    at(2, 1) = s * (y * z + w * x);
    at(2, 2) = 1.0f - s * (x * x + y * y);
    return *this;
}

M4x4& M4x4::loadRotate(const M3d& axis, float angle) { return loadRotate(MQuat(axis, angle)); }

M4x4& M4x4::loadRotate(const MRot& r) { return loadRotate(r.axis, r.angle); }

M4x4& M4x4::rotate(const MQuat& q) { return *this *= M4x4().loadRotate(q); }

M4x4& M4x4::rotate(const M3d& axis, float angle) { return *this *= M4x4().loadRotate(axis, angle); }

M4x4& M4x4::rotate(const MRot& r) { return *this *= M4x4().loadRotate(r); }

M4x4& M4x4::loadProj(float fov, float nearPlane, float farPlane, float aspect) {
    // The near plane cancels from m[0] and m[5]: they equal 2 / e and 2 * aspect / e, so fov =
    // pi/2 gives e = 1 and m[0] = 2.
    const float e = std::tan(fov / 2.0f);
    zero();
    m[0] = 2.0f * nearPlane / (e * nearPlane);
    m[5] = 2.0f * nearPlane / ((e * nearPlane) / aspect);
    m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[11] = static_cast<float>(-2.0 * farPlane * nearPlane / (static_cast<double>(farPlane) - nearPlane));
    m[14] = -1.0f;
    return *this;
}

M4x4& M4x4::proj(float fov, float nearPlane, float farPlane, float aspect) {
    return *this *= M4x4().loadProj(fov, nearPlane, farPlane, aspect);
}

M4x4& M4x4::loadPick(const MRect& a, const MRect& b) {
    identity();
    // Scale and offset are formed in double from the two rectangles; with a.width 100, b.width 10
    // and b.x - a.x = 45, m[0] = 0.1 and m[12] = (10 + 90) / 100 = 1.
    m[0] = static_cast<float>(static_cast<double>(b.width) / a.width);
    m[5] = static_cast<float>(static_cast<double>(b.height) / a.height);
    m[12] = static_cast<float>((b.width + 2.0 * (static_cast<double>(b.x) - a.x)) / a.width);
    m[13] = static_cast<float>((b.height + 2.0 * (static_cast<double>(b.y) - a.y)) / a.height);
    return *this;
}

M4x4& M4x4::pick(const MRect& a, const MRect& b) { return *this *= M4x4().loadPick(a, b); }

M3d M4x4::operator*(const M3d& v) const {
    // v gets w = 1, so column 3 adds in, and the result's w is dropped without dividing by it.
    const M4d r = *this * M4d(v);
    return M3d(r.x(), r.y(), r.z());
}

M4d M4x4::operator*(const M4d& v) const {
    M4d r;
    for (int row = 0; row < 4; ++row) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += at(row, k) * v.c[k];
        r.c[row] = sum;
    }
    return r;
}

bool M4x4::cmp(const M4x4& b, float eps) const {
    for (int i = 0; i < 16; ++i) {
        // The negated test makes a NaN difference count as unequal.
        if (!(std::fabs(m[i] - b.m[i]) <= eps)) return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, const M4x4& a) {
    for (int i = 0; i < 4; ++i) {
        // Prints m in storage order, four values per line, each line ended with std::endl.
        os << a.m[4 * i] << ' ' << a.m[4 * i + 1] << ' ' << a.m[4 * i + 2] << ' ' << a.m[4 * i + 3] << std::endl;
    }
    return os;
}

} // namespace Math3d
