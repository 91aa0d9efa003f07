#pragma once

#include <cstdint>

// Shared base of the output and input byte-buffer streams: only the byte order of the
// multi-byte values that the streams write at positions, put into blob headers, or peek.
// With swapBytes clear those values are little-endian, with it set big-endian. Raw byte
// writes and reads are never swapped.
class ZoBufferStream {
public:
    bool swapBytes = false;

protected:
    ZoBufferStream() = default;
    ~ZoBufferStream() = default;

    // Stores / loads an unsigned value of `width` bytes in the stream's byte order.
    void StoreUnsigned(std::uint8_t* at, std::uint32_t value, unsigned width) const;
    std::uint32_t LoadUnsigned(const std::uint8_t* at, unsigned width) const;
};
