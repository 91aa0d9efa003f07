/*
 * Implements the in-memory drawing database, its objects and the walks that measure and zoom the
 * model. The database keeps every object in a deque of stubs, and ids point at those stubs; a
 * deque's push_back never moves existing elements, so ids stay valid as objects are added. Layers
 * and blocks are found through upper-cased name keys. Extents walks share an OdDbBlockWalk whose
 * budget bounds entity visits and block entries. zoomExtents takes the model's extents, projects
 * their corners onto the viewport's twisted axes, and sets the viewport's centre and size.
 */
#include "dwg/kit/OdDb.h"

#include <algorithm>
#include <cmath>

#include "dwg/kit/OdDbEntities.h"
#include "dwg/kit/OdServices.h"

OdDbObjectPtr OdDbObjectId::openObject(OdDb::OpenMode) const { return stub_ ? stub_->object : OdDbObjectPtr(); }

// Throws both for a null id and for a stub whose object is empty, such as one made by
// missingObjectId.
OdDbObjectPtr OdDbObjectId::safeOpenObject(OdDb::OpenMode mode) const {
    OdDbObjectPtr object = openObject(mode);
    if (!object) throw OdError(eNullObjectId);
    return object;
}

// A zero view direction normalizes to zero length, and the Z axis stands in for it. The twist then
// rotates the plane's axes; for example, a twist of pi/2 gives xAxis = ay and yAxis = -ax.
void OdDbViewportTableRecord::viewAxes(OdGeVector3d& xAxis, OdGeVector3d& yAxis, OdGeVector3d& direction) const {
    direction = viewDirection_.normal();
    if (direction.length() == 0) direction = OdGeVector3d::kZAxis;
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(direction);
    const OdGeVector3d ax = plane.transform(OdGeVector3d::kXAxis);
    const OdGeVector3d ay = plane.transform(OdGeVector3d::kYAxis);
    const double c = std::cos(twist_), s = std::sin(twist_);
    xAxis = ax * c + ay * s;
    yAxis = ay * c - ax * s;
}

// The checks run in a fixed order: cycle, then depth, then budget. A refusal for a cycle or for
// depth costs no budget and leaves `stopped` false, so callers can skip just that copy. The depth
// check refuses entry once 16 blocks are already open.
bool OdDbBlockWalk::enter(const OdDbBlockTableRecord* block, const char*& why) {
    if (std::find(open.begin(), open.end(), block) != open.end()) {
        why = "an insert of a block into itself is left out";
        return false;
    }
    if (static_cast<int>(open.size()) >= kMaxDepth) {
        why = "inserts nested deeper than 16 blocks are left out";
        return false;
    }
    // Every entry counts against the budget, so arrays of empty blocks cannot run on unbounded.
    if (!visit()) {
        why = "the drawing inserts too many entities; the rest is left out";
        return false;
    }
    open.push_back(block);
    return true;
}

// Hands the entity's colour, layer and fill type to the traits, and always returns true.
bool OdDbEntity::setAttributes(OdGiSubEntityTraits* traits) const {
    traits->setTrueColor(color_);
    traits->setLayer(layer_);
    traits->setFillType(fill_);
    return true;
}

// Model-space coordinates are world coordinates, so the identity transform is used. Each entity's
// cost is charged before its extents are added. Once the budget runs out, the loop stops, and
// whatever was found so far still goes into `box`.
OdResult OdDbBlockTableRecord::getGeomExtents(OdGeExtents3d& box) const {
    OdDbBlockWalk walk;
    walk.budget = database() ? database()->visitBudget() : kDrawingVisitBudget;
    OdGeExtents3d found;
    const OdGeMatrix3d identity;
    for (const OdDbEntityPtr& e : entities_) {
        if (!walk.visit(e->visitCost())) break;
        e->addGeomExtents(found, identity, walk);
    }
    if (found.isValidExtents()) box = found;
    return eOk;
}

// Checks regenAbort before each entity so the host can cancel a long regen. Drawing charges no
// walk budget here.
void OdDbBlockTableRecord::worldDraw(OdGiWorldDraw* worldDraw) const {
    for (const OdDbEntityPtr& e : entities_) {
        if (worldDraw->regenAbort()) return;
        worldDraw->geometry().draw(e.get());
    }
}

// ---------------------------------------------------------------------------------------------

OdDbDatabase::OdDbDatabase(OdDbHostAppServices* services) : services_(services) {
    // The model space gets an id through addObject but is never put in blocks_, so findBlock
    // cannot return it.
    OdDbObjectPtr model = odrxCreate<OdDbBlockTableRecord, OdDbObject>();
    static_cast<OdDbBlockTableRecord*>(model.get())->setName("*Model_Space");
    modelSpace_ = addObject(model);
    viewport_ = addObject(odrxCreate<OdDbViewportTableRecord, OdDbObject>());
    layerNamed("0");
}

OdDbDatabasePtr OdDbDatabase::createObject(OdDbHostAppServices* services) {
    return odrxCreate<OdDbDatabase>(services);
}

// A null object still gets its own stub. The result is a non-null id whose openObject yields null,
// which missingObjectId relies on.
OdDbObjectId OdDbDatabase::addObject(const OdDbObjectPtr& object) {
    stubs_.push_back(OdDbStub{object, this});
    OdDbObjectId id(&stubs_.back());
    if (object) object->setObjectId(id);
    return id;
}

// Only the ASCII letters a to z are upper-cased, so "layer1" and "LAYER1" share the key "LAYER1".
// Every other byte, non-ASCII included, is left as it is.
std::string OdDbDatabase::key(const OdString& name) {
    std::string k = name.str();
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
}

OdDbViewportTableRecord* OdDbDatabase::activeViewport() const {
    return static_cast<OdDbViewportTableRecord*>(viewport_.openObject().get());
}

OdDbBlockTableRecord* OdDbDatabase::modelSpace() const {
    return static_cast<OdDbBlockTableRecord*>(modelSpace_.openObject().get());
}

OdDbObjectId OdDbDatabase::findLayer(const OdString& name) const {
    const auto it = layers_.find(key(name));
    return it == layers_.end() ? OdDbObjectId() : it->second;
}

// A name that is already known returns the existing layer. A new layer keeps the name as given, is
// keyed upper-cased, and is appended to layerOrder_, so layers() lists layers in the order they
// were created.
OdDbObjectId OdDbDatabase::layerNamed(const OdString& name) {
    const std::string k = key(name);
    const auto it = layers_.find(k);
    if (it != layers_.end()) return it->second;
    OdSmartPtr<OdDbLayerTableRecord> layer = odrxCreate<OdDbLayerTableRecord>();
    layer->setName(name);
    const OdDbObjectId id = addObject(layer);
    layers_.emplace(k, id);
    layerOrder_.push_back(id);
    return id;
}

OdDbObjectId OdDbDatabase::missingObjectId() { return addObject(OdDbObjectPtr()); }

OdDbBlockTableRecord* OdDbDatabase::findBlock(const OdString& name) const {
    const auto it = blocks_.find(key(name));
    return it == blocks_.end() ? nullptr : static_cast<OdDbBlockTableRecord*>(it->second.openObject().get());
}

// Assigning to blocks_[key] replaces an earlier block of the same name. The old block's stub stays
// in stubs_, so ids that point at it still open.
OdDbBlockTableRecord* OdDbDatabase::addBlock(const OdString& name, const OdGePoint3d& origin) {
    OdSmartPtr<OdDbBlockTableRecord> block = odrxCreate<OdDbBlockTableRecord>();
    block->setName(name);
    block->setOrigin(origin);
    const OdDbObjectId id = addObject(block);
    blocks_[key(name)] = id;
    return block.get();
}

// ---------------------------------------------------------------------------------------------

OdSmartPtr<OdDbAbstractViewportData> OdDbAbstractViewportData::cast(const OdRxObject* object) {
    // Every viewport gets the same static protocol object, and any other object gets null.
    if (!dynamic_cast<const OdDbViewportTableRecord*>(object)) return {};
    static OdStaticRxObject<OdDbAbstractViewportData> protocol;
    return OdSmartPtr<OdDbAbstractViewportData>(&protocol);
}

void OdDbAbstractViewportData::zoomExtents(OdRxObject* viewport, const OdGeExtents3d* box) const {
    auto* vp = dynamic_cast<OdDbViewportTableRecord*>(viewport);
    if (!vp) return;
    OdGeExtents3d extents;
    // A given box wins over the model extents. When neither yields valid extents, the viewport is
    // left unchanged.
    if (box) {
        extents = *box;
    } else if (OdDbDatabase* db = vp->database()) {
        if (OdDbBlockTableRecord* model = db->modelSpace()) model->getGeomExtents(extents);
    }
    if (!extents.isValidExtents()) return;
    OdGeVector3d xAxis, yAxis, direction;
    vp->viewAxes(xAxis, yAxis, direction);
    const OdGePoint3d& lo = extents.minPoint();
    const OdGePoint3d& hi = extents.maxPoint();
    // The extreme starting values make the first corner set all four bounds.
    double minX = 1e308, maxX = -1e308, minY = 1e308, maxY = -1e308;
    // Bits 0, 1 and 2 of `corner` choose hi or lo for x, y and z. For example, corner 5 is (hi.x,
    // lo.y, hi.z). Each corner is measured from the target, which is the origin of the centre's
    // plane coordinates.
    for (int corner = 0; corner < 8; ++corner) {
        const OdGePoint3d p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const OdGeVector3d d = p - vp->target();
        const double x = d.dotProduct(xAxis), y = d.dotProduct(yAxis);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    vp->setCenterPoint({(minX + maxX) / 2, (minY + maxY) / 2});
    const double width = maxX - minX, height = maxY - minY;
    // A zero or non-finite size becomes 1; a model that is a single point, for example, gets
    // height and width 1.
    vp->setHeight(height > 0 && std::isfinite(height) ? height : 1);
    vp->setWidth(width > 0 && std::isfinite(width) ? width : 1);
}
