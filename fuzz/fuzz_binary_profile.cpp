// Opens arbitrary bytes as a binary profile: the reader either refuses them with its code or
// answers a dictionary; it never reads past the bytes, hangs or throws anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "editor/BinaryProfileContents.h"
#include "platform/SystemLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setSystemLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        readBinaryProfile(std::span<const std::uint8_t>(data, size));
    } catch (std::int16_t code) {
        if (code != kBinaryProfileErrorCode) std::abort();
    }
    return 0;
}
