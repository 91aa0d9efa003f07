/*
 * Reads and writes the fields of a blob header directly in a caller's byte buffer, at fixed byte
 * offsets and in little-endian order, so the buffer needs no alignment. Each getter and setter
 * goes through Load or Store, which first check the field's last byte against the span's size.
 * isShowBlob instead decodes the whole header with LoadBlobHeader. For a stamped header it also
 * compares the stored checksum with ZoBlob::ComputeCheckSum over the same bytes.
 */
#include "core/ShowBlob.h"

#include "core/BlobHeader.h"
#include "core/ZoBlob.h"

namespace ShowBlob {

namespace {

// Builds the value from the highest byte down, so bytes 0x34 0x12 at the offset give 0x1234; a
// field reaching past the span reads as 0, which looks the same as a stored 0.
std::uint32_t Load(std::span<const std::uint8_t> data, std::size_t offset, int width) {
    if (data.size() < offset + width) return 0;
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | data[offset + i];
    return value;
}

// Writes the lowest byte first, the little-endian mirror of Load; a field that does not fit is
// left untouched rather than partly written.
void Store(std::span<std::uint8_t> data, std::size_t offset, int width, std::uint32_t value) {
    if (data.size() < offset + width) return;
    for (int i = 0; i < width; ++i) data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::uint16_t classID(std::span<const std::uint8_t> d) { return static_cast<std::uint16_t>(Load(d, 2, 2)); }
std::uint16_t subClassID(std::span<const std::uint8_t> d) { return static_cast<std::uint16_t>(Load(d, 4, 2)); }
std::uint16_t stampSequence(std::span<const std::uint8_t> d) { return static_cast<std::uint16_t>(Load(d, 6, 2)); }
std::uint32_t stampStoreTime(std::span<const std::uint8_t> d) { return Load(d, 8, 4); }
std::uint16_t version(std::span<const std::uint8_t> d) { return static_cast<std::uint16_t>(Load(d, 12, 2)); }
std::uint16_t stampConsole(std::span<const std::uint8_t> d) { return static_cast<std::uint16_t>(Load(d, 14, 2)); }
std::uint32_t index(std::span<const std::uint8_t> d) { return Load(d, 16, 4); }
std::uint32_t totalLength(std::span<const std::uint8_t> d) { return Load(d, 20, 4); }
std::uint32_t payloadLength(std::span<const std::uint8_t> d) { return totalLength(d) - kBlobHeaderSize; }

std::uint16_t checksum(std::span<const std::uint8_t> d) {
    if (d.size() < kBlobHeaderSize) return 0;
    return ZoBlob::ComputeCheckSum(d);
}

bool isShowBlob(std::span<const std::uint8_t> d) {
    if (d.size() < kBlobHeaderSize) return false;
    const BlobHeader h = LoadBlobHeader(d.data());
    if (h.totalLength < kBlobMinTotalLength || h.totalLength > d.size()) return false;
    if (h.classID > 233) return false;
    if (h.subClassID != 0 && h.subClassID != 1 && h.subClassID != 220) return false;
    // A header whose checksum and three stamp fields are all zero counts as never stamped, so its
    // checksum is not checked; the raw-bytes ZoBlob constructor makes such headers.
    const bool stamped = h.checksum != 0 || h.stampStoreTime != 0 || h.stampSequence != 0 || h.stampConsole != 0;
    return !stamped || h.checksum == checksum(d);
}

void setClassID(std::span<std::uint8_t> d, std::uint16_t v) { Store(d, 2, 2, v); }
void setSubClassID(std::span<std::uint8_t> d, std::uint16_t v) { Store(d, 4, 2, v); }
void setStampSequence(std::span<std::uint8_t> d, std::uint16_t v) { Store(d, 6, 2, v); }
void setStampStoreTime(std::span<std::uint8_t> d, std::uint32_t v) { Store(d, 8, 4, v); }
void setVersion(std::span<std::uint8_t> d, std::uint16_t v) { Store(d, 12, 2, v); }
void setStampConsole(std::span<std::uint8_t> d, std::uint16_t v) { Store(d, 14, 2, v); }
void setIndex(std::span<std::uint8_t> d, std::uint32_t v) { Store(d, 16, 4, v); }
void setTotalLength(std::span<std::uint8_t> d, std::uint32_t v) { Store(d, 20, 4, v); }

} // namespace ShowBlob
