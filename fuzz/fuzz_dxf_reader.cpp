// Reads arbitrary bytes as a drawing through the kit stand-in (DXF or the scripted form), then
// measures the model and vectorises it on a device that only counts what it receives.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "dwg/MyServices.h"
#include "dwg/kit/OdGs.h"
#include "dwg/kit/OdKernel.h"
#include "dwg/kit/OdServices.h"

namespace {

// Serves both as the device its views belong to and as the sink for their simplified geometry;
// points adds n for each polyline and three for each triangle.
class CountingDevice : public OdGsBaseVectorizeDevice, public OdGiGeometrySimplifier {
public:
    std::uint64_t points = 0;
    OdGsViewPtr createView(const OdGsClientViewInfo* info, bool flag) override;
    void polylineOut(std::int32_t n, const OdGePoint3d*) override { points += static_cast<std::uint64_t>(n); }
    // A bad index ends the process through a trap, which the fuzzer records as a crash.
    void triangleOut(const std::int32_t* v, const OdGeVector3d*) override {
        // Every index must lie in the current shell.
        for (int i = 0; i < 3; ++i)
            if (v[i] < 0 || v[i] >= vertexDataCount()) __builtin_trap();
        points += 3;
    }
};

class CountingView : public OdGsBaseVectorizeView {};

// Each view made here draws back into this device, so every view adds to the one count.
OdGsViewPtr CountingDevice::createView(const OdGsClientViewInfo* info, bool flag) {
    OdSmartPtr<CountingView> view = odrxCreate<CountingView>();
    view->init(this, info, flag);
    view->output().setDestGeometry(*this);
    return view;
}

// Installed as the kit's assertion handler: a failed assertion calls it and the run goes on.
void ignoreAssertion(const char*, const char*, int) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OdStaticRxObject<MyServices> services;
    odSetAssertFunc(&ignoreAssertion);
    odInitialize(&services);
    odgsInitialize();
    try {
        OdDbDatabasePtr db = services.readDrawing(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
        if (db) {
            db->setVisitBudget(20000);
            OdGeExtents3d box;
            db->modelSpace()->getGeomExtents(box);
            OdSmartPtr<CountingDevice> device = odrxCreate<CountingDevice>();
            OdGiContextForDbDatabasePtr context = OdGiContextForDbDatabase::createObject();
            context->setDatabase(db.get());
            OdDbAbstractViewportData::cast(db->activeViewport())->zoomExtents(db->activeViewport());
            OdGsDevicePtr layout = OdDbGsManager::setupActiveLayoutViews(device.get(), context.get());
            // A 100 by 100 area gives the views a size before update draws into them.
            layout->onSize({{0, 0}, {100, 100}});
            layout->update();
        }
    } catch (const OdError& e) {
        (void)e.description();
    } catch (int) {
    } catch (const std::exception&) {
    }
    // Reached after success or after a caught OdError, int or std::exception. The database,
    // device, context and layout were released when the try block ended, before the kit shuts down
    // in the reverse order of its start.
    odgsUninitialize();
    odUninitialize();
    return 0;
}
