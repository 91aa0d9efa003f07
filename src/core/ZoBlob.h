#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "core/BlobHeader.h"
#include "core/TRef.h"
#include "core/ZoData.h"

// Error bits of ZoBlob::Sanity.
inline constexpr std::uint32_t kBlobSanityClassID = 0x8000;
inline constexpr std::uint32_t kBlobSanitySubClassID = 0x4000;
inline constexpr std::uint32_t kBlobSanityIndex = 0x2000;
inline constexpr std::uint32_t kBlobSanityLength = 0x400000;
inline constexpr std::uint32_t kBlobSanityChecksum = 0x800000;
inline constexpr std::uint32_t kBlobSanityFatal = 0x80000000;

// For the static operations below: the block holds every byte its header claims.
inline constexpr std::uint64_t kBlobBytesFromHeader = std::numeric_limits<std::uint64_t>::max();

// A reference-counted blob: one heap block (std::malloc / std::free) holding the 24-byte
// BlobHeader and the payload. Made with new, held through TRef<ZoBlob*>, and deleted with
// its block when the count drops to 0 or below.
//
// The blob knows how many bytes its block holds, and never reads past them: a header that
// claims more (a damaged or hostile file) exposes only the bytes held, and Sanity reports
// it. A block shorter than a header leaves the blob "without header": its accessors answer
// as for an empty blob.
//
// Checksum: the 16-bit wrap-around sum of the totalLength / 2 - 2 little-endian words from
// offset 2 (the header after the checksum and the payload, except the blob's last word);
// 0 below a totalLength of 6.
class ZoBlob {
public:
    // Adopts a block of `blockSize` bytes (header first); the blob frees it.
    ZoBlob(BlobHeader* block, std::uint32_t blockSize, std::int16_t userValue, bool userFlag);
    // A new blob of `payloadSize` payload bytes (zero-filled), stamped.
    ZoBlob(std::uint16_t classID, std::uint16_t subClassID, std::uint32_t index, std::uint16_t version,
           std::uint32_t payloadSize, std::int16_t userValue, bool userFlag);
    // The same with the payload copied in before stamping.
    ZoBlob(const void* payload, std::uint32_t length, std::uint16_t classID, std::uint16_t subClassID,
           std::uint32_t index, std::uint16_t version, std::int16_t userValue, bool userFlag);
    // A copy of the whole blob (header first) that the data object holds, stamped. A missing
    // data object or fewer than 24 bytes give a blob without header.
    explicit ZoBlob(const TRef<ZoData*>& data);
    // Bytes of a platform data object: a copy of them when they are an acceptable blob
    // (ShowBlob::isShowBlob); otherwise a blob whose header is zero except its totalLength,
    // with the bytes as payload (not stamped).
    explicit ZoBlob(std::span<const std::uint8_t> dataObject);
    virtual ~ZoBlob();

    ZoBlob(const ZoBlob&) = delete;
    ZoBlob& operator=(const ZoBlob&) = delete;

    // --- Header and stamp ---------------------------------------------------------------
    // Stamps a header: store time = the current absolute time in whole seconds since
    // 2001-01-01 (platform::now, so tests can fix it); sequence 0 for the first stamp in a
    // second, then 1, 2, ... (wrapping at 16 bits); console 0; then the checksum. The only
    // stamper of the system. `bytesHeld` bounds the checksum to the bytes the block holds.
    static void SetTimeStamp(BlobHeader* header, std::uint64_t bytesHeld = kBlobBytesFromHeader);
    static std::uint16_t ComputeCheckSum(const BlobHeader* header, std::uint64_t bytesHeld = kBlobBytesFromHeader);
    // The checksum of the blob in `bytes` (any alignment), by its header's totalLength,
    // summing only words inside `bytes`; 0 when they do not hold a header.
    static std::uint16_t ComputeCheckSum(std::span<const std::uint8_t> bytes);
    // Checksum, console, sequence and store time all equal.
    static bool AreStampsEqual(const BlobHeader* a, const BlobHeader* b);
    // The sequence and store time that a stamp made now gets (the sequence is used up),
    // console 0 and checksum 0 (the stamp belongs to no blob, so there is nothing to sum).
    static void CreateNowStamp(BlobTimeStamp& stamp);

    // Verifies a header against what the caller expects. `index` 0 accepts any index;
    // `length` is the number of bytes held (0: unknown, and the header is trusted; bytes from
    // outside always pass their length). Logs each problem at level 0 and returns:
    //   0x80000000 for a length of 1 to 23 ("Fatal Header Error 1") or a totalLength below
    //   26 ("Fatal Header Error 2"); else the bits 0x8000 (class), 0x4000 (subclass),
    //   0x2000 (index), plus 0x400000 when totalLength exceeds `length` ("Fatal Length
    //   Error 1", returned at once), plus 0x800000 for a stamped header whose checksum is
    //   wrong. 0 when sound.
    static std::uint32_t Sanity(const BlobHeader* header, std::uint16_t classID, std::uint16_t subClassID,
                                std::uint32_t index, std::uint64_t length);
    // A null reference: 0. A blob without header: logs "• Blob Sanity. Zero Data Ptr" and
    // returns 1. Else the header check against the bytes the blob holds (or `length` when
    // that is smaller and not 0).
    static std::uint32_t Sanity(const TRef<ZoBlob*>& blob, std::uint16_t classID, std::uint16_t subClassID,
                                std::uint32_t index, std::uint64_t length);

    // A readable text of the header and up to `maxLines` lines of 16 payload words.
    static std::string Dump(const BlobHeader* header, std::uint16_t maxLines,
                            std::uint64_t bytesHeld = kBlobBytesFromHeader);
    // A one-line hexadecimal text into the caller's buffer, NUL-terminated: class, subclass,
    // version, low 16 bits of index and totalLength; with `full`, checksum, sequence and
    // store time; then payload bytes while room lasts. Empty for a capacity of 25 or less.
    static void Dump(const BlobHeader* header, char* text, std::uint32_t capacity, bool full,
                     std::uint64_t bytesHeld = kBlobBytesFromHeader);

    // --- Members --------------------------------------------------------------------------
    ZoBlob* IncRefCount();
    void DecRefCount();
    std::int32_t GetRefCount() const { return refCount.load(); }

    // The header (null without header) and the number of bytes the block holds.
    BlobHeader* GetHeader() const { return header; }
    std::uint32_t GetBlockSize() const { return blockSize; }

    // The payload, as far as both the header and the block reach: null / 0 when there is
    // none or no header.
    std::uint8_t* GetDataPtr() const;
    std::uint32_t GetDataLength() const;
    // True when the blob has no payload (totalLength below 25) or no header.
    bool IsEmtpy() const;

    // Store a header field (when there is a header); the checksum is not updated.
    void SetClassID(std::uint16_t classID);
    void SetSubClassID(std::uint16_t subClassID);
    void SetVersion(std::uint16_t version);
    void SetIndex(std::uint32_t index);

    void SetTimeStamp();
    std::uint16_t ComputeCheckSum() const;
    BlobTimeStamp GetTimeStamp() const;
    void GetTimeStamp(BlobTimeStamp& stamp) const;

    // The same totalLength and the same payload bytes.
    bool ComparePayload(const BlobHeader* other) const;
    // True when `other` is null; else, for blobs of the same class, subclass, version, index
    // and console with a stamp time on this one: true when this one is newer by 1 to 60
    // seconds, or equally old with a higher sequence.
    bool IsBlobStale(const TRef<ZoBlob*>& other) const;
    // A copy of the whole block; with a non-zero index the copy takes it and is stamped anew.
    // Null for a blob without header or when the copy cannot be allocated.
    TRef<ZoBlob*> Clone(std::uint32_t newIndex) const;

    std::string Dump(std::uint16_t maxLines) const;
    virtual void Dump(char* text, std::uint32_t capacity, bool full) const;

    std::int16_t GetUserValue() const { return userValue; }
    bool GetUserFlag() const { return userFlag; }

private:
    void Adopt(std::uint8_t* block, std::uint32_t size);
    // Bytes of the blob that are both claimed and held.
    std::uint64_t UsableLength() const;

    std::uint8_t* block = nullptr;   // the adopted heap block
    BlobHeader* header = nullptr;    // the block, when it holds a whole header
    std::uint32_t blockSize = 0;
    std::atomic<std::int32_t> refCount{0};
    std::int16_t userValue = 0;
    bool userFlag = false;
};

// Two null references are equal, one null is not; else equal when all 24 header bytes are.
bool operator==(const TRef<ZoBlob*>& a, const TRef<ZoBlob*>& b);
