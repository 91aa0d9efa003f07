#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The 24-byte header of every blob, little-endian, followed by the payload:
//   0 checksum (16)        2 classID (16)      4 subClassID (16)   6 stampSequence (16)
//   8 stampStoreTime (32) 12 version (16)     14 stampConsole (16) 16 index (32)
//  20 totalLength (32): header plus payload, in bytes.
// stampStoreTime counts whole seconds since 2001-01-01 00:00:00 UTC. The checksum is 0 until
// the blob is stamped (ZoBlob::SetTimeStamp).
//
// The struct is the header's memory image; the fields are little-endian on disk, which is
// the byte order of every machine this code is built for (checked below). Bytes from
// outside that may be misaligned are read with LoadBlobHeader.
struct BlobHeader {
    std::uint16_t checksum;
    std::uint16_t classID;
    std::uint16_t subClassID;
    std::uint16_t stampSequence;
    std::uint32_t stampStoreTime;
    std::uint16_t version;
    std::uint16_t stampConsole;
    std::uint32_t index;
    std::uint32_t totalLength;
};

static_assert(sizeof(BlobHeader) == 24, "a blob header is 24 bytes");
static_assert(std::endian::native == std::endian::little, "blob headers are stored little-endian");

inline constexpr std::uint32_t kBlobHeaderSize = 24;
// The smallest total length a blob from outside may claim: a header and at least one
// 16-bit payload word (a descriptor stream's terminator).
inline constexpr std::uint32_t kBlobMinTotalLength = 26;

// The stamp of a blob: checksum, sequence, store time and console.
struct BlobTimeStamp {
    std::uint16_t checksum = 0;
    std::uint16_t stampSequence = 0;
    std::uint32_t stampStoreTime = 0;
    std::uint16_t stampConsole = 0;

    friend bool operator==(const BlobTimeStamp&, const BlobTimeStamp&) = default;
};

// A copy of the header at `bytes`, which must hold at least 24 bytes (any alignment).
inline BlobHeader LoadBlobHeader(const void* bytes) {
    BlobHeader header;
    std::memcpy(&header, bytes, sizeof header);
    return header;
}
