#pragma once

#include <cstdint>
#include <vector>

#include "dwg/kit/OdCmColor.h"
#include "dwg/kit/OdGe.h"
#include "dwg/kit/OdRxObject.h"

class OdDbStub;
class OdDbDatabase;

enum OdGiDeviationType {
    kOdGiMaxDevForCircle = 0,
    kOdGiMaxDevForCurve = 1,
    kOdGiMaxDevForBoundary = 2,
    kOdGiMaxDevForIsoline = 3,
    kOdGiMaxDevForFacet = 4,
};

enum OdGiFillType { kOdGiFillAlways = 1, kOdGiFillNever = 2 };

enum OdGiArcType { kOdGiArcSimple = 0, kOdGiArcSector = 1, kOdGiArcChord = 2 };

// How far a tessellation may stray from the true curve, asked per type and point.
class OdGiDeviation {
public:
    virtual ~OdGiDeviation() = default;
    virtual double deviation(OdGiDeviationType type, const OdGePoint3d& point) const = 0;
};

// Per-face data of a shell or mesh: one normal per face when given.
struct OdGiFaceData {
    const OdGeVector3d* normals = nullptr;
};
struct OdGiEdgeData {};
struct OdGiVertexData {};

// The traits of the entity being drawn: colour, layer and fill.
struct OdGiSubEntityTraitsData {
    OdCmEntityColor color;
    OdDbStub* layer = nullptr;
    OdGiFillType fillType = kOdGiFillNever;
};

class OdGiSubEntityTraits {
public:
    virtual ~OdGiSubEntityTraits() = default;
    virtual void setTrueColor(const OdCmEntityColor& color) = 0;
    virtual void setLayer(OdDbStub* layerId) = 0;
    virtual void setFillType(OdGiFillType fillType) = 0;
};

// What a drawing pipeline stage hands on to the next: geometry in that stage's coordinates.
// Counts are 32-bit; face lists hold, per face, a vertex count followed by that many indices
// into the vertex list.
class OdGiConveyorGeometry {
public:
    virtual ~OdGiConveyorGeometry() = default;
    virtual void polylineProc(std::int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr) = 0;
    virtual void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) = 0;
    virtual void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                 const OdGeVector3d& startVector, double sweepAngle,
                                 OdGiArcType arcType = kOdGiArcSimple) = 0;
    virtual void ellipArcProc(const OdGeEllipArc3d& arc) = 0;
    virtual void shellProc(std::int32_t numVertices, const OdGePoint3d* vertexList, std::int32_t faceListSize,
                           const std::int32_t* faceList, const OdGiEdgeData* edgeData = nullptr,
                           const OdGiFaceData* faceData = nullptr, const OdGiVertexData* vertexData = nullptr) = 0;
    virtual void meshProc(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
                          const OdGiEdgeData* edgeData = nullptr, const OdGiFaceData* faceData = nullptr,
                          const OdGiVertexData* vertexData = nullptr) = 0;
};

// What a pipeline stage knows of the drawing it serves: the entity traits in effect.
class OdGiConveyorContext {
public:
    virtual ~OdGiConveyorContext() = default;
    virtual const OdGiSubEntityTraitsData& effectiveTraits() const = 0;
};

// The output end of a stage: where its geometry goes.
class OdGiConveyorOutput {
public:
    void setDestGeometry(OdGiConveyorGeometry& destination) { destination_ = &destination; }
    OdGiConveyorGeometry* destGeometry() const { return destination_; }

private:
    OdGiConveyorGeometry* destination_ = nullptr;
};

// The number of segments for a full turn of a curve of that radius at that deviation: 8 to 128;
// 0 (draw nothing) for a radius that is 0, negative or not a number.
int odgiSegmentsPerTurn(double radius, double deviation);
// The most segments a whole turn (or any arc) is tessellated into.
inline constexpr int kOdGiMaxSegmentsPerTurn = 128;

// The unit normal of a vertex loop by Newell's method (right-hand rule: a loop running
// counter-clockwise seen from +z gives +z); the zero vector for a degenerate loop.
OdGeVector3d odgiFaceNormal(std::int32_t numIndices, const std::int32_t* indices, const OdGePoint3d* points);
OdGeVector3d odgiFaceNormal(std::int32_t numPoints, const OdGePoint3d* loop);

// The last stage: breaks geometry down into polylines and triangles. Curves are tessellated
// into polylines at the deviation it is given, shell faces split as fans that keep their
// winding, meshes into quads (then two triangles each). Subclasses receive the pieces through
// the ...Out operations.
class OdGiGeometrySimplifier : public OdGiConveyorGeometry {
public:
    void setDeviation(const OdGiDeviation* deviation) { deviation_ = deviation; }
    const OdGiDeviation* deviationObject() const { return deviation_; }
    void setDrawContext(OdGiConveyorContext* context) { drawContext_ = context; }
    OdGiConveyorContext* drawContext() const { return drawContext_; }

    void polylineProc(std::int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr) override;
    void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
    void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                         const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple) override;
    void ellipArcProc(const OdGeEllipArc3d& arc) override;
    void shellProc(std::int32_t numVertices, const OdGePoint3d* vertexList, std::int32_t faceListSize,
                   const std::int32_t* faceList, const OdGiEdgeData* edgeData = nullptr,
                   const OdGiFaceData* faceData = nullptr, const OdGiVertexData* vertexData = nullptr) override;
    void meshProc(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
                  const OdGiEdgeData* edgeData = nullptr, const OdGiFaceData* faceData = nullptr,
                  const OdGiVertexData* vertexData = nullptr) override;

    virtual void polylineOut(std::int32_t numPoints, const OdGePoint3d* vertexList);
    // face = vertex count, then the indices into the current shell's points.
    virtual void shellFaceOut(std::int32_t faceListSize, const std::int32_t* face, const OdGeVector3d* normal);
    // The four indices of one quad: (r, c), (r, c + 1), (r + 1, c), (r + 1, c + 1).
    virtual void meshFaceOut(const std::int32_t* faceList, const OdGeVector3d* normal);
    virtual void triangleOut(const std::int32_t* vertices, const OdGeVector3d* normal);

protected:
    // The points of the shell or mesh being broken down.
    const OdGePoint3d* vertexDataList() const { return vertices_; }
    std::int32_t vertexDataCount() const { return numVertices_; }
    double curveDeviation(const OdGePoint3d& at) const;
    // Tessellates an elliptic arc (a full turn when its sweep is 2 pi) into polylineOut.
    void tessellate(const OdGeEllipArc3d& arc);

private:
    const OdGiDeviation* deviation_ = nullptr;
    OdGiConveyorContext* drawContext_ = nullptr;
    const OdGePoint3d* vertices_ = nullptr;
    std::int32_t numVertices_ = 0;
    std::vector<OdGePoint3d> scratch_;
};

class OdGiDrawable;

// What a drawable draws with: entity-level geometry in its own coordinates (a model transform
// may be pushed for nested drawables), the traits, and the drawing's context.
class OdGiGeometry {
public:
    virtual ~OdGiGeometry() = default;
    virtual void polyline(std::int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr) = 0;
    virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) = 0;
    virtual void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                             const OdGeVector3d& startVector, double sweepAngle) = 0;
    virtual void ellipArc(const OdGeEllipArc3d& arc) = 0;
    virtual void shell(std::int32_t numVertices, const OdGePoint3d* vertexList, std::int32_t faceListSize,
                       const std::int32_t* faceList, const OdGiFaceData* faceData = nullptr) = 0;
    virtual void mesh(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
                      const OdGiFaceData* faceData = nullptr) = 0;
    virtual void pushModelTransform(const OdGeMatrix3d& transform) = 0;
    virtual void popModelTransform() = 0;
    // Draws a nested drawable (an inserted block's entity) under the current transform.
    virtual void draw(const OdGiDrawable* drawable) = 0;
};

class OdGiWorldDraw {
public:
    virtual ~OdGiWorldDraw() = default;
    virtual OdGiGeometry& geometry() = 0;
    virtual OdGiSubEntityTraits& subEntityTraits() = 0;
    virtual double deviation(OdGiDeviationType type, const OdGePoint3d& point) const = 0;
    virtual bool regenAbort() const = 0;
    // Reports a drawable that cannot be drawn (the host's warning).
    virtual void warning(const char* text) = 0;
};

// Anything the kit can draw.
class OdGiDrawable : public virtual OdRxObject {
public:
    // Sets the drawable's own traits; true when it draws anything.
    virtual bool setAttributes(OdGiSubEntityTraits* traits) const = 0;
    virtual void worldDraw(OdGiWorldDraw* worldDraw) const = 0;
    // How much of a walk's budget one visit of the drawable spends (see OdDbBlockWalk): 1 for a
    // drawable of a few points; more for one whose points alone cost the work of many visits.
    virtual std::uint64_t visitCost() const { return 1; }
};

// The clip boundary a view pushes while it draws.
struct OdGiClipBoundary {
    OdGeVector3d m_vNormal;
    OdGePoint3d m_ptPoint;
    std::vector<OdGePoint2d> m_Points;
    OdGeMatrix3d m_xToClipSpace;
    OdGeMatrix3d m_xInverseBlockRefXForm;
    double m_dFrontClipZ = 0;
    double m_dBackClipZ = 0;
    bool m_bClippingFront = false;
    bool m_bClippingBack = false;
    bool m_bDrawBoundary = false;
};

// The context of a drawing run: which database is drawn.
class OdGiContext : public virtual OdRxObject {
public:
    virtual OdDbDatabase* database() const = 0;
};

class OdGiDefaultContext : public OdGiContext {
public:
    void setDatabase(OdDbDatabase* database) { database_ = database; }
    OdDbDatabase* database() const override { return database_; }

private:
    OdDbDatabase* database_ = nullptr;
};

class OdGiContextForDbDatabase : public OdGiDefaultContext {
public:
    static OdSmartPtr<OdGiContextForDbDatabase> createObject();
};
using OdGiContextForDbDatabasePtr = OdSmartPtr<OdGiContextForDbDatabase>;
