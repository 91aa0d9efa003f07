#pragma once

#include <cstdint>
#include <span>

// Blob-header accessors on the bytes of a platform data object (a blob held in a byte
// buffer): the header fields at their little-endian offsets (BlobHeader.h). Every read is
// bounded by the bytes given: a field they do not hold reads as 0, and a setter whose field
// they do not hold does nothing.
namespace ShowBlob {

std::uint16_t classID(std::span<const std::uint8_t> data);
std::uint16_t subClassID(std::span<const std::uint8_t> data);
std::uint16_t stampSequence(std::span<const std::uint8_t> data);
std::uint16_t version(std::span<const std::uint8_t> data);
std::uint16_t stampConsole(std::span<const std::uint8_t> data);
std::uint32_t stampStoreTime(std::span<const std::uint8_t> data);
std::uint32_t index(std::span<const std::uint8_t> data);
std::uint32_t totalLength(std::span<const std::uint8_t> data);
// totalLength - 24, unsigned (not clamped).
std::uint32_t payloadLength(std::span<const std::uint8_t> data);
// The checksum computed over the bytes (not the stored field), within the bytes given.
std::uint16_t checksum(std::span<const std::uint8_t> data);

// Whether the bytes hold a blob the system accepts: a whole header, a totalLength from 26 up
// to the number of bytes held, a classID of at most 233, a subClassID of 0, 1 or 220, and,
// when the header is stamped, a stored checksum equal to the computed one.
bool isShowBlob(std::span<const std::uint8_t> data);

void setClassID(std::span<std::uint8_t> data, std::uint16_t value);
void setSubClassID(std::span<std::uint8_t> data, std::uint16_t value);
void setStampSequence(std::span<std::uint8_t> data, std::uint16_t value);
void setVersion(std::span<std::uint8_t> data, std::uint16_t value);
void setStampConsole(std::span<std::uint8_t> data, std::uint16_t value);
void setStampStoreTime(std::span<std::uint8_t> data, std::uint32_t value);
void setIndex(std::span<std::uint8_t> data, std::uint32_t value);
void setTotalLength(std::span<std::uint8_t> data, std::uint32_t value);

} // namespace ShowBlob
