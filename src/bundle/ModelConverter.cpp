#include "bundle/ModelConverter.h"

#include "platform/SystemLog.h"

namespace {

// The converter while this build has no DWG conversion: no drawing converts, and each one
// says so, so that the models left out of a binary profile are never a silent loss.
class UnavailableModelConverter final : public ModelConverter {
public:
    TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t>) override {
        platform::systemLog("No DWG conversion in this build: the model drawing is not converted");
        return {};
    }
};

} // namespace

std::shared_ptr<ModelConverter> defaultModelConverter() {
    static const std::shared_ptr<ModelConverter> converter = std::make_shared<UnavailableModelConverter>();
    return converter;
}
