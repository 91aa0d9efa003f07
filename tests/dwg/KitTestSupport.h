#pragma once

// Helpers of the drawing-kit tests: services that keep the kit's warnings, a kit session, and a
// device that records what the kit's simplifier hands over.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/MyServices.h"
#include "dwg/kit/OdGi.h"
#include "dwg/kit/OdGs.h"
#include "dwg/kit/OdKernel.h"
#include "dwg/kit/OdServices.h"

namespace kittest {

class WarningServices : public MyServices {
public:
    std::vector<std::string> warnings;
    void warning(const OdString& text) override { warnings.push_back(text.str()); }
    bool warned(std::string_view part) const {
        for (const std::string& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
};

// Initialises the kit with its own services for the life of the object.
class KitSession {
public:
    KitSession() {
        odInitialize(&services);
        odgsInitialize();
    }
    ~KitSession() {
        odgsUninitialize();
        odUninitialize();
    }
    KitSession(const KitSession&) = delete;
    KitSession& operator=(const KitSession&) = delete;

    OdDbDatabasePtr read(std::string_view bytes) { return services.readDrawing(bytes, OdString("test drawing")); }

    OdStaticRxObject<WarningServices> services;
};

// One primitive as the device received it.
struct Piece {
    enum Kind { kPolyline, kTriangle, kCircle } kind = kPolyline;
    std::vector<OdGePoint3d> points;  // polyline points, triangle corners, or the circle's centre
    std::int32_t indices[3] = {0, 0, 0};
    OdGeVector3d normal;
    bool hasNormal = false;
    double radius = 0;
    OdCmEntityColor color;
    OdDbStub* layer = nullptr;
};

class RecordingDevice : public OdGsBaseVectorizeDevice, public OdGiGeometrySimplifier {
public:
    std::vector<Piece> pieces;
    bool keepCircles = false;  // hand circles over whole instead of tessellated
    int traitChanges = 0;

    OdGsViewPtr createView(const OdGsClientViewInfo* info, bool flag) override;

    void polylineOut(std::int32_t n, const OdGePoint3d* points) override {
        Piece p = current(Piece::kPolyline);
        p.points.assign(points, points + n);
        pieces.push_back(p);
    }
    void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
        if (!keepCircles) return OdGiGeometrySimplifier::circleProc(center, radius, normal);
        Piece p = current(Piece::kCircle);
        p.points = {center};
        p.radius = radius;
        p.normal = normal;
        pieces.push_back(p);
    }
    void triangleOut(const std::int32_t* v, const OdGeVector3d* normal) override {
        Piece p = current(Piece::kTriangle);
        for (int i = 0; i < 3; ++i) {
            p.indices[i] = v[i];
            p.points.push_back(vertexDataList()[v[i]]);
        }
        if (normal) {
            p.normal = *normal;
            p.hasNormal = true;
        }
        pieces.push_back(p);
    }

    std::vector<Piece> of(Piece::Kind kind) const {
        std::vector<Piece> out;
        for (const Piece& p : pieces)
            if (p.kind == kind) out.push_back(p);
        return out;
    }

private:
    Piece current(Piece::Kind kind) const {
        Piece p;
        p.kind = kind;
        if (drawContext()) {
            p.color = drawContext()->effectiveTraits().color;
            p.layer = drawContext()->effectiveTraits().layer;
        }
        return p;
    }
};

class RecordingView : public OdGsBaseVectorizeView {
public:
    void update() override {
        if (auto* d = dynamic_cast<RecordingDevice*>(device())) d->setDrawContext(drawContext());
        OdGsBaseVectorizeView::update();
    }
    void onTraitsModified() override {
        OdGsBaseVectorizeView::onTraitsModified();
        if (auto* d = dynamic_cast<RecordingDevice*>(device())) ++d->traitChanges;
    }
};

inline OdGsViewPtr RecordingDevice::createView(const OdGsClientViewInfo* info, bool flag) {
    OdSmartPtr<RecordingView> view = odrxCreate<RecordingView>();
    view->init(this, info, flag);
    view->output().setDestGeometry(*this);
    return view;
}

// Sets the database's views up on a recording device and draws the model once.
inline OdSmartPtr<RecordingDevice> drawDatabase(OdDbDatabase* db, bool keepCircles = false) {
    OdSmartPtr<RecordingDevice> device = odrxCreate<RecordingDevice>();
    device->keepCircles = keepCircles;
    OdGiContextForDbDatabasePtr context = OdGiContextForDbDatabase::createObject();
    context->setDatabase(db);
    OdSmartPtr<OdDbViewportTableRecord> vp =
        odrxCast<OdDbViewportTableRecord>(db->activeViewportId().safeOpenObject(OdDb::kForWrite));
    OdDbAbstractViewportData::cast(vp.get())->zoomExtents(vp.get());
    OdGsDevicePtr layout = OdDbGsManager::setupActiveLayoutViews(device.get(), context.get());
    layout->onSize({{0, 0}, {1000, 800}});
    auto* view = static_cast<OdGsBaseVectorizeView*>(device->viewAt(0));
    // The transforms of the kit's own set-up: world coordinates reach the device only when the
    // eye-to-output transform undoes the world-to-eye one.
    view->setEyeToOutputTransform(view->getWorldToEyeTransform().inverse());
    layout->update();
    return device;
}

inline std::string scripted(std::string_view body) { return "#scripted-drawing\n" + std::string(body); }

} // namespace kittest
