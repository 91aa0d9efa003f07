// Decompression of outside data in the system's compressed layout (a 32-bit little-endian
// length, then a zlib stream): it must never crash, over-read, hang or return more bytes
// than the layout states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/ZoNSDataCategory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const auto out = ZoNSDataCategory::decompress(input);
    if (out) {
        const std::uint32_t stated = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                     static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        if (out->size() > stated) std::abort();
        // What comes out goes back in and out again unchanged.
        if (ZoNSDataCategory::decompress(ZoNSDataCategory::compress(*out)) != out) std::abort();
    }
    // Under a limit, a refusal always says why and a result never exceeds the limit.
    std::string error;
    const auto limited = ZoNSDataCategory::decompress(input, 4096, &error);
    if (limited ? limited->size() > 4096 || limited != out : error.empty()) std::abort();
    return 0;
}
