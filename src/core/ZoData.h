#pragma once

#include <atomic>
#include <cstdint>

// A reference-counted byte block: a heap block (std::malloc / std::free) that starts with a
// UInt32 byte count followed by that many bytes. Made with new, held through TRef<ZoData*>,
// and deleted with its block when the count drops to exactly 0.
class ZoData {
public:
    // Adopts a block (the count, then the bytes); the object frees it. Null: no block.
    explicit ZoData(std::uint32_t* block);
    // Copies `length` bytes into a new block; no block when it cannot be allocated.
    ZoData(const void* bytes, std::uint32_t length);
    ~ZoData();

    ZoData(const ZoData&) = delete;
    ZoData& operator=(const ZoData&) = delete;

    ZoData* IncRefCount();
    void DecRefCount();
    std::int32_t GetRefCount() const { return refCount.load(); }

    // Hands the block to the caller (who frees it with std::free) and forgets it.
    std::uint32_t* Detach();

    // The bytes after the count (null without block) and the count (0 without block).
    const std::uint8_t* GetDataPtr() const;
    std::uint32_t GetDataLength() const;

private:
    std::uint32_t* block = nullptr;
    std::atomic<std::int32_t> refCount{0};
};
