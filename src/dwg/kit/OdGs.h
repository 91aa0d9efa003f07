#pragma once

#include <cstdint>
#include <vector>

#include "dwg/kit/OdCmColor.h"
#include "dwg/kit/OdDb.h"
#include "dwg/kit/OdGe.h"
#include "dwg/kit/OdGi.h"
#include "dwg/kit/OdRxObject.h"

struct OdGsDCPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A rectangle of the output device, in whole device units.
struct OdGsDCRect {
    OdGsDCPoint m_min;
    OdGsDCPoint m_max;
};

struct OdGsClientViewInfo {
    std::int32_t viewportId = -1;
    OdDbStub* viewportObjectId = nullptr;
};

class OdGsView;
class OdGsDevice;
using OdGsViewPtr = OdSmartPtr<OdGsView>;
using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;

// A view of a device: what is drawn (drawables added to it) and how it is looked at.
class OdGsView : public virtual OdRxObject {
public:
    enum RenderMode { k2DOptimized = 0, kWireframe = 1, kHiddenLine = 2, kFlatShaded = 3, kGouraudShaded = 4 };
    enum Projection { kParallel = 0, kPerspective = 1 };

    virtual void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                         double fieldWidth, double fieldHeight, Projection projection = kParallel) = 0;
    virtual OdGePoint3d position() const = 0;
    virtual OdGePoint3d target() const = 0;
    virtual OdGeVector3d upVector() const = 0;
    virtual double fieldWidth() const = 0;
    virtual double fieldHeight() const = 0;
    virtual void setMode(RenderMode mode) = 0;
    virtual RenderMode mode() const = 0;
    virtual bool add(OdGiDrawable* sceneGraph, void* model) = 0;
    virtual void update() = 0;
};

// An output device: it owns views and draws them on update.
class OdGsDevice : public virtual OdRxObject {
public:
    virtual void onSize(const OdGsDCRect& outputRect) = 0;
    virtual const OdGsDCRect& outputRect() const = 0;
    virtual void update(OdGsDCRect* updatedRect = nullptr) = 0;
    virtual OdGsViewPtr createView(const OdGsClientViewInfo* viewInfo = nullptr,
                                   bool enableLayerVisibilityPerView = false) = 0;
    virtual void addView(OdGsView* view) = 0;
    virtual int numViews() const = 0;
    virtual OdGsView* viewAt(int index) = 0;
    virtual void setLogicalPalette(const ODCOLORREF* palette, int numColors) = 0;
};

class OdGsBaseVectorizeView;

// The vectorising device: views that vectorise drawables into a geometry conveyor.
class OdGsBaseVectorizeDevice : public OdGsDevice {
public:
    void onSize(const OdGsDCRect& outputRect) override;
    const OdGsDCRect& outputRect() const override { return rect_; }
    // Updates every view.
    void update(OdGsDCRect* updatedRect = nullptr) override;
    void addView(OdGsView* view) override;
    int numViews() const override { return static_cast<int>(views_.size()); }
    OdGsView* viewAt(int index) override;
    void setLogicalPalette(const ODCOLORREF* palette, int numColors) override;
    const std::vector<ODCOLORREF>& getLogicalPalette() const { return palette_; }

private:
    OdGsDCRect rect_{};
    std::vector<OdGsViewPtr> views_;
    std::vector<ODCOLORREF> palette_;
};

// Common view state: device, parameters and the transforms they give.
class OdGsViewImpl : public OdGsView {
public:
    void init(OdGsBaseVectorizeDevice* device, const OdGsClientViewInfo* viewInfo = nullptr,
              bool enableLayerVisibilityPerView = false);
    OdGsBaseVectorizeDevice* device() const { return device_; }
    const OdGsClientViewInfo& viewInfo() const { return info_; }

    void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                 double fieldWidth, double fieldHeight, Projection projection = kParallel) override;
    OdGePoint3d position() const override { return position_; }
    OdGePoint3d target() const override { return target_; }
    OdGeVector3d upVector() const override { return up_; }
    double fieldWidth() const override { return fieldWidth_; }
    double fieldHeight() const override { return fieldHeight_; }
    OdGeVector3d viewDir() const { return (position_ - target_).normal(); }
    void setMode(RenderMode mode) override { mode_ = mode; }
    RenderMode mode() const override { return mode_; }

    bool isFrontClipped() const { return frontClipped_; }
    bool isBackClipped() const { return backClipped_; }
    double frontClip() const { return frontClip_; }
    double backClip() const { return backClip_; }
    void setFrontClip(bool on, double distance) {
        frontClipped_ = on;
        frontClip_ = distance;
    }
    void setBackClip(bool on, double distance) {
        backClipped_ = on;
        backClip_ = distance;
    }
    // The viewport's clip contours in device coordinates: a count per contour, then the points.
    void viewportClipRegion(std::vector<int>& counts, std::vector<OdGsDCPoint>& points) const;
    void setViewportClipRegion(const std::vector<int>& counts, const std::vector<OdGsDCPoint>& points);

    // World to eye: the eye looks from the position to the target along -z, y up; the target
    // is the origin.
    OdGeMatrix3d getWorldToEyeTransform() const;
    // Eye to output: starts as the mapping of the field onto the device rectangle (device y
    // down); a view may replace it.
    void setEyeToOutputTransform(const OdGeMatrix3d& transform) {
        eyeToOutput_ = transform;
        eyeToOutputSet_ = true;
    }
    OdGeMatrix3d eyeToOutputTransform() const;

private:
    OdGsBaseVectorizeDevice* device_ = nullptr;
    OdGsClientViewInfo info_;
    OdGePoint3d position_{0, 0, 1};
    OdGePoint3d target_;
    OdGeVector3d up_{0, 1, 0};
    double fieldWidth_ = 1;
    double fieldHeight_ = 1;
    RenderMode mode_ = k2DOptimized;
    bool frontClipped_ = false;
    bool backClipped_ = false;
    double frontClip_ = 0;
    double backClip_ = 0;
    std::vector<int> clipCounts_;
    std::vector<OdGsDCPoint> clipPoints_;
    OdGeMatrix3d eyeToOutput_;
    bool eyeToOutputSet_ = false;
};

// The vectoriser: draws the added drawables, entity by entity, through its own geometry
// interface: traits are resolved (by layer, by block, layer "0" in a block), every primitive is
// moved by the model transform (inserts), world to eye and eye to output, and handed to the
// output's destination. Traits reach the subclass through onTraitsModified before the first
// primitive drawn with them.
class OdGsBaseVectorizeView : public OdGsViewImpl,
                              public OdGiConveyorContext,
                              public OdGiDeviation,
                              protected OdGiWorldDraw,
                              protected OdGiGeometry,
                              protected OdGiSubEntityTraits {
public:
    bool add(OdGiDrawable* sceneGraph, void* model) override;
    void setUserGiContext(OdGiContext* context) { context_ = context; }
    OdGiContext* userGiContext() const { return context_; }

    // Vectorises every added drawable once.
    void update() override;
    virtual void beginViewVectorization();
    virtual void endViewVectorization() {}
    double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;
    bool regenAbort() const override { return walk_.stopped; }
    virtual void onTraitsModified();
    // Draws one drawable with its own traits.
    virtual void draw(const OdGiDrawable* drawable) override;
    virtual void ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                             const void* drawObject, bool dcAligned = true, bool allowClipping = false);

    OdGiConveyorOutput& output() { return output_; }
    OdGiConveyorContext* drawContext() { return this; }
    const OdGiSubEntityTraitsData& traits() const { return traits_; }
    const OdGiSubEntityTraitsData& effectiveTraits() const override { return effective_; }

    void pushClipBoundary(OdGiClipBoundary* boundary) { clips_.push_back(*boundary); }
    void popClipBoundary() {
        if (!clips_.empty()) clips_.pop_back();
    }
    std::size_t clipBoundaryDepth() const { return clips_.size(); }

protected:
    // OdGiWorldDraw
    OdGiGeometry& geometry() override { return *this; }
    OdGiSubEntityTraits& subEntityTraits() override { return *this; }
    void warning(const char* text) override;
    // OdGiSubEntityTraits
    void setTrueColor(const OdCmEntityColor& color) override;
    void setLayer(OdDbStub* layerId) override;
    void setFillType(OdGiFillType fillType) override;
    // OdGiGeometry
    void polyline(std::int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal = nullptr) override;
    void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
    void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                     const OdGeVector3d& startVector, double sweepAngle) override;
    void ellipArc(const OdGeEllipArc3d& arc) override;
    void shell(std::int32_t numVertices, const OdGePoint3d* vertexList, std::int32_t faceListSize,
               const std::int32_t* faceList, const OdGiFaceData* faceData = nullptr) override;
    void mesh(std::int32_t numRows, std::int32_t numColumns, const OdGePoint3d* vertexList,
              const OdGiFaceData* faceData = nullptr) override;
    void pushModelTransform(const OdGeMatrix3d& transform) override;
    void popModelTransform() override;

private:
    struct BlockContext {
        OdGeMatrix3d modelToWorld;
        OdCmEntityColor byBlockColor;
        OdDbStub* layer = nullptr;
    };
    OdGiSubEntityTraitsData resolve(const OdGiSubEntityTraitsData& traits) const;
    // Calls onTraitsModified when the traits changed since the last primitive; false when
    // there is nowhere to draw.
    OdGiConveyorGeometry* prepare();
    // The world-to-output transform from the view, once per vectorisation (the view does not
    // change while it draws), and the model-to-output transform of the innermost block.
    void updateOutputTransform();
    void updateModelTransform();
    bool transformPoints(std::int32_t n, const OdGePoint3d* in);
    // An elliptic arc in output coordinates: a circle or circular arc when it stayed one.
    void outputArc(const OdGeEllipArc3d& arc, bool full);

    OdGiContext* context_ = nullptr;
    std::vector<OdGiDrawable*> drawables_;
    OdGiConveyorOutput output_;
    OdGiSubEntityTraitsData traits_;
    OdGiSubEntityTraitsData effective_;
    bool traitsChanged_ = true;
    std::vector<BlockContext> blocks_;
    OdGeMatrix3d worldToOutput_;
    OdGeMatrix3d modelToOutput_;
    OdDbBlockWalk walk_;
    bool budgetWarned_ = false;
    std::vector<OdGiClipBoundary> clips_;
    std::vector<OdGePoint3d> points_;
    std::vector<OdGeVector3d> normals_;
};

// The layout device that the database's views are set up on: it wraps the host's device and
// forwards to it.
class OdGsLayoutHelper : public OdGsDevice {
public:
    explicit OdGsLayoutHelper(const OdGsDevicePtr& underlying) : device_(underlying) {}
    OdGsDevice* underlyingDevice() const { return device_.get(); }

    void onSize(const OdGsDCRect& outputRect) override { device_->onSize(outputRect); }
    const OdGsDCRect& outputRect() const override { return device_->outputRect(); }
    void update(OdGsDCRect* updatedRect = nullptr) override { device_->update(updatedRect); }
    OdGsViewPtr createView(const OdGsClientViewInfo* viewInfo = nullptr, bool enable = false) override {
        return device_->createView(viewInfo, enable);
    }
    void addView(OdGsView* view) override { device_->addView(view); }
    int numViews() const override { return device_->numViews(); }
    OdGsView* viewAt(int index) override { return device_->viewAt(index); }
    void setLogicalPalette(const ODCOLORREF* palette, int numColors) override {
        device_->setLogicalPalette(palette, numColors);
    }

private:
    OdGsDevicePtr device_;
};

class OdGiContextForDbDatabase;

class OdDbGsManager {
public:
    // Sets the database's active layout up on the device: one view (made by the device's
    // createView) that looks through the active viewport and draws the model space. Returns the
    // layout device around the given one.
    static OdGsDevicePtr setupActiveLayoutViews(OdGsDevice* device, OdGiContextForDbDatabase* context);
};
