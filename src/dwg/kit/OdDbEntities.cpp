/*
 * Draws each entity kind and adds its exact bounds to an extents box. worldDraw hands geometry to
 * the OdGi geometry interface, while addGeomExtents transforms the geometry by `toWorld` before
 * adding it. Polyline bulges become arcs, drawn as chords for display and used as exact arcs for
 * extents. Block references draw every array copy under a pushed model transform. For extents they
 * descend into the block through the shared OdDbBlockWalk, which refuses cycles, nesting that is
 * too deep and a spent budget.
 */
#include "dwg/kit/OdDbEntities.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "dwg/kit/OdKernel.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Each point is moved into world coordinates before it is added.
template <class Points>
void addPoints(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, const Points& points) {
    for (const OdGePoint3d& p : points) box.addPoint(toWorld.transform(p));
}
} // namespace

// ---------------------------------------------------------------------------------------------

bool OdDbPolylineEntity::bulgeArc(const OdGePoint3d& a, const OdGePoint3d& b, double bulge, OdGeEllipArc3d& arc) const {
    // A zero or non-finite bulge gives no arc, and the caller then treats the segment as straight.
    if (bulge == 0 || !std::isfinite(bulge)) return false;
    const OdGeVector3d chord = b - a;
    const double length = chord.length();
    // For example, a bulge of 1 gives an angle of pi, a half circle; a negative bulge gives a
    // negative, clockwise sweep.
    const double angle = 4 * std::atan(bulge);  // included angle, counter-clockwise about the normal
    // The negated test also rejects a NaN length; coincident endpoints give no arc.
    if (!(length > 0) || std::fabs(angle) < 1e-12) return false;
    const OdGeVector3d n = normal.normal().length() > 0 ? normal.normal() : OdGeVector3d::kZAxis;
    const OdGeVector3d left = n.crossProduct(chord * (1 / length));
    const OdGePoint3d mid = a + chord * 0.5;
    // The centre lies left of the chord, at (length/2)/tan(angle/2) from its midpoint. With bulge
    // 1 and length 2, tan(pi/2) is huge, so the centre is the midpoint and the radius is 1.
    const OdGePoint3d center = mid + left * ((length / 2) / std::tan(angle / 2));
    const OdGeVector3d u = a - center;
    // The arc starts at `a` (angle 0, along u) and sweeps `angle` toward n x u, so it ends at `b`.
    arc = {center, u, n.crossProduct(u), 0, angle};
    return u.length() > 0;
}

void OdDbPolylineEntity::worldDraw(OdGiWorldDraw* wd) const {
    const std::size_t n = points.size();
    if (n == 0) return;
    std::vector<OdGePoint3d> out;
    out.reserve(n + 1);
    // A closed polyline with more than one point adds a segment from the last point back to the
    // first. A single point gives no segments and is drawn as a one-point polyline.
    const std::size_t segments = closed && n > 1 ? n : n - 1;
    out.push_back(points[0]);
    for (std::size_t i = 0; i < segments; ++i) {
        const OdGePoint3d& a = points[i];
        const OdGePoint3d& b = points[(i + 1) % n];
        OdGeEllipArc3d arc;
        if (i < bulges.size() && bulgeArc(a, b, bulges[i], arc)) {
            const double radius = arc.majorAxis.length();
            const int perTurn = odgiSegmentsPerTurn(radius, wd->deviation(kOdGiMaxDevForCurve, a));
            const double sweep = arc.endAngle;
            // The arc gets perTurn times its share of a full turn, rounded up; for example,
            // perTurn 64 and a sweep of pi give 32 pieces, that is 31 interior points plus b. The
            // -1e-9 stops an exact multiple from rounding up one extra piece.
            const int pieces = std::max(1, static_cast<int>(std::ceil(perTurn * std::fabs(sweep) / kTwoPi - 1e-9)));
            for (int k = 1; k < pieces; ++k) out.push_back(arc.evalPoint(sweep * k / pieces));
        }
        out.push_back(b);
    }
    wd->geometry().polyline(static_cast<std::int32_t>(out.size()), out.data(), &normal);
}

// Each nonzero bulge is charged kArcPoints on top of the vertices, the most points its arc can be
// drawn with.
std::uint64_t OdDbPolylineEntity::visitCost() const {
    std::uint64_t drawn = points.size();
    for (double bulge : bulges)
        if (bulge != 0) drawn += OdDbBlockWalk::kArcPoints;
    return OdDbBlockWalk::costOfPoints(drawn);
}

void OdDbPolylineEntity::addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk&) const {
    addPoints(box, toWorld, points);
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < bulges.size() && i < n; ++i) {
        // On an open polyline the last vertex starts no segment, so its bulge is ignored.
        if (i + 1 == n && !closed) break;
        OdGeEllipArc3d arc;
        if (bulgeArc(points[i], points[(i + 1) % n], bulges[i], arc)) arc.transformedBy(toWorld).addExtents(box);
    }
}

// ---------------------------------------------------------------------------------------------

void OdDbCircleEntity::worldDraw(OdGiWorldDraw* wd) const { wd->geometry().circle(center, radius, normal); }

void OdDbCircleEntity::addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk&) const {
    // A radius that is zero, negative, NaN or infinite adds nothing.
    if (!(radius > 0) || !std::isfinite(radius)) return;
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
    const OdGeEllipArc3d arc{center, plane.transform(OdGeVector3d::kXAxis) * radius,
                             plane.transform(OdGeVector3d::kYAxis) * radius, 0, kTwoPi};
    arc.transformedBy(toWorld).addExtents(box);
}

void OdDbArcEntity::worldDraw(OdGiWorldDraw* wd) const {
    if (circular) {
        // The normal and the start direction come from the arc's own axes, and the sweep is
        // endAngle minus startAngle.
        const OdGeVector3d n = arc.majorAxis.crossProduct(arc.minorAxis).normal();
        const double r = arc.majorAxis.length();
        const OdGeVector3d start = arc.majorAxis * std::cos(arc.startAngle) + arc.minorAxis * std::sin(arc.startAngle);
        wd->geometry().circularArc(arc.center, r, n, start, arc.endAngle - arc.startAngle);
    } else {
        wd->geometry().ellipArc(arc);
    }
}

void OdDbArcEntity::addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk&) const {
    // A zero-length major axis adds nothing.
    if (!(arc.majorAxis.length() > 0)) return;
    arc.transformedBy(toWorld).addExtents(box);
}

// ---------------------------------------------------------------------------------------------

void OdDbShellEntity::worldDraw(OdGiWorldDraw* wd) const {
    OdGiFaceData data;
    // Normals are passed only when there are some, and then one per face is expected.
    data.normals = normals.empty() ? nullptr : normals.data();
    wd->geometry().shell(static_cast<std::int32_t>(points.size()), points.data(),
                         static_cast<std::int32_t>(faces.size()), faces.data(), normals.empty() ? nullptr : &data);
}

// Every point counts, including points that no face uses.
void OdDbShellEntity::addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk&) const {
    addPoints(box, toWorld, points);
}

void OdDbMeshEntity::worldDraw(OdGiWorldDraw* wd) const { wd->geometry().mesh(rows, columns, points.data()); }

void OdDbMeshEntity::addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk&) const {
    addPoints(box, toWorld, points);
}

// ---------------------------------------------------------------------------------------------

OdGeMatrix3d OdDbBlockReferenceEntity::transformAt(std::int64_t copy) const {
    // Copies are numbered row after row: copy = row * columns + column. For example, with 3
    // columns, copy 7 is column 1, row 2. The scale applies first, then the array offset, then the
    // placement.
    const double column = static_cast<double>(copy % columns), row = static_cast<double>(copy / columns);
    return placement * OdGeMatrix3d::translation({column * columnSpacing, row * rowSpacing, 0}) * scale;
}

void OdDbBlockReferenceEntity::worldDraw(OdGiWorldDraw* wd) const {
    const OdDbBlockTableRecord* block = database ? database->findBlock(blockName) : nullptr;
    if (!block) {
        wd->warning(("INSERT of a block the drawing does not define (" + blockName.str() + ") is left out").c_str());
        return;
    }
    // Moves the block's base point to the origin before the copy's own transform.
    const OdGeMatrix3d toBase = OdGeMatrix3d::translation(OdGePoint3d() - block->origin());
    for (std::int64_t copy = 0; copy < copies(); ++copy) {
        // Abort is checked per copy, so a large array can be cancelled between copies.
        if (wd->regenAbort()) return;
        wd->geometry().pushModelTransform(transformAt(copy) * toBase);
        wd->geometry().draw(block);
        wd->geometry().popModelTransform();
    }
}

void OdDbBlockReferenceEntity::addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld,
                                              OdDbBlockWalk& walk) const {
    // A block the drawing does not define adds nothing to the extents, and no warning is given.
    const OdDbBlockTableRecord* block = database ? database->findBlock(blockName) : nullptr;
    if (!block) return;
    const OdGeMatrix3d toBase = OdGeMatrix3d::translation(OdGePoint3d() - block->origin());
    for (std::int64_t copy = 0; copy < copies(); ++copy) {
        const char* why = nullptr;
        // A cycle or too deep a nesting skips only this copy. A spent budget sets `stopped`, and
        // the whole reference ends.
        if (!walk.enter(block, why)) {
            if (walk.stopped) return;
            continue;
        }
        // The outer transform is composed in, so nested inserts accumulate their placements.
        const OdGeMatrix3d inner = toWorld * transformAt(copy) * toBase;
        for (const OdDbEntityPtr& e : block->entities()) {
            if (!walk.visit(e->visitCost())) break;
            e->addGeomExtents(box, inner, walk);
        }
        // Runs even after the budget breaks the entity loop; the next enter then fails with
        // `stopped` set, and the reference returns.
        walk.leave();
    }
}

// ---------------------------------------------------------------------------------------------

void odFailAsScripted(OdDbFailingEntity::Failure failure, const char* where) {
    // Each failure raises a different kind of thrown value, so callers can exercise their handling
    // of each; an assertion instead calls odAssert and returns.
    switch (failure) {
    case OdDbFailingEntity::kKitError:
        throw OdError(eScriptedFailure, OdString(where));
    case OdDbFailingEntity::kInteger:
        throw 1001;
    case OdDbFailingEntity::kStandardException:
        throw std::runtime_error(std::string("scripted failure ") + where);
    case OdDbFailingEntity::kAssertion:
        odAssert((std::string("scripted assertion ") + where).c_str(), "scripted drawing", 1);
        return;
    }
}

// Only drawing fails; addGeomExtents does nothing, so extents walks pass over this entity.
void OdDbFailingEntity::worldDraw(OdGiWorldDraw*) const { odFailAsScripted(failure, "at draw time"); }
