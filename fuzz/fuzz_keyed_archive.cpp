// Reads arbitrary bytes as a keyed archive; whatever reads is written again and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/KeyedArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = platform::unarchiveObjectWithData(std::span<const std::uint8_t>(data, size));
    if (!value) return 0;
    auto again = platform::archivedDataWithRootObject(*value);
    if (!again) return 0;  // texts with NUL characters read but are not written
    auto back = platform::unarchiveObjectWithData(*again);
    if (!back || !(*back == *value)) std::abort();
    return 0;
}
