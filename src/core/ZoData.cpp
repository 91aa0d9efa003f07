/*
 * Wraps a malloc'd block whose first 32-bit word holds a byte count, followed by the bytes, and
 * deletes itself with the block when its reference count falls back to zero.
 */
#include "core/ZoData.h"

#include <cstdlib>
#include <cstring>

ZoData::ZoData(std::uint32_t* block_) : block(block_) {}

ZoData::ZoData(const void* bytes, std::uint32_t length) {
    // Four extra bytes hold the count word, so a length of 3 asks for 7 bytes.
    block = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(length) + 4));
    if (!block) return;
    block[0] = length;
    if (length && bytes) std::memcpy(block + 1, bytes, length);
    else if (length) std::memset(block + 1, 0, length);
}

ZoData::~ZoData() { std::free(block); }

ZoData* ZoData::IncRefCount() {
    ++refCount;
    return this;
}

void ZoData::DecRefCount() {
    if (--refCount == 0) delete this;
}

std::uint32_t* ZoData::Detach() {
    std::uint32_t* detached = block;
    block = nullptr;
    return detached;
}

const std::uint8_t* ZoData::GetDataPtr() const {
    return block ? reinterpret_cast<const std::uint8_t*>(block + 1) : nullptr;
}

std::uint32_t ZoData::GetDataLength() const { return block ? block[0] : 0; }
