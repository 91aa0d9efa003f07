#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Limits.h"
#include "dwg/kit/OdCmColor.h"
#include "dwg/kit/OdError.h"
#include "dwg/kit/OdGe.h"
#include "dwg/kit/OdGi.h"
#include "dwg/kit/OdRxObject.h"
#include "dwg/kit/OdStreamBuf.h"
#include "dwg/kit/OdString.h"

class OdDbDatabase;
class OdDbObject;
class OdDbHostAppServices;
using OdDbObjectPtr = OdSmartPtr<OdDbObject>;
using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;

// The database's slot of one object. A stub without an object (an erased or missing object)
// cannot be opened.
class OdDbStub {
public:
    OdDbObjectPtr object;
    OdDbDatabase* database = nullptr;
};

// The handle of a database object.
class OdDbObjectId {
public:
    OdDbObjectId() = default;
    OdDbObjectId(OdDbStub* stub) : stub_(stub) {}
    bool isNull() const { return stub_ == nullptr; }
    operator OdDbStub*() const { return stub_; }
    OdDbDatabase* database() const { return stub_ ? stub_->database : nullptr; }
    // The object, or null when the handle leads to none.
    OdDbObjectPtr openObject(OdDb::OpenMode mode = OdDb::kForRead) const;
    // The object; throws eNullObjectId when the handle leads to none.
    OdDbObjectPtr safeOpenObject(OdDb::OpenMode mode = OdDb::kForRead) const;

private:
    OdDbStub* stub_ = nullptr;
};

class OdDbObject : public virtual OdRxObject {
public:
    OdDbObjectId objectId() const { return id_; }
    OdDbDatabase* database() const { return id_.database(); }
    void setObjectId(OdDbObjectId id) { id_ = id; }

private:
    OdDbObjectId id_;
};

// A layer: its name and colour (an index, or red-green-blue when the drawing gives one).
class OdDbLayerTableRecord : public OdDbObject {
public:
    OdString getName() const { return name_; }
    void setName(const OdString& name) { name_ = name; }
    OdCmEntityColor color() const { return color_; }
    void setColor(const OdCmEntityColor& color) { color_ = color; }
    bool isOff() const { return off_; }
    void setIsOff(bool off) { off_ = off; }

private:
    OdString name_;
    OdCmEntityColor color_ = OdCmEntityColor::byIndex(kACIforeground);
    bool off_ = false;
};

// The active viewport: how the model is looked at. The centre is in the view's own plane
// coordinates (origin at the target).
class OdDbViewportTableRecord : public OdDbObject {
public:
    OdGeVector3d viewDirection() const { return viewDirection_; }
    void setViewDirection(const OdGeVector3d& v) { viewDirection_ = v; }
    OdGePoint3d target() const { return target_; }
    void setTarget(const OdGePoint3d& p) { target_ = p; }
    double viewTwist() const { return twist_; }  // radians
    void setViewTwist(double radians) { twist_ = radians; }
    OdGePoint2d centerPoint() const { return center_; }
    void setCenterPoint(const OdGePoint2d& p) { center_ = p; }
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }

    // The view's x and y axes in world coordinates (twist applied) and its unit direction.
    void viewAxes(OdGeVector3d& xAxis, OdGeVector3d& yAxis, OdGeVector3d& direction) const;

private:
    OdGeVector3d viewDirection_{0, 0, 1};
    OdGePoint3d target_;
    double twist_ = 0;
    OdGePoint2d center_;
    double height_ = 1;
    double width_ = 1;
};
using OdDbViewportTableRecordPtr = OdSmartPtr<OdDbViewportTableRecord>;

class OdDbBlockTableRecord;

// What walks of the model (drawing, extents) share: the blocks being entered, and how much
// has been entered so far.
struct OdDbBlockWalk {
    static constexpr int kMaxDepth = 16;
    // An entity's visit costs 1 for every this many points it draws (face indices count as
    // points), and at least 1.
    static constexpr std::uint64_t kPointsPerVisit = 2;
    // The most points an arc or circle is drawn with.
    static constexpr std::uint64_t kArcPoints = kOdGiMaxSegmentsPerTurn + 1;
    static std::uint64_t costOfPoints(std::uint64_t points) { return std::max<std::uint64_t>(1, points / kPointsPerVisit); }
    std::vector<const OdDbBlockTableRecord*> open;
    std::uint64_t budget = 0;  // entity visits and block entries still allowed
    bool stopped = false;
    // False (and nothing entered) for a cycle, a nesting deeper than kMaxDepth or a spent
    // budget; `why` then says which.
    bool enter(const OdDbBlockTableRecord* block, const char*& why);
    void leave() { open.pop_back(); }
    // Counts one visit of that cost (an entity's visitCost); false, and the walk stopped, when
    // the budget cannot pay it.
    bool visit(std::uint64_t cost = 1) {
        if (budget < cost || budget == 0) {
            budget = 0;
            stopped = true;
            return false;
        }
        budget -= cost;
        return true;
    }
};

// Any drawing entity. The base keeps the common properties: layer, colour and fill type.
class OdDbEntity : public OdDbObject, public OdGiDrawable {
public:
    OdDbStub* layerId() const { return layer_; }
    void setLayer(OdDbStub* layer) { layer_ = layer; }
    OdCmEntityColor entityColor() const { return color_; }
    void setColor(const OdCmEntityColor& color) { color_ = color; }
    OdGiFillType fillType() const { return fill_; }
    void setFillType(OdGiFillType fill) { fill_ = fill; }
    // The kind of entity, as the drawing names it ("LINE", "3DFACE", ...).
    const char* dxfName() const { return dxfName_; }
    void setDxfName(const char* name) { dxfName_ = name; }

    bool setAttributes(OdGiSubEntityTraits* traits) const override;
    // Adds the entity's exact extents, moved by `toWorld`, to the box.
    virtual void addGeomExtents(OdGeExtents3d& box, const OdGeMatrix3d& toWorld, OdDbBlockWalk& walk) const = 0;

private:
    OdDbStub* layer_ = nullptr;
    OdCmEntityColor color_;
    OdGiFillType fill_ = kOdGiFillNever;
    const char* dxfName_ = "";
};
using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;

// A block: a named list of entities with its base point. The model space is one.
class OdDbBlockTableRecord : public OdDbObject, public OdGiDrawable {
public:
    OdString getName() const { return name_; }
    void setName(const OdString& name) { name_ = name; }
    OdGePoint3d origin() const { return origin_; }
    void setOrigin(const OdGePoint3d& p) { origin_ = p; }
    void appendEntity(const OdDbEntityPtr& entity) { entities_.push_back(entity); }
    void appendEntity(OdDbEntityPtr&& entity) { entities_.push_back(std::move(entity)); }
    const std::vector<OdDbEntityPtr>& entities() const { return entities_; }

    // The extents of every entity (inserted blocks included) into `box`, which keeps its
    // preset values when there is no geometry. eOk always.
    OdResult getGeomExtents(OdGeExtents3d& box) const;

    bool setAttributes(OdGiSubEntityTraits*) const override { return true; }
    void worldDraw(OdGiWorldDraw* worldDraw) const override;

private:
    OdString name_;
    OdGePoint3d origin_;
    std::vector<OdDbEntityPtr> entities_;
};
using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;

// A drawing read into memory: layers, blocks (the model space among them) and the active
// viewport.
class OdDbDatabase : public virtual OdRxObject {
public:
    // A new empty database (model space, layer "0", a plan view) serving those host services.
    static OdDbDatabasePtr createObject(OdDbHostAppServices* services);

    OdDbHostAppServices* appServices() const { return services_; }
    OdDbObjectId activeViewportId() const { return viewport_; }
    OdDbObjectId getModelSpaceId() const { return modelSpace_; }
    OdDbViewportTableRecord* activeViewport() const;
    OdDbBlockTableRecord* modelSpace() const;

    // Layers by name (names compare without regard to ASCII case).
    OdDbObjectId findLayer(const OdString& name) const;
    // The layer of that name, made (with colour 7) when there is none.
    OdDbObjectId layerNamed(const OdString& name);
    std::vector<OdDbObjectId> layers() const { return layerOrder_; }
    // A handle that leads to no object, for an entity whose layer is lost.
    OdDbObjectId missingObjectId();

    // Blocks by name (without regard to ASCII case); the model space is not among them.
    OdDbBlockTableRecord* findBlock(const OdString& name) const;
    // A new block; an existing one of that name is replaced (the drawing's last definition holds).
    OdDbBlockTableRecord* addBlock(const OdString& name, const OdGePoint3d& origin);

    // How many entity visits one walk of the model may make (drawing or extents), an entity of
    // many points counting as several (OdGiDrawable::visitCost); inserts past it are left out
    // with a warning.
    std::uint64_t visitBudget() const { return visitBudget_; }
    void setVisitBudget(std::uint64_t budget) { visitBudget_ = budget; }
    // Entities of the paper space, which are left out.
    std::uint64_t skippedPaperSpaceEntities() const { return paperSpaceSkipped_; }
    void countPaperSpaceEntity() { ++paperSpaceSkipped_; }

    // Use createObject: the database is counted.
    explicit OdDbDatabase(OdDbHostAppServices* services);

private:
    OdDbObjectId addObject(const OdDbObjectPtr& object);
    static std::string key(const OdString& name);

    OdDbHostAppServices* services_ = nullptr;
    std::deque<OdDbStub> stubs_;
    OdDbObjectId viewport_;
    OdDbObjectId modelSpace_;
    std::vector<OdDbObjectId> layerOrder_;
    std::unordered_map<std::string, OdDbObjectId> layers_;
    std::unordered_map<std::string, OdDbObjectId> blocks_;
    std::uint64_t visitBudget_ = kDrawingVisitBudget;
    std::uint64_t paperSpaceSkipped_ = 0;
};

// The viewport protocol the host uses to zoom a viewport to the drawing.
class OdAbstractViewPE : public virtual OdRxObject {
public:
    // Makes the viewport show the whole model (or the box when one is given).
    virtual void zoomExtents(OdRxObject* viewport, const OdGeExtents3d* box = nullptr) const = 0;
};

class OdDbAbstractViewportData : public OdAbstractViewPE {
public:
    // The viewport protocol of an object, or null when it is no viewport.
    static OdSmartPtr<OdDbAbstractViewportData> cast(const OdRxObject* object);
    void zoomExtents(OdRxObject* viewport, const OdGeExtents3d* box = nullptr) const override;
};
using OdDbAbstractViewportDataPtr = OdSmartPtr<OdDbAbstractViewportData>;
