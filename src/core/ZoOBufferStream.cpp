/*
 * Implements the growable output stream. Write is the append path: it grows an owned buffer
 * through Grow and then copies. The positioned writes and DeleteAtPosition work inside the
 * existing capacity and never grow it, while the text and blob-header helpers append through
 * Write. Memory comes from BufferAllocation, shared by every output stream, and the destructor
 * frees it with std::free unless DetachBuffer handed it away. The failed flag, set by a refused or
 * failed append, blocks later appends until Reset or SetPosition clears it.
 */
#include "core/ZoOBufferStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/BufferAllocation.h"
#include "platform/Numbers.h"

namespace {

std::uint8_t* allocateBytes(std::size_t size) { return static_cast<std::uint8_t*>(BufferAllocation::Allocate(size)); }

std::uint8_t* reallocateBytes(std::uint8_t* block, std::uint32_t used, std::uint64_t size) {
    return static_cast<std::uint8_t*>(BufferAllocation::Reallocate(block, used, static_cast<std::size_t>(size)));
}

} // namespace

// Returns whatever function BufferAllocation had before, so a test can put it back afterwards.
ZoOBufferStream::AllocateFunction ZoOBufferStream::SetAllocateFunction(AllocateFunction allocate) {
    return BufferAllocation::SetAllocateFunction(allocate);
}

ZoOBufferStream::ZoOBufferStream(std::uint32_t initialCapacity, bool throwOnFailure_)
    : growBy(initialCapacity), throwOnFailure(throwOnFailure_) {
    // With a zero capacity there is no buffer and the growth step is 0, so growth is driven by the
    // request and by half the capacity.
    if (initialCapacity > 0) {
        buffer = allocateBytes(initialCapacity);
        // A failed first allocation leaves the capacity at 0, so the first Write goes through
        // Grow.
        if (buffer) capacity = initialCapacity;
    }
}

ZoOBufferStream::~ZoOBufferStream() {
    // After DetachBuffer the caller owns the memory, so it is not freed here.
    if (ownsBuffer) std::free(buffer);
}

std::uint8_t* ZoOBufferStream::GetBuffer() { return buffer; }

std::uint8_t* ZoOBufferStream::DetachBuffer() {
    // ownsBuffer is cleared below, so a second detach returns null.
    if (!ownsBuffer) return nullptr;
    std::uint8_t* detached = buffer;
    buffer = nullptr;
    capacity = 0;
    position = 0;
    failed = false;
    ownsBuffer = false;
    return detached;
}

ZoOBufferStream& ZoOBufferStream::Reset() {
    position = 0;
    failed = false;
    return *this;
}

bool ZoOBufferStream::IsFull() const { return failed; }

std::uint32_t ZoOBufferStream::GetPosition() const { return position; }

ZoOBufferStream& ZoOBufferStream::SetPosition(std::uint32_t offset) {
    // With capacity 100, SetPosition(150) gives position 100 and marks the stream failed;
    // SetPosition(40) clears the failure.
    position = std::min(offset, capacity);
    failed = position >= capacity;
    return *this;
}

bool ZoOBufferStream::WillFit(std::uint32_t length) const {
    // The sum is taken in 64 bits so that position + length cannot wrap around.
    return std::uint64_t{position} + length <= capacity;
}

bool ZoOBufferStream::Grow(std::uint32_t length) {
    // The buffer grows by at least the larger of the step and the request, and by at least half
    // its capacity: a long run of appends moves its bytes a bounded number of times, so it costs
    // time in proportion to what it writes. A stream past 4 GiB cannot be had.
    const std::uint64_t least = std::uint64_t{capacity} + std::max(growBy, length);
    std::uint8_t* grown = nullptr;
    std::uint64_t newCapacity = least;
    // A least growth above 32 bits is never attempted; grown stays null and the stream fails.
    if (least <= UINT32_MAX) {
        const std::uint64_t geometric = std::min<std::uint64_t>(capacity + std::uint64_t{capacity} / 2, UINT32_MAX);
        newCapacity = std::max(least, geometric);
        grown = reallocateBytes(buffer, position, newCapacity);
        if (!grown && newCapacity > least) {
            // Short of memory, the least growth may still be had.
            newCapacity = least;
            grown = reallocateBytes(buffer, position, newCapacity);
        }
    }
    if (!grown) {
        failed = true;
        // The failed flag is set before the throw, so a caller that catches it finds the stream
        // full.
        if (throwOnFailure) throw kBufferStreamGrowFailure;
        return false;
    }
    buffer = grown;
    // newCapacity is at most UINT32_MAX on this path, so the narrowing cast is exact.
    capacity = static_cast<std::uint32_t>(newCapacity);
    return true;
}

ZoOBufferStream& ZoOBufferStream::Write(const void* bytes, std::uint32_t length) {
    // Null bytes with a nonzero length return without writing and without marking the stream
    // failed.
    if (failed || (!bytes && length > 0)) return *this;
    // A stream without a buffer goes through Grow even for a zero-length write.
    if (!buffer || std::uint64_t{position} + length > capacity) {
        // A stream that no longer owns its buffer cannot grow, so an append that does not fit
        // fails instead.
        if (!ownsBuffer) {
            failed = true;
            return *this;
        }
        if (!Grow(length)) return *this;
    }
    // Zero-length writes stop here, after any growth, so memcpy never sees a null source.
    if (length == 0) return *this;
    std::memcpy(buffer + position, bytes, length);
    position += length;
    return *this;
}

ZoOBufferStream& ZoOBufferStream::WriteAtPosition(const void* bytes, std::uint32_t length, std::uint32_t offset) {
    if (buffer && bytes && std::uint64_t{offset} + length <= capacity && length > 0)
        std::memmove(buffer + offset, bytes, length);
    return *this;
}

ZoOBufferStream& ZoOBufferStream::WriteAtPosition(std::uint32_t value, std::uint32_t offset) {
    // Positioned values may land beyond the position as long as they lie inside the capacity; the
    // position is left unchanged.
    if (buffer && std::uint64_t{offset} + 4 <= capacity) StoreUnsigned(buffer + offset, value, 4);
    return *this;
}

ZoOBufferStream& ZoOBufferStream::WriteAtPosition(std::uint16_t value, std::uint32_t offset) {
    if (buffer && std::uint64_t{offset} + 2 <= capacity) StoreUnsigned(buffer + offset, value, 2);
    return *this;
}

ZoOBufferStream& ZoOBufferStream::WriteAtPosition(std::uint8_t value, std::uint32_t offset) {
    if (buffer && std::uint64_t{offset} + 1 <= capacity) buffer[offset] = value;
    return *this;
}

ZoOBufferStream& ZoOBufferStream::DeleteAtPosition(std::uint32_t count, std::uint32_t offset) {
    // Position 10, delete 3 at offset 4: the tail is 3 bytes, bytes 7 to 9 move down to 4 to 6,
    // and the position becomes 7.
    if (std::uint64_t{offset} + count > position) return *this;
    const std::uint32_t tail = position - offset - count;
    if (tail > 0) std::memmove(buffer + offset, buffer + offset + count, tail);
    position -= count;
    return *this;
}

ZoOBufferStream& ZoOBufferStream::WriteBlobHeader(std::uint16_t classID, std::uint16_t subClassID,
                                                  std::uint16_t version, std::uint32_t index) {
    std::uint8_t header[24] = {};
    StoreUnsigned(header + 0, 0, 2);            // checksum
    StoreUnsigned(header + 2, classID, 2);
    StoreUnsigned(header + 4, subClassID, 2);
    StoreUnsigned(header + 6, 0, 2);            // stamp sequence
    StoreUnsigned(header + 8, 0, 4);            // stamp store time
    // A zero version is stored as 255 in the header.
    StoreUnsigned(header + 12, version == 0 ? 255 : version, 2);
    StoreUnsigned(header + 14, 0, 2);           // stamp console
    StoreUnsigned(header + 16, index, 4);
    StoreUnsigned(header + 20, 0, 4);           // total length
    // The whole header goes through Write in one piece, so it is stored entirely or not at all.
    return Write(header, sizeof header);
}

ZoOBufferStream& ZoOBufferStream::WriteText(std::int64_t value) {
    const std::string text = platform::formatInt(value);
    return Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

ZoOBufferStream& ZoOBufferStream::WriteText(const char* text) {
    if (!text) return *this;
    const std::size_t length = std::strlen(text);
    // A length that does not fit in 32 bits marks the stream failed instead of being truncated.
    if (length > UINT32_MAX) {
        failed = true;
        return *this;
    }
    return Write(text, static_cast<std::uint32_t>(length));
}
