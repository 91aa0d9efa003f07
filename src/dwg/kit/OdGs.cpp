/*
 * Implements the vectorising device, the view parameters and the vectoriser that turns added
 * drawables into output-space geometry. A device keeps its views and updates each in turn. A view
 * stores position, target, up vector and field size, and from them builds a world-to-eye and an
 * eye-to-output matrix. The vectoriser's update resets the traits, the block stack and the block
 * walk, computes the world-to-output transform once, then draws each drawable. Inserts push a
 * block context whose model transform and by-block traits apply until the matching pop. Each
 * primitive is moved to output coordinates and, once the traits are resolved, handed to the
 * conveyor's destination geometry.
 */
#include "dwg/kit/OdGs.h"

#include <cmath>

#include "dwg/kit/OdServices.h"

namespace {
// The sweep passed by circle() for a whole circle.
constexpr double kTwoPi = 6.283185307179586;
// The value deviation() returns for every type and point.
constexpr double kDefaultDeviation = 1e-6;
} // namespace

// ---------------------------------------------------------------------------------------------
// Device

void OdGsBaseVectorizeDevice::onSize(const OdGsDCRect& outputRect) { rect_ = outputRect; }

void OdGsBaseVectorizeDevice::update(OdGsDCRect*) {
    // Views are updated in the order they were added; the rectangle argument is not used here.
    for (const OdGsViewPtr& view : views_) view->update();
}

void OdGsBaseVectorizeDevice::addView(OdGsView* view) {
    // A null view is never stored, so update can call through every entry of views_.
    if (view) views_.emplace_back(view);
}

OdGsView* OdGsBaseVectorizeDevice::viewAt(int index) {
    // Out-of-range indices, negatives included, give nullptr: with two views, viewAt(2) and
    // viewAt(-1) both return nullptr.
    return index >= 0 && index < numViews() ? views_[static_cast<std::size_t>(index)].get() : nullptr;
}

void OdGsBaseVectorizeDevice::setLogicalPalette(const ODCOLORREF* palette, int numColors) {
    // A null palette or a non-positive count makes the end pointer equal the start, so the palette
    // is cleared rather than filled.
    palette_.assign(palette, palette + (palette && numColors > 0 ? numColors : 0));
}

// ---------------------------------------------------------------------------------------------
// View parameters

void OdGsViewImpl::init(OdGsBaseVectorizeDevice* device, const OdGsClientViewInfo* viewInfo, bool) {
    device_ = device;
    // Without view info the previous info is kept; the third argument is not used.
    if (viewInfo) info_ = *viewInfo;
}

void OdGsViewImpl::setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                           double fieldWidth, double fieldHeight, Projection) {
    // The projection argument is not stored, so every view is treated alike whatever projection is
    // asked for.
    position_ = position;
    target_ = target;
    up_ = upVector;
    fieldWidth_ = fieldWidth;
    fieldHeight_ = fieldHeight;
}

void OdGsViewImpl::viewportClipRegion(std::vector<int>& counts, std::vector<OdGsDCPoint>& points) const {
    counts = clipCounts_;
    points = clipPoints_;
}

void OdGsViewImpl::setViewportClipRegion(const std::vector<int>& counts, const std::vector<OdGsDCPoint>& points) {
    clipCounts_ = counts;
    clipPoints_ = points;
}

OdGeMatrix3d OdGsViewImpl::getWorldToEyeTransform() const {
    // The eye's z axis points from the target back to the position; when they coincide the normal
    // is zero and world z is used instead.
    OdGeVector3d z = (position_ - target_).normal();
    if (z.length() == 0) z = OdGeVector3d::kZAxis;
    // When up is parallel to z or zero the cross product vanishes, so the x axis of the plane
    // whose normal is z is taken instead.
    OdGeVector3d x = up_.crossProduct(z).normal();
    if (x.length() == 0) x = OdGeMatrix3d::planeToWorld(z).transform(OdGeVector3d::kXAxis);
    // z and x are unit and perpendicular, so their cross product is already a unit y completing a
    // right-handed basis.
    const OdGeVector3d y = z.crossProduct(x);
    // The rows of the rotation are the eye axes; the target goes to the origin.
    OdGeMatrix3d rotation = OdGeMatrix3d::fromAxes(x, y, z, OdGePoint3d());
    OdGeMatrix3d toEye;
    // The axes matrix is orthonormal, so its transpose is its inverse; the result gives a world
    // vector's components along x, y and z.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) toEye(r, c) = rotation(c, r);
    // The translation by -target is applied first, so the target lands at the eye origin before
    // the rotation.
    return toEye * OdGeMatrix3d::translation(OdGePoint3d() - target_);
}

OdGeMatrix3d OdGsViewImpl::eyeToOutputTransform() const {
    // A transform set by setEyeToOutputTransform replaces the computed mapping.
    if (eyeToOutputSet_) return eyeToOutput_;
    // The field, centred on the eye's origin, onto the device rectangle.
    OdGsDCRect rect = device_ ? device_->outputRect() : OdGsDCRect{};
    const double left = rect.m_min.x, right = rect.m_max.x, bottom = rect.m_min.y, top = rect.m_max.y;
    // A non-positive or non-finite field size falls back to 1 so that the divisions below stay
    // defined.
    const double w = fieldWidth_ > 0 && std::isfinite(fieldWidth_) ? fieldWidth_ : 1;
    const double h = fieldHeight_ > 0 && std::isfinite(fieldHeight_) ? fieldHeight_ : 1;
    // sy uses bottom - top, which is negative for a normal rectangle and flips y. Example: a
    // rectangle 0..800 by 0..600 with field 8 by 6 gives sx = 100 and sy = -100, so eye (1, 1)
    // maps to (100, -100) + (400, 300) = (500, 200).
    double sx = (right - left) / w, sy = (bottom - top) / h;
    // A degenerate rectangle gives a zero scale; 1 and -1 keep the matrix invertible and keep the
    // y flip.
    if (sx == 0 || !std::isfinite(sx)) sx = 1;
    if (sy == 0 || !std::isfinite(sy)) sy = -1;
    OdGeMatrix3d m = OdGeMatrix3d::scaling(sx, sy, 1);
    return OdGeMatrix3d::translation({(left + right) / 2, (bottom + top) / 2, 0}) * m;
}

// ---------------------------------------------------------------------------------------------
// Vectoriser

bool OdGsBaseVectorizeView::add(OdGiDrawable* sceneGraph, void*) {
    // A null drawable is refused and not stored.
    if (!sceneGraph) return false;
    drawables_.push_back(sceneGraph);
    return true;
}

void OdGsBaseVectorizeView::beginViewVectorization() {
    // Each update starts with default traits and no open inserts; setting traitsChanged_ makes the
    // first primitive resolve the traits.
    traits_ = OdGiSubEntityTraitsData();
    effective_ = traits_;
    traitsChanged_ = true;
    blocks_.clear();
    walk_ = OdDbBlockWalk();
    OdDbDatabase* db = context_ ? context_->database() : nullptr;
    // The walk's budget comes from the database when the context reaches one, otherwise from the
    // kit's default.
    walk_.budget = db ? db->visitBudget() : kDrawingVisitBudget;
    // Rearmed here so the budget warning is given at most once per vectorisation.
    budgetWarned_ = false;
}

void OdGsBaseVectorizeView::update() {
    // The reset and the transforms must come before drawing, because every primitive reads
    // modelToOutput_.
    beginViewVectorization();
    updateOutputTransform();
    for (OdGiDrawable* d : drawables_) {
        // Once the walk has stopped, the remaining drawables are skipped.
        if (regenAbort()) break;
        draw(d);
    }
    endViewVectorization();
}

double OdGsBaseVectorizeView::deviation(OdGiDeviationType, const OdGePoint3d&) const { return kDefaultDeviation; }

void OdGsBaseVectorizeView::ownerDrawDc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const void*,
                                        bool, bool) {}

void OdGsBaseVectorizeView::warning(const char* text) {
    OdDbDatabase* db = context_ ? context_->database() : nullptr;
    // Without a database or its services the warning is dropped.
    if (db && db->appServices()) db->appServices()->warning(OdString(text));
}

void OdGsBaseVectorizeView::setTrueColor(const OdCmEntityColor& color) {
    // The setters only mark the traits changed; prepare resolves them lazily before the next
    // primitive.
    traits_.color = color;
    traitsChanged_ = true;
}
void OdGsBaseVectorizeView::setLayer(OdDbStub* layerId) {
    traits_.layer = layerId;
    traitsChanged_ = true;
}
void OdGsBaseVectorizeView::setFillType(OdGiFillType fillType) {
    traits_.fillType = fillType;
    traitsChanged_ = true;
}

OdGiSubEntityTraitsData OdGsBaseVectorizeView::resolve(const OdGiSubEntityTraitsData& traits) const {
    OdGiSubEntityTraitsData out = traits;
    // Anything that does not open as a layer record leaves layer null.
    const auto* layer = dynamic_cast<const OdDbLayerTableRecord*>(OdDbObjectId(traits.layer).openObject().get());
    // An entity on layer "0" inside a block takes the layer of the insert.
    if (!blocks_.empty() && (!layer || layer->getName() == OdString("0"))) {
        // The innermost insert's layer replaces the entity's, also when its own layer could not be
        // opened; ByLayer colour below then reads this layer.
        out.layer = blocks_.back().layer;
        layer = dynamic_cast<const OdDbLayerTableRecord*>(OdDbObjectId(out.layer).openObject().get());
    }
    // ByLayer takes the layer's colour, falling back to the foreground index when there is no
    // layer record.
    if (traits.color.isByLayer()) {
        out.color = layer ? layer->color() : OdCmEntityColor::byIndex(kACIforeground);
    } else if (traits.color.isByBlock()) {
        // ByBlock takes the colour captured when the innermost insert was pushed; outside any
        // block it becomes the foreground index.
        out.color = blocks_.empty() ? OdCmEntityColor::byIndex(kACIforeground) : blocks_.back().byBlockColor;
    }
    // Indices outside 1 to 255 are replaced by the foreground index.
    if (out.color.isByACI() && (out.color.colorIndex() == 0 || out.color.colorIndex() > 255)) {
        out.color = OdCmEntityColor::byIndex(kACIforeground);
    }
    // Any colour method other than an index or a true colour ends as the foreground, so the
    // subclass only ever sees these two kinds.
    if (!out.color.isByACI() && !out.color.isByColor()) out.color = OdCmEntityColor::byIndex(kACIforeground);
    return out;
}

// Called only from prepare; effective_ is what effectiveTraits hands out.
void OdGsBaseVectorizeView::onTraitsModified() { effective_ = resolve(traits_); }

void OdGsBaseVectorizeView::draw(const OdGiDrawable* drawable) {
    // Null drawables, and any drawable after the walk has stopped, are skipped.
    if (!drawable || regenAbort()) return;
    const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(drawable);
    if (block) {
        // An inserted block (the model space itself is drawn without entering it).
        if (!blocks_.empty()) {
            const char* why = nullptr;
            // enter refuses with a reason in why. A refusal after the walk has stopped is warned
            // about only once; other refusals are warned every time.
            if (!walk_.enter(block, why)) {
                if (!walk_.stopped || !budgetWarned_) warning(why);
                budgetWarned_ = budgetWarned_ || walk_.stopped;
                return;
            }
            block->worldDraw(this);
            // leave pairs with the successful enter above, so the walk's nesting stays matched.
            walk_.leave();
        } else {
            block->worldDraw(this);
        }
        return;
    }
    // Each non-block drawable spends its visit cost from the walk's budget. Once that fails, it
    // and every later one are dropped with a single warning.
    if (!walk_.visit(drawable->visitCost())) {
        if (!budgetWarned_) warning("the drawing inserts too many entities; the rest is left out");
        budgetWarned_ = true;
        return;
    }
    // Saving the traits keeps one entity's settings from reaching the next. They are restored, and
    // marked changed, only when colour, layer or fill type differ, so unchanged traits cost no new
    // resolve.
    const OdGiSubEntityTraitsData saved = traits_;
    // When setAttributes returns false, worldDraw is skipped.
    if (drawable->setAttributes(this)) drawable->worldDraw(this);
    if (!(traits_.color == saved.color) || traits_.layer != saved.layer || traits_.fillType != saved.fillType) {
        traits_ = saved;
        traitsChanged_ = true;
    }
}

void OdGsBaseVectorizeView::pushModelTransform(const OdGeMatrix3d& transform) {
    if (walk_.stopped) {
        // Nothing more is drawn once the walk has stopped: the rest of an insert's copies only
        // keep the block stack balanced.
        blocks_.push_back(blocks_.empty() ? BlockContext() : blocks_.back());
        return;
    }
    // The insert's own traits, resolved in the enclosing block, become the ByBlock colour and the
    // layer for its contents.
    const OdGiSubEntityTraitsData insert = resolve(traits_);
    BlockContext context;
    // Transforms compose outer to inner. A scale of 2 inside an insert moved by (10,0,0) gives
    // translation times scaling, so the point (1,0,0) lands at (12,0,0).
    context.modelToWorld = (blocks_.empty() ? OdGeMatrix3d() : blocks_.back().modelToWorld) * transform;
    context.byBlockColor = insert.color;
    context.layer = insert.layer;
    blocks_.push_back(context);
    // Contents must resolve again under the new block context.
    traitsChanged_ = true;
    updateModelTransform();
}

void OdGsBaseVectorizeView::popModelTransform() {
    // The pop happens even when the walk has stopped, so the stack stays matched with the pushes.
    if (!blocks_.empty()) blocks_.pop_back();
    if (walk_.stopped) return;
    traitsChanged_ = true;
    updateModelTransform();
}

void OdGsBaseVectorizeView::updateOutputTransform() {
    // A point goes world to eye, then eye to output.
    worldToOutput_ = eyeToOutputTransform() * getWorldToEyeTransform();
    updateModelTransform();
}

void OdGsBaseVectorizeView::updateModelTransform() {
    // Outside any insert, model coordinates are world coordinates.
    modelToOutput_ = blocks_.empty() ? worldToOutput_ : worldToOutput_ * blocks_.back().modelToWorld;
}

OdGiConveyorGeometry* OdGsBaseVectorizeView::prepare() {
    // The traits are resolved only when they changed since the last primitive.
    if (traitsChanged_) {
        traitsChanged_ = false;
        onTraitsModified();
    }
    return output_.destGeometry();
}

bool OdGsBaseVectorizeView::transformPoints(std::int32_t n, const OdGePoint3d* in) {
    // points_ is reused by every primitive, so its contents are valid only until the next call.
    points_.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        points_[static_cast<std::size_t>(i)] = modelToOutput_.transform(in[i]);
        // A non-finite vertex, for example from an overflowing transform, makes the caller drop
        // the whole primitive.
        if (!points_[static_cast<std::size_t>(i)].isFinite()) return false;
    }
    return true;
}

void OdGsBaseVectorizeView::polyline(std::int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal) {
    // Empty lists, and lists with any non-finite vertex, are dropped before the traits are
    // resolved.
    if (numPoints < 1 || !transformPoints(numPoints, vertexList)) return;
    OdGiConveyorGeometry* out = prepare();
    if (!out) return;
    // A given normal is moved by the same transform as the vertices.
    const OdGeVector3d n = normal ? modelToOutput_.transformNormal(*normal) : OdGeVector3d();
    out->polylineProc(numPoints, points_.data(), normal ? &n : nullptr);
}

void OdGsBaseVectorizeView::outputArc(const OdGeEllipArc3d& arc, bool full) {
    // The arc is transformed as a whole, because a non-uniform scale turns a circle into an
    // ellipse.
    const OdGeEllipArc3d o = arc.transformedBy(modelToOutput_);
    if (!o.center.isFinite() || !o.majorAxis.isFinite() || !o.minorAxis.isFinite()) return;
    OdGiConveyorGeometry* out = prepare();
    if (!out) return;
    const double a = o.majorAxis.length(), b = o.minorAxis.length();
    // The arc is circular when its axes have equal length and are perpendicular within a relative
    // 1e-9. Example: radius 5 with the y flip gives axes (5,0,0) and (0,-5,0), still circular.
    const bool circular = a > 0 && std::fabs(a - b) <= 1e-9 * a &&
                          std::fabs(o.majorAxis.dotProduct(o.minorAxis)) <= 1e-9 * a * b;
    if (!circular) {
        out->ellipArcProc(o);
        return;
    }
    // The normal is taken from major × minor, so the sweep direction follows the transformed axes;
    // a mirror reverses it.
    const OdGeVector3d n = o.majorAxis.crossProduct(o.minorAxis).normal();
    if (full) {
        out->circleProc(o.center, a, n);
    } else {
        // The arc starts along the major axis and sweeps endAngle minus startAngle.
        out->circularArcProc(o.center, a, n, o.majorAxis.normal(), o.endAngle - o.startAngle);
    }
}

void OdGsBaseVectorizeView::circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) {
    // !(radius > 0) also rejects NaN; zero, negative and infinite radii are ignored too.
    if (!(radius > 0) || !std::isfinite(radius)) return;
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
    // The plane's x and y axes, scaled by the radius, become the ellipse axes for an arc from 0 to
    // 2π.
    outputArc({center, plane.transform(OdGeVector3d::kXAxis) * radius, plane.transform(OdGeVector3d::kYAxis) * radius,
               0, kTwoPi},
              true);
}

void OdGsBaseVectorizeView::circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                        const OdGeVector3d& startVector, double sweepAngle) {
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(sweepAngle)) return;
    const OdGeVector3d u = startVector.normal();
    const OdGeVector3d v = normal.normal().crossProduct(u);
    // A zero start vector, or one parallel to the normal, leaves u or v zero and the arc is
    // dropped.
    if (u.length() == 0 || v.length() == 0) return;
    outputArc({center, u * radius, v * radius, 0, sweepAngle}, false);
}

void OdGsBaseVectorizeView::ellipArc(const OdGeEllipArc3d& arc) {
    OdGiConveyorGeometry* out = nullptr;
    // Unlike circles and circular arcs, an elliptic arc is always output as an ellipse.
    const OdGeEllipArc3d o = arc.transformedBy(modelToOutput_);
    if (!o.center.isFinite() || !o.majorAxis.isFinite() || !o.minorAxis.isFinite()) return;
    if (!(out = prepare())) return;
    out->ellipArcProc(o);
}

void OdGsBaseVectorizeView::shell(std::int32_t numVertices, const OdGePoint3d* vertexList, std::int32_t faceListSize,
                                  const std::int32_t* faceList, const OdGiFaceData* faceData) {
    if (numVertices < 1 || !transformPoints(numVertices, vertexList)) return;
    OdGiConveyorGeometry* out = prepare();
    if (!out) return;
    OdGiFaceData moved;
    // Only the face normals are moved to output; the other members of faceData are not carried
    // into moved.
    if (faceData && faceData->normals) {
        // One normal per face of the list.
        std::size_t faces = 0;
        // Each face entry is a vertex count followed by that many indices, and a negative count is
        // read by its magnitude. Example: {3,0,1,2, 4,0,2,3,4} has size 9 and gives 2 faces.
        for (std::int64_t at = 0; at < faceListSize; ++faces) {
            const std::int64_t count = faceList[at];
            at += 1 + (count < 0 ? -count : count);
        }
        normals_.resize(faces);
        for (std::size_t i = 0; i < faces; ++i) normals_[i] = modelToOutput_.transformNormal(faceData->normals[i]);
        moved.normals = normals_.data();
    }
    // A null faceData stays null for the destination.
    out->shellProc(numVertices, points_.data(), faceListSize, faceList, nullptr, faceData ? &moved : nullptr, nullptr);
}

void OdGsBaseVectorizeView::mesh(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
                                 const OdGiFaceData* faceData) {
    if (numRows < 1 || numColumns < 1) return;
    // The product is computed in 64 bits so a count above INT32_MAX is refused instead of
    // wrapping; 50000 × 50000 = 2.5e9 is refused.
    const std::int64_t n = static_cast<std::int64_t>(numRows) * numColumns;
    if (n > INT32_MAX || !transformPoints(static_cast<std::int32_t>(n), vertexList)) return;
    OdGiConveyorGeometry* out = prepare();
    if (!out) return;
    OdGiFaceData moved;
    if (faceData && faceData->normals) {
        // A grid of rows × columns vertices has (rows−1)(columns−1) faces: 3 × 4 vertices give 6
        // faces.
        const std::size_t faces = static_cast<std::size_t>(numRows - 1) * static_cast<std::size_t>(numColumns - 1);
        normals_.resize(faces);
        for (std::size_t i = 0; i < faces; ++i) normals_[i] = modelToOutput_.transformNormal(faceData->normals[i]);
        moved.normals = normals_.data();
    }
    out->meshProc(numRows, numColumns, points_.data(), nullptr, faceData ? &moved : nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------

OdGsDevicePtr OdDbGsManager::setupActiveLayoutViews(OdGsDevice* device, OdGiContextForDbDatabase* context) {
    // Missing arguments are reported by throwing, not by returning null.
    if (!device || !context || !context->database()) throw OdError(eNullObjectId);
    OdDbDatabase* db = context->database();
    OdSmartPtr<OdDbViewportTableRecord> vp =
        odrxCast<OdDbViewportTableRecord>(db->activeViewportId().safeOpenObject());
    if (!vp) throw OdError(eNotThatKindOfClass);

    OdGsClientViewInfo info;
    info.viewportId = 1;
    info.viewportObjectId = db->activeViewportId();
    OdGsViewPtr view = device->createView(&info, false);
    if (!view) throw OdError(eNullObjectId);
    device->addView(view.get());

    OdGeVector3d xAxis, yAxis, direction;
    vp->viewAxes(xAxis, yAxis, direction);
    const OdGePoint2d c = vp->centerPoint();
    // The view's target is the viewport target moved by the centre point along the viewport's x
    // and y axes.
    const OdGePoint3d target = vp->target() + xAxis * c.x + yAxis * c.y;
    // The position is the target plus the view direction; the viewport's y axis is the up vector.
    view->setView(target + direction, target, yAxis, vp->width(), vp->height());
    view->add(db->modelSpace(), nullptr);
    // Only a vectorising view receives the context; it is where it gets the database's budget and
    // its warnings.
    if (auto* vectorizer = dynamic_cast<OdGsBaseVectorizeView*>(view.get())) vectorizer->setUserGiContext(context);
    // The caller gets a wrapper that forwards every call to the given device.
    return odrxCreate<OdGsLayoutHelper, OdGsDevice>(OdGsDevicePtr(device));
}
