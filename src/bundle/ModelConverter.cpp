#include "bundle/ModelConverter.h"

#include "dwg/DWGDirect2Blob.h"

namespace {

// The DWG conversion with 3D model records. A drawing that does not convert gives no blob; the
// conversion prints why on standard output.
class DWGModelConverter final : public ModelConverter {
public:
    TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t> drawing) override {
        return DWGDataToBlob(drawing, kDWGImport3D);
    }
};

} // namespace

std::shared_ptr<ModelConverter> defaultModelConverter() {
    static const std::shared_ptr<ModelConverter> converter = std::make_shared<DWGModelConverter>();
    return converter;
}
