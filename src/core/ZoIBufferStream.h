#pragma once

#include <cstdint>

#include "core/ZoBufferStream.h"

// A reading stream over an existing byte buffer. Reads never go past the buffer's size:
// a read beyond the end copies what is left and fills the rest of the destination with
// zero bytes, and a skip stops at the end.
class ZoIBufferStream : public ZoBufferStream {
public:
    // Reads `size` bytes at `buffer`. The stream does not own the buffer unless
    // AttachBuffer() is called (then it releases it with std::free).
    ZoIBufferStream(const void* buffer, std::uint32_t size, bool swapBytes = false);
    virtual ~ZoIBufferStream();

    ZoIBufferStream(const ZoIBufferStream&) = delete;
    ZoIBufferStream& operator=(const ZoIBufferStream&) = delete;

    virtual const std::uint8_t* GetBuffer() const;
    virtual std::uint32_t GetPosition() const;
    // Position min(offset, size); at the end when that is the size.
    virtual ZoIBufferStream& SetPosition(std::uint32_t offset);
    virtual std::uint32_t GetSize() const;
    virtual std::uint32_t GetSizeRemaining() const;
    // The stream takes the buffer over: its destructor releases it with std::free.
    virtual ZoIBufferStream& AttachBuffer();

    // With a destination: copies min(length, remaining) bytes, advances past them and
    // zero-fills the rest of the `length` destination bytes. Without one (null): skips
    // `length` bytes, stopping at the end. Returns the buffer address at the starting position.
    virtual const std::uint8_t* Read(void* destination, std::uint32_t length);
    // The byte at the position; 0 at the end.
    virtual std::uint8_t PeekByte() const;
    // The 16-bit / 32-bit value at the position in the stream's byte order; 0 when fewer
    // bytes than that remain.
    virtual std::uint16_t PeekWord() const;
    virtual std::uint32_t PeekLong() const;
    // The 1-based offset from the position of the first byte equal to ch; 0 when none.
    virtual std::uint32_t Search(char ch) const;

    bool AtEnd() const { return atEnd; }

private:
    std::uint32_t size = 0;
    std::uint32_t position = 0;
    const std::uint8_t* buffer = nullptr;
    bool atEnd = false;
    bool ownsBuffer = false;
};
