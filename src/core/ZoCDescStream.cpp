/*
 * Serializes descriptor items into a ZoOBufferStream, building every header, length and count here
 * byte by byte in little-endian order. Every write goes through Put, which sets the failed flag
 * once the stream reports itself full or is missing. Open containers are tracked per depth in
 * openStart, openHeader and itemCount. OpenDesc writes a 32-bit length placeholder that CloseDesc
 * later patches, or in normal mode shrinks to 16 bits, so opens and closes must pair up innermost
 * first. Range lists hold one pending run in rangeStart and rangeEnd between OpenRangeList and
 * CloseRangeList.
 */
#include "core/ZoCDescStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <zlib.h>

#include "core/ZoChannelBits.h"
#include "core/ZoDMXBits.h"
#include "core/ZoOBufferStream.h"
#include "platform/Text.h"

using namespace DescType;

namespace {

// Types past kLastType report size 0, which WriteTypeHeader and CloseDesc treat like a
// variable-size type that carries a length field.
std::uint8_t TypeSize(std::uint8_t type) { return type <= kLastType ? kZoCDescTypeSize[type] : 0; }

// The whole part of a float as the low 32 bits of its 64-bit truncation (NaN and values
// beyond 64 bits give the most negative 64-bit value, as the hardware's conversion does).
std::uint32_t WholePart(float value) {
    const double v = value;
    // The negated test also catches NaN, since every comparison with NaN is false.
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min()));
    }
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
}

void StoreLE(std::uint8_t* at, std::uint64_t value, int bytes) {
    // Byte i takes bits 8i to 8i+7, so StoreLE(b, 0x1234, 2) gives 34 12.
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

ZoCDescStream::ZoCDescStream(std::uint32_t size, bool longMode_)
    : stream(new ZoOBufferStream(size, false)), longMode(longMode_), ownsStream(true) {}

ZoCDescStream::ZoCDescStream(ZoOBufferStream* stream_, bool longMode_) : stream(stream_), longMode(longMode_) {
    // A null stream marks the writer failed from the start, and Put refuses every later write.
    if (!stream) failed = true;
}

ZoCDescStream::~ZoCDescStream() {
    if (ownsStream) delete stream;
}

void ZoCDescStream::DescDone(std::uint32_t) {}

// ---------------------------------------------------------------------------------------------
// Appending

void ZoCDescStream::Put(const void* bytes, std::uint32_t length) {
    if (!stream) {
        failed = true;
        return;
    }
    stream->Write(bytes, length);
    // IsFull is checked after the write and failed is never cleared, so one refused write makes
    // Terminate and GetDesc report failure from then on.
    if (stream->IsFull()) failed = true;
}

void ZoCDescStream::Put16(std::uint16_t value) {
    std::uint8_t b[2];
    StoreLE(b, value, 2);
    Put(b, 2);
}

void ZoCDescStream::Put32(std::uint32_t value) {
    std::uint8_t b[4];
    StoreLE(b, value, 4);
    Put(b, 4);
}

// ---------------------------------------------------------------------------------------------
// Structure

std::uint16_t ZoCDescStream::WriteTypeHeader(std::uint16_t key, std::uint8_t type, std::uint32_t length) {
    // Key 0 keeps the short form even in long mode. Example: key 3 in normal mode goes into the
    // low bits of the flags byte, while key 20 sets kDescLongKey and is written as two bytes after
    // the type byte.
    const bool longKey = key > 15 || (longMode && key != 0);
    std::uint8_t flags = longKey ? (kDescLongKey | kDescLittleEndian)
                                 : static_cast<std::uint8_t>(kDescLittleEndian | key);
    std::uint8_t typeByte = 0;
    if (type != kNull) {
        flags |= kDescTypedData;
        // Example: a 10-byte string with key 3 in normal mode gets a 16-bit length and a 4-byte
        // header; at 70000 bytes, or in long mode, the length field is 32 bits.
        const bool length32 = length > 0xFFFF || (longMode && key != 0);
        typeByte = length32 ? type : static_cast<std::uint8_t>(type | kDescLength16);
    }
    PutByte(flags);
    PutByte(typeByte);
    // The item is counted here, so writers built on this header need no counting of their own.
    ++itemCount[depth];
    if (longKey) Put16(key);
    // Only variable-size types get a length field, because a fixed-size type's size follows from
    // the type.
    if (type != kNull && TypeSize(type) == 0) {
        if (typeByte & kDescLength16) Put16(static_cast<std::uint16_t>(length));
        else Put32(length);
    }
    // CloseDesc reads this word back from openHeader to learn the key width and the type.
    return static_cast<std::uint16_t>(flags | typeByte << 8);
}

bool ZoCDescStream::OpenDesc(std::uint16_t key, std::uint8_t type) {
    if (depth >= kMaxDepth) return false;
    // The new container counts as an item of its parent here. WriteTypeHeader's own increment
    // lands on the new level after the depth step, and the reset below undoes it.
    ++itemCount[depth];
    ++depth;
    openStart[depth] = stream ? stream->GetPosition() : 0;
    // The length 0xFFFFFFFF forces a 32-bit length field, which serves as the placeholder
    // CloseDesc patches.
    openHeader[depth] = WriteTypeHeader(key, type, 0xFFFFFFFF);
    itemCount[depth] = 0;
    // dataStart marks the first byte after this header, and the dropEmpty checks compare against
    // it; it is a single value, replaced by the next OpenDesc.
    dataStart = stream ? stream->GetPosition() : 0;
    return true;
}

void ZoCDescStream::CloseDesc(bool dropEmpty) {
    if (depth == 0) return;
    if (!stream) {
        --depth;
        return;
    }
    const std::uint8_t flags = static_cast<std::uint8_t>(openHeader[depth] & 0xFF);
    const std::uint8_t typeByte = static_cast<std::uint8_t>(openHeader[depth] >> 8);
    // The low seven bits of the saved type byte are the type itself.
    const std::uint8_t type = typeByte & 0x7F;
    const std::uint32_t start = openStart[depth];
    // A descriptor without a length field (fixed size, or a keyword) has nothing to patch.
    if (type == kNull || TypeSize(type) != 0 || (dropEmpty && stream->GetPosition() == dataStart)) {
        // Moving the position back to the header's start discards the header together with
        // anything written after it.
        stream->SetPosition(start);
        --depth;
        return;
    }
    // The length field follows the flags and type bytes and, with a long key, the two key bytes.
    const std::uint32_t lengthAt = start + 2 + ((flags & kDescLongKey) ? 2 : 0);
    std::uint64_t position = stream->GetPosition();
    if (position < static_cast<std::uint64_t>(lengthAt) + 4) {
        // The header itself was lost: the stream has failed.
        failed = true;
        --depth;
        return;
    }
    // Example: a short key at start S with 10 data bytes leaves the position at S + 16, so length
    // = S + 16 - (S + 2) - 4 = 10.
    std::uint64_t length = position - lengthAt - 4;
    // The pad byte keeps the content length even and is included in the patched length.
    if (length & 1) {
        PutByte(0);
        ++length;
    }
    if (length > 0xFFFF || longMode) {
        stream->WriteAtPosition(static_cast<std::uint32_t>(length), lengthAt);
    } else {
        // Deleting two bytes of the 4-byte placeholder leaves room for a 16-bit length. The flags
        // and type bytes are then rewritten with kDescLength16 so that the header matches the
        // shorter field; the casts choose which WriteAtPosition overload is used.
        stream->DeleteAtPosition(2, lengthAt);
        stream->WriteAtPosition(static_cast<std::uint16_t>(length), lengthAt);
        stream->WriteAtPosition(static_cast<std::uint8_t>(flags | kDescLittleEndian), start);
        stream->WriteAtPosition(static_cast<std::uint8_t>(type | kDescLength16), start + 1);
    }
    --depth;
    // DescDone receives the parent's depth, since depth has already been decremented.
    DescDone(depth);
}

bool ZoCDescStream::OpenList(std::uint16_t key) {
    const bool opened = OpenDesc(key, longMode ? kCountedList : kList);
    // The 4-byte count placeholder is part of the list's data, so in long mode the list never
    // looks empty to dropEmpty.
    if (opened && longMode) Put32(0);
    return opened;
}

void ZoCDescStream::CloseList(bool dropEmpty) {
    if (depth == 0) {
        Put16(0);
        return;
    }
    if (dropEmpty && stream && stream->GetPosition() == dataStart) {
        CloseDesc(true);
        return;
    }
    // The terminator is written with Put16, so it is not counted as an item.
    Put16(0);
    if (longMode && stream) {
        const std::uint8_t flags = static_cast<std::uint8_t>(openHeader[depth] & 0xFF);
        // The count sits right after the flags byte, the type byte, the optional two key bytes and
        // the 4-byte length field: offset 6, or 8 with a long key.
        const std::uint32_t countAt = openStart[depth] + 6 + ((flags & kDescLongKey) ? 2 : 0);
        stream->WriteAtPosition(itemCount[depth], countAt);
    }
    // With the terminator written the content is never empty here, so CloseDesc always patches the
    // length.
    CloseDesc(true);
    DescDone(depth);
}

bool ZoCDescStream::Terminate() {
    Put16(0);
    return !failed;
}

ZoCDesc ZoCDescStream::GetDesc() const {
    // A failed writer, a missing stream or a missing buffer gives the null descriptor before any
    // bytes are examined.
    if (failed || !stream || !stream->GetBuffer()) return ZoCDesc::NullDescriptor();
    const std::uint8_t* buffer = stream->GetBuffer();
    const std::uint32_t length = stream->GetPosition();
    // The check covers the written bytes from the buffer start up to the current position.
    if (ZoCDesc::SanityCheck(buffer, length, 0xFFFF, false) != 0) return ZoCDesc::NullDescriptor();
    return ZoCDesc::CreateZoCDesc(buffer, length);
}

// ---------------------------------------------------------------------------------------------
// Single values

void ZoCDescStream::WriteFixed(std::uint16_t key, std::uint8_t type, const std::uint8_t* littleEndian,
                               std::uint32_t size) {
    WriteTypeHeader(key, type, size);
    Put(littleEndian, size);
    DescDone(depth);
}

void ZoCDescStream::WriteByte(std::uint16_t key, std::uint8_t value) {
    if (longMode) {
        WriteUInt16(key, value);
        return;
    }
    if (key > 15) {
        // The short form puts the value in the second byte in place of a type byte, so no length
        // field follows; a long key still goes after it.
        PutByte(kDescLongKey | kDescShortForm | kDescLittleEndian);
        PutByte(value);
        Put16(key);
    } else {
        PutByte(static_cast<std::uint8_t>(kDescShortForm | kDescLittleEndian | key));
        PutByte(value);
    }
    // This path skips WriteTypeHeader, so it counts the item itself.
    ++itemCount[depth];
    DescDone(depth);
}

// The value is cast to 64 bits and its low `bytes` bytes are stored, so signed values keep their
// two's-complement form: WriteSInt16 of -2 stores FE FF.
#define ZO_WRITE_FIXED(name, type, ctype, bytes)                  \
    void ZoCDescStream::name(std::uint16_t key, ctype value) {    \
        std::uint8_t b[bytes];                                    \
        StoreLE(b, static_cast<std::uint64_t>(value), bytes);     \
        WriteFixed(key, type, b, bytes);                          \
    }

ZO_WRITE_FIXED(WriteUInt16, kUInt16, std::uint16_t, 2)
ZO_WRITE_FIXED(WriteUInt32, kUInt32, std::uint32_t, 4)
ZO_WRITE_FIXED(WriteUInt64, kUInt64, std::uint64_t, 8)
ZO_WRITE_FIXED(WriteSInt16, kSInt16, std::int16_t, 2)
ZO_WRITE_FIXED(WriteSInt32, kSInt32, std::int32_t, 4)
ZO_WRITE_FIXED(WriteSInt64, kSInt64, std::int64_t, 8)
ZO_WRITE_FIXED(Write2DecFixed, k2DecimalFixed, std::uint32_t, 4)
ZO_WRITE_FIXED(Write3DecFixed, k3DecimalFixed, std::uint32_t, 4)
ZO_WRITE_FIXED(WriteConstant, kConstant, std::uint16_t, 2)
ZO_WRITE_FIXED(WritePackedTime, kPackedTime, std::uint16_t, 2)

#undef ZO_WRITE_FIXED

void ZoCDescStream::WriteFloat32(std::uint16_t key, float value, bool skipZero) {
    // The test also matches -0.0, so negative zero is skipped too.
    if (skipZero && value == 0.0f) return;
    std::uint32_t bits = 0;
    // memcpy copies the float's bit pattern into an integer without breaking aliasing rules.
    std::memcpy(&bits, &value, 4);
    std::uint8_t b[4];
    StoreLE(b, bits, 4);
    WriteFixed(key, kFloat32, b, 4);
}

void ZoCDescStream::WriteFloat64(std::uint16_t key, double value, bool skipZero) {
    if (skipZero && value == 0.0) return;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    std::uint8_t b[8];
    StoreLE(b, bits, 8);
    WriteFixed(key, kFloat64, b, 8);
}

void ZoCDescStream::WriteUTCDateTime(std::uint16_t key, const UTCDateTime& value) {
    std::uint8_t b[8];
    StoreLE(b, value.highSeconds, 2);
    StoreLE(b + 2, value.lowSeconds, 4);
    StoreLE(b + 6, value.fraction, 2);
    WriteFixed(key, kUTCDateTime, b, 8);
}

void ZoCDescStream::WriteFuncFilter(std::uint16_t key, const ZoFuncFilter& value) {
    WriteFixed(key, kFuncFilter, value.bytes, 16);
}

void ZoCDescStream::WriteCueSpec(std::uint16_t key, std::uint32_t value) {
    std::uint8_t b[4];
    StoreLE(b, value, 4);
    // Key 149 gets a two-decimal fixed descriptor with the same four bytes.
    WriteFixed(key, key == 149 ? k2DecimalFixed : kCueSpec, b, 4);
}

void ZoCDescStream::WriteCueNumber(std::uint16_t key, std::uint16_t list, float cue) {
    // Adding 0.1 before truncation lifts a product just below a whole hundredth, such as
    // 109.99999, to 110. Example: list 2 and cue 5.5 give (2 << 20) | 550 = 2097702.
    const float hundredths = cue * 100.0f + 0.1f;
    const std::uint32_t value = static_cast<std::uint32_t>(list) << 20 | WholePart(hundredths);
    std::uint8_t b[4];
    StoreLE(b, value, 4);
    WriteFixed(key, kCueSpec, b, 4);
}

void ZoCDescStream::WriteCueNumber(std::uint16_t key, float cue) {
    const float hundredths = cue * 100.0f + 0.1f;
    WriteCueSpec(key, WholePart(hundredths));
}

void ZoCDescStream::WriteKeyword(std::uint16_t key) {
    // Key 0 has no key bits to carry, so nothing is written.
    if (key == 0) return;
    WriteTypeHeader(key, kNull, 0);
    DescDone(depth);
}

void ZoCDescStream::WriteBoolean(std::uint16_t key, bool value, bool skipFalse) {
    if (skipFalse && !value) return;
    WriteByte(key, value ? 1 : 0);
}

void ZoCDescStream::WriteUInt(std::uint16_t key, std::uint64_t value, bool skipZero) {
    if (skipZero && value == 0) return;
    // Example: 200 becomes a Byte, 300 a UInt16 and 70000 a UInt32.
    if (value < 0x100) WriteByte(key, static_cast<std::uint8_t>(value));
    else if (value < 0x10000) WriteUInt16(key, static_cast<std::uint16_t>(value));
    else if (value <= 0xFFFFFFFFull) WriteUInt32(key, static_cast<std::uint32_t>(value));
    else WriteUInt64(key, value);
}

void ZoCDescStream::WriteSInt(std::uint16_t key, std::int64_t value, bool skipZero) {
    if (skipZero && value == 0) return;
    // Only 0..127 use the Byte form, so 128 and -1 both become SInt16.
    if (value >= 0 && value <= 127) WriteByte(key, static_cast<std::uint8_t>(value));
    else if (value >= -32768 && value <= 32767) WriteSInt16(key, static_cast<std::int16_t>(value));
    else if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
        WriteSInt32(key, static_cast<std::int32_t>(value));
    else WriteSInt64(key, value);
}

// Example: 3.0 goes to WriteSInt as a Byte, 0.5 is exact in single precision and becomes Float32,
// and 0.1 is not exact, so it becomes Float64.
void ZoCDescStream::WriteFloat(std::uint16_t key, double value, bool skipZero) {
    if (skipZero && value == 0.0) return;
    // Range test first: converting a double outside 32 bits to an integer is undefined.
    if (value >= -2147483648.0 && value <= 2147483647.0 && value == std::trunc(value)) {
        WriteSInt(key, static_cast<std::int32_t>(value), skipZero);
    } else if (static_cast<double>(static_cast<float>(value)) == value) {
        WriteFloat32(key, static_cast<float>(value), skipZero);
    } else {
        WriteFloat64(key, value, skipZero);
    }
}

// ---------------------------------------------------------------------------------------------
// Data and texts

void ZoCDescStream::WriteDesc(std::uint16_t key, std::uint8_t type, const void* data, std::uint32_t length) {
    if (length != 0 && !data) {
        failed = true;  // no bytes where a length was promised: nothing is written
        return;
    }
    WriteTypeHeader(key, type, length);
    if (length != 0) Put(data, length);
    // An odd length gets a zero pad byte that the header's length does not include.
    if (length & 1) PutByte(0);
    DescDone(depth);
}

void ZoCDescStream::WriteDesc(const ZoCDesc& desc) {
    if (desc.IsTerminator()) return;
    const std::uint64_t length = desc.GetDescLength();
    const std::uint64_t available = static_cast<std::uint64_t>(desc.GetEnd() - desc.GetPtr());
    // The stated length must fit both in the bytes left in the descriptor's buffer and in 32 bits.
    if (length > available || length > 0xFFFFFFFFull) {
        failed = true;
        return;
    }
    // The bytes are copied as they are, so the source's key, header form and endianness are kept.
    Put(desc.GetPtr(), static_cast<std::uint32_t>(length));
    DescDone(depth);
}

void ZoCDescStream::WriteCompressedData(std::uint16_t key, const void* data, std::uint32_t length) {
    if (length == 0) return;
    if (!data) {
        failed = true;
        return;
    }
    // Four extra bytes hold the uncompressed length in front of the zlib output.
    auto* block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length) + 4));
    if (!block) {
        // Without memory for the block, the data is written uncompressed.
        WriteDesc(key, kData, data, length);
        return;
    }
    // The output limit equals the input length, so output that would be longer makes compress
    // fail, and the data goes out as plain data instead.
    uLongf compressedSize = length;
    const int status = compress(block + 4, &compressedSize, static_cast<const Bytef*>(data), length);
    if (status != Z_OK) {
        std::free(block);
        WriteDesc(key, kData, data, length);
        return;
    }
    // The original length goes into the first four bytes, little-endian.
    StoreLE(block, length, 4);
    WriteDesc(key, kCompressedData, block, static_cast<std::uint32_t>(compressedSize) + 4);
    std::free(block);
    DescDone(depth);
}

void ZoCDescStream::WriteCFData(std::uint16_t key, std::span<const std::uint8_t> data) {
    // A size past 32 bits cannot go into a length field, so the writer fails instead of writing.
    if (data.size() > 0xFFFFFFFFu) {
        failed = true;
        return;
    }
    WriteCompressedData(key, data.data(), static_cast<std::uint32_t>(data.size()));
}

void ZoCDescStream::WriteCString(std::uint16_t key, const char* text, bool skipEmpty) {
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length == 0) {
        if (skipEmpty) return;
        // A keyword marks the empty text. Under key 0 WriteKeyword would write nothing, so an
        // empty string descriptor is written instead.
        if (key != 0) WriteKeyword(key);
        else WriteDesc(0, kString, nullptr, 0);
        return;
    }
    if (length > 0xFFFFFFFFu) {
        failed = true;
        return;
    }
    WriteDesc(key, kString, text, static_cast<std::uint32_t>(length));
}

void ZoCDescStream::WritePString(std::uint16_t key, const std::uint8_t* text, bool skipEmpty) {
    // The first byte is the length, so at most 255 characters follow it.
    const std::uint8_t length = text ? text[0] : 0;
    if (length == 0) {
        if (skipEmpty) return;
        if (key != 0) WriteKeyword(key);
        else WriteDesc(0, kString, nullptr, 0);
        return;
    }
    WriteDesc(key, kString, text + 1, length);
}

void ZoCDescStream::WriteCFString(std::uint16_t key, const platform::Text& text, bool skipEmpty) {
    if (text.isNull()) {
        if (!skipEmpty) WriteCString(key, nullptr, false);
        return;
    }
    for (const char ch : text.view()) {
        // Such a text is dropped without setting failed.
        if (static_cast<unsigned char>(ch) >= 0x80) return;
    }
    WriteCString(key, text.c_str(), skipEmpty);
}

// ---------------------------------------------------------------------------------------------
// Range lists

bool ZoCDescStream::OpenRangeList(std::uint16_t key) {
    // Clearing the pending run keeps a run left from an earlier list out of this one.
    rangePending = false;
    return OpenList(key);
}

// Writes the pending run: its lowest number under key 1 and, for more than one number, the
// count under key 2. Runs inside the list use the signed writer, the last one the unsigned.
void ZoCDescStream::WriteRun(bool last) {
    // Example: the values 5, 4, 3 leave rangeStart 5 and rangeEnd 3, which are written as key 1 =
    // 3 and key 2 = 3.
    const std::int64_t low = std::min(rangeStart, rangeEnd);
    const std::int64_t high = std::max(rangeStart, rangeEnd);
    if (last) {
        WriteUInt(1, static_cast<std::uint64_t>(low));
        if (high != low) WriteUInt(2, static_cast<std::uint64_t>(high - low + 1));
    } else {
        WriteSInt(1, low);
        if (high != low) WriteSInt(2, high - low + 1);
    }
}

void ZoCDescStream::AddRangeValue(std::int32_t value) {
    if (!rangePending) {
        rangeStart = rangeEnd = value;
        rangePending = true;
    } else if (value == rangeEnd + 1 && rangeEnd >= rangeStart) {
        rangeEnd = value;
    } else if (value == rangeEnd - 1 && rangeEnd <= rangeStart) {
        rangeEnd = value;
    } else {
        // A repeated value matches neither branch, so it ends the run and starts a new one with
        // the same number.
        WriteRun(false);
        rangeStart = rangeEnd = value;
    }
}

void ZoCDescStream::CloseRangeList(bool dropEmpty) {
    // The last run reaches the stream only here, so values added since the last break are written
    // on close.
    if (rangePending) WriteRun(true);
    rangePending = false;
    CloseList(dropEmpty);
}

template <typename Bits>
bool ZoCDescStream::WriteBits(std::uint16_t key, const Bits& bits, bool dropEmpty) {
    if (!OpenRangeList(key)) return false;
    // The loop ends when FirstBit or NextBit returns a negative number, and bit + 1 turns each bit
    // index into a 1-based number.
    for (int bit = bits.FirstBit(); bit >= 0; bit = bits.NextBit(bit)) AddRangeValue(bit + 1);
    CloseRangeList(dropEmpty);
    return true;
}

bool ZoCDescStream::WriteChannelBits(std::uint16_t key, const ZoChannelBits& bits, bool dropEmpty) {
    return WriteBits(key, bits, dropEmpty);
}

bool ZoCDescStream::WriteDMXBits(std::uint16_t key, const ZoDMXBits& bits, bool dropEmpty) {
    return WriteBits(key, bits, dropEmpty);
}
