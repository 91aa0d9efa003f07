// Loads arbitrary bytes as a profile, in editing and in template mode, and writes the result.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool templateMode : {false, true}) {
        ZoKemProfileLoader loader(bytes, templateMode);
        auto profile = loader.loadProfile();
        volatile std::size_t n = profile->toXML(0).size();
        (void)n;
    }
    return 0;
}
