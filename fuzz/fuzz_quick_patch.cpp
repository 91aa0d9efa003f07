// Reads arbitrary bytes as a quick-patch file, with the recovering second reading.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bundle/ZoQuickPatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ZoQuickPatch quickPatch =
        ZoQuickPatch::quickPatchFromData(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)quickPatch.description();
    (void)quickPatch.name();
    return 0;
}
