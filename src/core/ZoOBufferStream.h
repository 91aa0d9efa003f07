#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ZoBufferStream.h"

// The value thrown (as a plain int) by an output stream built with throwOnFailure when it
// cannot grow its buffer.
inline constexpr int kBufferStreamGrowFailure = 1001;

// A growable output byte buffer with an append position.
//
// Appends grow the buffer by the largest of the growth step (the initial capacity), the
// request and half the capacity, so that n bytes appended in any pieces cost O(n) time.
// Nothing is written partially: an append either stores all its bytes or none. Once a write
// has failed the stream is "full" and ignores appends until Reset() or a SetPosition() below
// the capacity.
//
// The buffer comes from the C heap (std::malloc). The stream owns it until DetachBuffer()
// hands it to the caller, who must release it with std::free. A stream that does not own
// its buffer (after a detach) never grows or frees it.
//
// Every size, offset and positioned value is 32-bit. Multi-byte positioned writes and the
// blob header are little-endian unless swapBytes is set.
class ZoOBufferStream : public ZoBufferStream {
public:
    // Allocates the initial capacity, which is also the growth step. When that allocation
    // fails the stream starts without a buffer and the first append grows it.
    explicit ZoOBufferStream(std::uint32_t initialCapacity, bool throwOnFailure = false);
    virtual ~ZoOBufferStream();

    ZoOBufferStream(const ZoOBufferStream&) = delete;
    ZoOBufferStream& operator=(const ZoOBufferStream&) = delete;

    // The buffer, still owned by the stream (null when there is none).
    virtual std::uint8_t* GetBuffer();
    // Hands an owned buffer to the caller (release it with std::free) and leaves the stream
    // empty, without a buffer and no longer owning one. A non-owning stream returns null and
    // changes nothing.
    virtual std::uint8_t* DetachBuffer();
    // Position 0 and the failure cleared; the buffer stays.
    virtual ZoOBufferStream& Reset();
    // True once a write was refused or failed.
    virtual bool IsFull() const;
    virtual std::uint32_t GetPosition() const;
    // Moves the position to min(offset, capacity); the stream counts as failed exactly when
    // that position is at the capacity, so any lower position clears an earlier failure.
    virtual ZoOBufferStream& SetPosition(std::uint32_t offset);
    // True when `length` more bytes fit without growing.
    virtual bool WillFit(std::uint32_t length) const;

    // Appends `length` bytes, growing an owned buffer as needed (null bytes append nothing).
    // Nothing happens once the stream has failed. A growth that cannot be had marks the
    // stream failed and, when the stream was built to, throws kBufferStreamGrowFailure.
    virtual ZoOBufferStream& Write(const void* bytes, std::uint32_t length);

    // Positioned overwrites: store at `offset` when the bytes lie inside the capacity and
    // there is a buffer; otherwise nothing. They never grow the buffer or move the position.
    virtual ZoOBufferStream& WriteAtPosition(const void* bytes, std::uint32_t length, std::uint32_t offset);
    virtual ZoOBufferStream& WriteAtPosition(std::uint32_t value, std::uint32_t offset);
    virtual ZoOBufferStream& WriteAtPosition(std::uint16_t value, std::uint32_t offset);
    virtual ZoOBufferStream& WriteAtPosition(std::uint8_t value, std::uint32_t offset);

    // Removes `count` bytes at `offset` (moving the rest down) when offset + count does not
    // pass the position; otherwise nothing.
    virtual ZoOBufferStream& DeleteAtPosition(std::uint32_t count, std::uint32_t offset);

    // Appends a 24-byte blob header: checksum 0, class id, subclass id, stamp sequence 0,
    // stamp store time 0, version (0 is written as 255), stamp console 0, index, total
    // length 0. The checksum, stamp and total length are filled in later by the blob's maker.
    virtual ZoOBufferStream& WriteBlobHeader(std::uint16_t classID, std::uint16_t subClassID,
                                             std::uint16_t version, std::uint32_t index);

    // Appends the decimal text of a value (a leading "-" when negative), without terminator.
    virtual ZoOBufferStream& WriteText(std::int64_t value);
    // Appends the characters of a NUL-terminated text without the terminator; null appends nothing.
    virtual ZoOBufferStream& WriteText(const char* text);

    // Allocation capacity, the growth step and ownership, for callers that need them.
    std::uint32_t GetCapacity() const { return capacity; }
    std::uint32_t GetGrowBy() const { return growBy; }
    bool OwnsBuffer() const { return ownsBuffer; }

    // The allocation function every output stream uses (the core's one, BufferAllocation); it
    // must return memory that std::free releases, or null for a failure. Tests install one
    // that fails on demand. Returns the previous function; null restores std::malloc.
    using AllocateFunction = void* (*)(std::size_t size);
    static AllocateFunction SetAllocateFunction(AllocateFunction allocate);

private:
    bool Grow(std::uint32_t length);

    std::uint32_t position = 0;
    std::uint8_t* buffer = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t growBy = 0;
    bool failed = false;
    bool ownsBuffer = true;
    bool throwOnFailure = false;
};
