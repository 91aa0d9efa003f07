/*
 * Stores and loads unsigned values of up to four bytes, least significant byte first, or most
 * significant first when swapBytes is set.
 */
#include "core/ZoBufferStream.h"

void ZoBufferStream::StoreUnsigned(std::uint8_t* at, std::uint32_t value, unsigned width) const {
    for (unsigned i = 0; i < width; ++i) {
        // For example, width 2 with swapBytes set puts bits 8-15 in byte 0 and bits 0-7 in byte 1.
        const unsigned shift = 8 * (swapBytes ? width - 1 - i : i);
        at[i] = static_cast<std::uint8_t>(value >> shift);
    }
}

std::uint32_t ZoBufferStream::LoadUnsigned(const std::uint8_t* at, unsigned width) const {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        const unsigned shift = 8 * (swapBytes ? width - 1 - i : i);
        value |= static_cast<std::uint32_t>(at[i]) << shift;
    }
    return value;
}
