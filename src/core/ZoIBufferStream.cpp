/*
 * Reads from a caller's byte buffer through a position that stays between 0 and the size. Every
 * read, seek and peek clamps to the bytes left and keeps the end flag in step with the position.
 */
#include "core/ZoIBufferStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

ZoIBufferStream::ZoIBufferStream(const void* buffer_, std::uint32_t size_, bool swapBytes_)
    : size(buffer_ ? size_ : 0), buffer(static_cast<const std::uint8_t*>(buffer_)) {
    swapBytes = swapBytes_;
    atEnd = size == 0;
}

ZoIBufferStream::~ZoIBufferStream() {
    if (ownsBuffer) std::free(const_cast<std::uint8_t*>(buffer));
}

const std::uint8_t* ZoIBufferStream::GetBuffer() const { return buffer; }
std::uint32_t ZoIBufferStream::GetPosition() const { return position; }
std::uint32_t ZoIBufferStream::GetSize() const { return size; }
std::uint32_t ZoIBufferStream::GetSizeRemaining() const { return size - position; }

ZoIBufferStream& ZoIBufferStream::SetPosition(std::uint32_t offset) {
    position = std::min(offset, size);
    atEnd = position >= size;
    return *this;
}

ZoIBufferStream& ZoIBufferStream::AttachBuffer() {
    ownsBuffer = true;
    return *this;
}

const std::uint8_t* ZoIBufferStream::Read(void* destination, std::uint32_t length) {
    const std::uint8_t* start = buffer ? buffer + position : nullptr;
    // size - position cannot wrap because the position never exceeds the size. Reading 10 bytes
    // with 4 left copies 4 and zero-fills the other 6.
    const std::uint32_t available = std::min(length, size - position);
    if (destination) {
        if (available > 0) std::memcpy(destination, buffer + position, available);
        if (length > available) std::memset(static_cast<std::uint8_t*>(destination) + available, 0, length - available);
    }
    // A skip past the end stops at the end, so the position never leaves the buffer.
    position += available;
    atEnd = position >= size;
    return start;
}

std::uint8_t ZoIBufferStream::PeekByte() const {
    return position < size ? buffer[position] : 0;
}

std::uint16_t ZoIBufferStream::PeekWord() const {
    // The check counts bytes remaining, so a word needs two bytes left past the position.
    return size - position >= 2 ? static_cast<std::uint16_t>(LoadUnsigned(buffer + position, 2)) : 0;
}

std::uint32_t ZoIBufferStream::PeekLong() const {
    return size - position >= 4 ? LoadUnsigned(buffer + position, 4) : 0;
}

std::uint32_t ZoIBufferStream::Search(char ch) const {
    if (position >= size) return 0;
    const void* found = std::memchr(buffer + position, static_cast<unsigned char>(ch), size - position);
    if (!found) return 0;
    // The distance plus one keeps 0 free for no match: a match two bytes past the position gives
    // 3.
    return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(found) - (buffer + position)) + 1;
}
