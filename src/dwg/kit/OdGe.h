#pragma once

#include <cmath>

// Points, vectors, affine transforms and extents of the drawing kit, in double precision.

struct OdGeVector3d {
    double x = 0, y = 0, z = 0;

    constexpr OdGeVector3d() = default;
    constexpr OdGeVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    static const OdGeVector3d kXAxis;
    static const OdGeVector3d kYAxis;
    static const OdGeVector3d kZAxis;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double dotProduct(const OdGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    OdGeVector3d crossProduct(const OdGeVector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // The unit vector along this one; the zero vector stays zero.
    OdGeVector3d normal() const {
        const double l = length();
        return l > 0 && std::isfinite(l) ? OdGeVector3d(x / l, y / l, z / l) : OdGeVector3d();
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    OdGeVector3d operator-() const { return {-x, -y, -z}; }
    OdGeVector3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGeVector3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    OdGeVector3d& operator+=(const OdGeVector3d& v) { return *this = *this + v; }
};

inline constexpr OdGeVector3d OdGeVector3d::kXAxis{1, 0, 0};
inline constexpr OdGeVector3d OdGeVector3d::kYAxis{0, 1, 0};
inline constexpr OdGeVector3d OdGeVector3d::kZAxis{0, 0, 1};

struct OdGePoint3d {
    double x = 0, y = 0, z = 0;

    constexpr OdGePoint3d() = default;
    constexpr OdGePoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    OdGePoint3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGePoint3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator-(const OdGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    OdGeVector3d asVector() const { return {x, y, z}; }
    friend bool operator==(const OdGePoint3d&, const OdGePoint3d&) = default;
};

struct OdGePoint2d {
    double x = 0, y = 0;
};

// An affine transform of points (p' = M p, the last row 0 0 0 1).
class OdGeMatrix3d {
public:
    OdGeMatrix3d() = default;  // the identity

    double operator()(int row, int column) const { return m_[row][column]; }
    double& operator()(int row, int column) { return m_[row][column]; }

    static OdGeMatrix3d translation(const OdGeVector3d& v);
    static OdGeMatrix3d scaling(double sx, double sy, double sz);
    // Rotation by `angle` radians counter-clockwise about the z axis.
    static OdGeMatrix3d rotationZ(double angle);
    // The transform whose columns are the three axes and the origin.
    static OdGeMatrix3d fromAxes(const OdGeVector3d& xAxis, const OdGeVector3d& yAxis, const OdGeVector3d& zAxis,
                                 const OdGePoint3d& origin);
    // The object coordinate system of an extrusion direction: the arbitrary-axis rule of
    // drawings (x from the world y or z axis crossed with the normal, y = normal x x).
    static OdGeMatrix3d planeToWorld(const OdGeVector3d& normal);

    OdGeMatrix3d operator*(const OdGeMatrix3d& b) const;
    OdGeMatrix3d& preMultBy(const OdGeMatrix3d& left) { return *this = left * *this; }
    OdGeMatrix3d& postMultBy(const OdGeMatrix3d& right) { return *this = *this * right; }

    OdGePoint3d transform(const OdGePoint3d& p) const {
        return {m_[0][0] * p.x + m_[0][1] * p.y + m_[0][2] * p.z + m_[0][3],
                m_[1][0] * p.x + m_[1][1] * p.y + m_[1][2] * p.z + m_[1][3],
                m_[2][0] * p.x + m_[2][1] * p.y + m_[2][2] * p.z + m_[2][3]};
    }
    OdGeVector3d transform(const OdGeVector3d& v) const {
        return {m_[0][0] * v.x + m_[0][1] * v.y + m_[0][2] * v.z, m_[1][0] * v.x + m_[1][1] * v.y + m_[1][2] * v.z,
                m_[2][0] * v.x + m_[2][1] * v.y + m_[2][2] * v.z};
    }
    // The inverse of an affine transform; a singular one gives the identity.
    OdGeMatrix3d inverse() const;
    // How a normal vector of a plane moves: the inverse transpose of the linear part, normalised.
    OdGeVector3d transformNormal(const OdGeVector3d& n) const;
    double det() const;
    bool isIdentity(double tolerance = 1e-12) const;
    bool isFinite() const;

private:
    double m_[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// An axis-aligned box; "valid" once a point was added.
class OdGeExtents3d {
public:
    OdGeExtents3d() = default;
    OdGeExtents3d(const OdGePoint3d& min, const OdGePoint3d& max) : min_(min), max_(max) {}

    const OdGePoint3d& minPoint() const { return min_; }
    const OdGePoint3d& maxPoint() const { return max_; }
    void set(const OdGePoint3d& min, const OdGePoint3d& max) {
        min_ = min;
        max_ = max;
    }
    bool isValidExtents() const { return min_.x <= max_.x && min_.y <= max_.y && min_.z <= max_.z; }
    // Grows the box to hold the point (a non-finite point is left out).
    void addPoint(const OdGePoint3d& p);
    void addExt(const OdGeExtents3d& e) {
        if (e.isValidExtents()) {
            addPoint(e.min_);
            addPoint(e.max_);
        }
    }

private:
    OdGePoint3d min_{1e20, 1e20, 1e20};
    OdGePoint3d max_{-1e20, -1e20, -1e20};
};

// An elliptical arc: the points c + cos(t) a + sin(t) b for t from startAngle to endAngle. a and
// b need not be orthogonal (a circle seen through a skewing transform stays of this form).
struct OdGeEllipArc3d {
    OdGePoint3d center;
    OdGeVector3d majorAxis;
    OdGeVector3d minorAxis;
    double startAngle = 0;
    double endAngle = 0;

    OdGePoint3d evalPoint(double t) const { return center + majorAxis * std::cos(t) + minorAxis * std::sin(t); }
    // The same arc moved by an affine transform.
    OdGeEllipArc3d transformedBy(const OdGeMatrix3d& m) const {
        return {m.transform(center), m.transform(majorAxis), m.transform(minorAxis), startAngle, endAngle};
    }
    // The exact axis-aligned extents of the arc, added to the box.
    void addExtents(OdGeExtents3d& box) const;
};
