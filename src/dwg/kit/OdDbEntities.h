#pragma once

#include <cstdint>
#include <vector>

#include "dwg/kit/OdDb.h"
#include "dwg/kit/OdInlineArray.h"

// The entity kinds the drawing readers make. Coordinates are those of the block that holds the
// entity (world coordinates for the model space); each reader applies an entity's own plane
// (its extrusion direction) before it stores the entity.

// A polyline: lines, light-weight and heavy 2D and 3D polylines. Bulges (tan of a quarter of
// each segment's included angle, counter-clockwise about the normal) curve the segment that
// starts at their vertex.
class OdDbPolylineEntity : public OdDbEntity {
public:
    OdInlineArray<OdGePoint3d, 4> points;
    std::vector<double> bulges;  // empty, or one per point
    OdGeVector3d normal{0, 0, 1};
    bool closed = false;

    void worldDraw(OdGiWorldDraw* worldDraw) const override;
    void addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk& walk) const override;
    // A bulged segment is drawn as an arc of up to kArcPoints points.
    std::uint64_t visitCost() const override;

private:
    // The arc of the bulged segment from a to b.
    bool bulgeArc(const OdGePoint3d& a, const OdGePoint3d& b, double bulge, OdGeEllipArc3d& arc) const;
};

class OdDbCircleEntity : public OdDbEntity {
public:
    OdGePoint3d center;
    double radius = 0;
    OdGeVector3d normal{0, 0, 1};

    void worldDraw(OdGiWorldDraw* worldDraw) const override;
    void addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk& walk) const override;
    std::uint64_t visitCost() const override { return OdDbBlockWalk::costOfPoints(OdDbBlockWalk::kArcPoints); }
};

// Circular arcs and ellipses: the points center + cos(t) major + sin(t) minor.
class OdDbArcEntity : public OdDbEntity {
public:
    OdGeEllipArc3d arc;
    bool circular = false;  // an ARC: major and minor are orthogonal and of equal length

    void worldDraw(OdGiWorldDraw* worldDraw) const override;
    void addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk& walk) const override;
    std::uint64_t visitCost() const override { return OdDbBlockWalk::costOfPoints(OdDbBlockWalk::kArcPoints); }
};

// Faces over a point list: 3D faces, solids and traces, polyface meshes and shells. The face
// list holds, per face, a count and that many indices into the points (checked by the reader).
class OdDbShellEntity : public OdDbEntity {
public:
    OdInlineArray<OdGePoint3d, 4> points;
    OdInlineArray<std::int32_t, 5> faces;  // room for one quadrilateral
    std::vector<OdGeVector3d> normals;  // empty, or one per face

    void worldDraw(OdGiWorldDraw* worldDraw) const override;
    void addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk& walk) const override;
    std::uint64_t visitCost() const override {
        return OdDbBlockWalk::costOfPoints(points.size() + faces.size());
    }
};

// A polygon mesh of rows x columns points, row after row.
class OdDbMeshEntity : public OdDbEntity {
public:
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<OdGePoint3d> points;

    void worldDraw(OdGiWorldDraw* worldDraw) const override;
    void addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk& walk) const override;
    std::uint64_t visitCost() const override { return OdDbBlockWalk::costOfPoints(points.size()); }
};

// An inserted block, drawn once for each copy (an array insert has several); each copy's
// transform takes the block's base point to its place.
class OdDbBlockReferenceEntity : public OdDbEntity {
public:
    OdDbDatabase* database = nullptr;  // where the block is looked up; the database owns this entity
    OdString blockName;
    // Copy (column c, row r) is placed by placement * translation(c * columnSpacing,
    // r * rowSpacing, 0) * scale.
    OdGeMatrix3d placement;
    OdGeMatrix3d scale;
    std::int32_t columns = 1;
    std::int32_t rows = 1;
    double columnSpacing = 0;
    double rowSpacing = 0;

    std::int64_t copies() const { return static_cast<std::int64_t>(columns) * rows; }
    OdGeMatrix3d transformAt(std::int64_t copy) const;

    void worldDraw(OdGiWorldDraw* worldDraw) const override;
    void addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk& walk) const override;
};

// A test entity that fails when it is drawn, the way a broken entity could make the kit fail.
class OdDbFailingEntity : public OdDbEntity {
public:
    enum Failure { kKitError, kInteger, kStandardException, kAssertion };
    Failure failure = kKitError;

    void worldDraw(OdGiWorldDraw* worldDraw) const override;
    void addGeomExtents(OdGeExtents3d&, const OdGeMatrix3d&, OdDbBlockWalk&) const override {}
};

// Throws or asserts as the failure says (an assertion returns).
void odFailAsScripted(OdDbFailingEntity::Failure failure, const char* where);
