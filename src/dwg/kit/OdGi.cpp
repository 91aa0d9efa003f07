/*
 * Reduces conveyor geometry to polylines and triangles. Circles, circular arcs and elliptic arcs
 * are all turned into an `OdGeEllipArc3d` and sampled by `tessellate`, which passes the points to
 * `polylineOut`. The number of segments comes from `odgiSegmentsPerTurn` and the deviation object.
 * Shells and meshes become `shellFaceOut` and `meshFaceOut` calls, which by default fan into
 * `triangleOut`. The vertex pointer and count are set only for the duration of `shellProc` or
 * `meshProc`, so subclass hooks can read the current points through `vertexDataList`. The default
 * `polylineOut` and `triangleOut` do nothing, so subclasses override them to receive output.
 */
#include "dwg/kit/OdGi.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
constexpr int kMinSegmentsPerTurn = 8;
constexpr double kDefaultDeviation = 1e-6;
} // namespace

// A deviation that is not positive, NaN, or at least the radius gives the minimum of 8 segments.
int odgiSegmentsPerTurn(double radius, double deviation) {
    if (!(radius > 0) || !std::isfinite(radius)) return 0;
    if (!(deviation > 0) || deviation >= radius) return kMinSegmentsPerTurn;
    // A chord of angle a strays r (1 - cos(a/2)) from its arc.
    const double half = std::acos(1.0 - deviation / radius);
    // Example: radius 1 and deviation 0.01 give half = acos(0.99), about 0.1415, and pi / 0.1415,
    // about 22.2, which rounds up to 23 segments per turn.
    const double n = std::ceil(kPi / half);
    return static_cast<int>(std::clamp(n, double{kMinSegmentsPerTurn}, double{kOdGiMaxSegmentsPerTurn}));
}

OdGeVector3d odgiFaceNormal(std::int32_t numIndices, const std::int32_t* indices, const OdGePoint3d* points) {
    OdGeVector3d n;
    // The index wraps at the end to close the loop, so an explicit closing point is not needed. A
    // count of 0 runs no step and gives the zero vector.
    for (std::int32_t i = 0; i < numIndices; ++i) {
        const OdGePoint3d& a = points[indices[i]];
        const OdGePoint3d& b = points[indices[(i + 1) % numIndices]];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n.normal();
}

OdGeVector3d odgiFaceNormal(std::int32_t numPoints, const OdGePoint3d* loop) {
    // A quad uses the fixed index array without allocating. Any other count builds 0..n-1, and a
    // negative count yields an empty list and the zero vector.
    std::int32_t indices[4] = {0, 1, 2, 3};
    if (numPoints != 4) {
        std::vector<std::int32_t> all(static_cast<std::size_t>(std::max(numPoints, 0)));
        for (std::int32_t i = 0; i < numPoints; ++i) all[static_cast<std::size_t>(i)] = i;
        return odgiFaceNormal(numPoints, all.data(), loop);
    }
    return odgiFaceNormal(4, indices, loop);
}

OdSmartPtr<OdGiContextForDbDatabase> OdGiContextForDbDatabase::createObject() {
    return odrxCreate<OdGiContextForDbDatabase>();
}

// ---------------------------------------------------------------------------------------------

double OdGiGeometrySimplifier::curveDeviation(const OdGePoint3d& at) const {
    // With no deviation object set, a fixed 1e-6 is used, which usually drives curves to the
    // 128-segment cap.
    return deviation_ ? deviation_->deviation(kOdGiMaxDevForCurve, at) : kDefaultDeviation;
}

void OdGiGeometrySimplifier::tessellate(const OdGeEllipArc3d& arc) {
    // The longer axis sets the radius, so the flatter side of an ellipse gets the finer sampling
    // of the round side.
    const double radius = std::max(arc.majorAxis.length(), arc.minorAxis.length());
    const int perTurn = odgiSegmentsPerTurn(radius, curveDeviation(arc.center));
    double sweep = arc.endAngle - arc.startAngle;
    if (perTurn == 0 || !std::isfinite(sweep) || !arc.center.isFinite()) return;
    sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
    // Example: 23 per turn over a quarter turn gives ceil(5.75) = 6 segments and 7 points. The
    // small subtraction keeps a full turn at exactly 23 despite rounding in the ratio.
    const int segments = std::max(1, static_cast<int>(std::ceil(perTurn * std::fabs(sweep) / kTwoPi - 1e-9)));
    scratch_.resize(static_cast<std::size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        scratch_[static_cast<std::size_t>(i)] = arc.evalPoint(arc.startAngle + sweep * i / segments);
    }
    // A full turn's last point is made identical to the first so the polyline closes exactly.
    if (std::fabs(sweep) == kTwoPi) scratch_.back() = scratch_.front();
    polylineOut(static_cast<std::int32_t>(scratch_.size()), scratch_.data());
}

void OdGiGeometrySimplifier::polylineProc(std::int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d*) {
    polylineOut(numPoints, vertexList);
}

void OdGiGeometrySimplifier::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) {
    // u and v are the x and y columns of the arbitrary-axis plane, so the circle runs
    // counter-clockwise about the normal.
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
    const OdGeVector3d u = plane.transform(OdGeVector3d::kXAxis);
    const OdGeVector3d v = plane.transform(OdGeVector3d::kYAxis);
    tessellate({center, u * radius, v * radius, 0, kTwoPi});
}

void OdGiGeometrySimplifier::circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                             const OdGeVector3d& startVector, double sweepAngle, OdGiArcType) {
    const OdGeVector3d n = normal.normal();
    const OdGeVector3d u = startVector.normal();
    // v = n x u puts v a quarter turn counter-clockwise from the start vector, so a positive sweep
    // turns counter-clockwise about the normal.
    tessellate({center, u * radius, n.crossProduct(u) * radius, 0, sweepAngle});
}

void OdGiGeometrySimplifier::ellipArcProc(const OdGeEllipArc3d& arc) { tessellate(arc); }

void OdGiGeometrySimplifier::shellProc(std::int32_t numVertices, const OdGePoint3d* vertexList,
                                       std::int32_t faceListSize, const std::int32_t* faceList, const OdGiEdgeData*,
                                       const OdGiFaceData* faceData, const OdGiVertexData*) {
    // The hooks called below read these through `vertexDataList` and `vertexDataCount`. They are
    // cleared afterwards so that nothing points at the caller's array after it returns.
    vertices_ = vertexList;
    numVertices_ = numVertices;
    std::int32_t faceIndex = 0;
    for (std::int32_t at = 0; at < faceListSize; ++faceIndex) {
        // A negative count is a hole loop, which is not drawn.
        const std::int32_t count = faceList[at];
        // The size and the bound check are done in 64 bits, so a huge or negative count cannot
        // overflow. A face running past the list ends the walk.
        const std::int64_t size = count < 0 ? -static_cast<std::int64_t>(count) : count;
        if (at + 1 + size > faceListSize) break;
        bool inRange = count >= 3;
        for (std::int32_t i = 0; inRange && i < count; ++i) {
            const std::int32_t index = faceList[at + 1 + i];
            inRange = index >= 0 && index < numVertices;
        }
        // A loop with fewer than 3 vertices or any index outside the vertex list is skipped. It
        // still advances the list and the face index, so later normals keep their positions.
        if (inRange) {
            const OdGeVector3d* normal = faceData && faceData->normals ? &faceData->normals[faceIndex] : nullptr;
            // The hook gets the loop's count followed by its indices, which is count + 1 entries.
            shellFaceOut(count + 1, faceList + at, normal);
        }
        at += static_cast<std::int32_t>(1 + size);
    }
    vertices_ = nullptr;
    numVertices_ = 0;
}

void OdGiGeometrySimplifier::meshProc(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
                                      const OdGiEdgeData*, const OdGiFaceData* faceData, const OdGiVertexData*) {
    // A mesh needs at least two rows and two columns to form a quad.
    if (numRows < 2 || numColumns < 2) return;
    vertices_ = vertexList;
    numVertices_ = numRows * numColumns;
    std::int32_t faceIndex = 0;
    for (std::int32_t r = 0; r + 1 < numRows; ++r) {
        for (std::int32_t c = 0; c + 1 < numColumns; ++c, ++faceIndex) {
            // Example: in a 3x3 mesh the first quad is {0, 1, 3, 4}. Quads are numbered row by
            // row, matching the order of the per-face normals.
            const std::int32_t quad[4] = {r * numColumns + c, r * numColumns + c + 1, (r + 1) * numColumns + c,
                                          (r + 1) * numColumns + c + 1};
            const OdGeVector3d* normal = faceData && faceData->normals ? &faceData->normals[faceIndex] : nullptr;
            meshFaceOut(quad, normal);
        }
    }
    vertices_ = nullptr;
    numVertices_ = 0;
}

void OdGiGeometrySimplifier::polylineOut(std::int32_t, const OdGePoint3d*) {}

void OdGiGeometrySimplifier::shellFaceOut(std::int32_t, const std::int32_t* face, const OdGeVector3d* normal) {
    const std::int32_t count = face[0];
    // A fan from the first vertex: a 5-vertex face gives (v1, v2, v3), (v1, v3, v4) and (v1, v4,
    // v5), each with the face's winding.
    for (std::int32_t i = 1; i + 1 < count; ++i) {
        const std::int32_t triangle[3] = {face[1], face[1 + i], face[2 + i]};
        triangleOut(triangle, normal);
    }
}

void OdGiGeometrySimplifier::meshFaceOut(const std::int32_t* faceList, const OdGeVector3d* normal) {
    // The quad's loop is (r, c), (r, c + 1), (r + 1, c + 1), (r + 1, c): a fan over that loop.
    const std::int32_t first[3] = {faceList[0], faceList[1], faceList[3]};
    const std::int32_t second[3] = {faceList[0], faceList[3], faceList[2]};
    triangleOut(first, normal);
    triangleOut(second, normal);
}

void OdGiGeometrySimplifier::triangleOut(const std::int32_t*, const OdGeVector3d*) {}
