// The value conversions of ZoCDesc: numbers of every width, booleans, fixed-point and time
// values, cue numbers, texts, raw and compressed data, and range lists.

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <zlib.h>

#include "core/ZoCDesc.h"
#include "core/ZoChannelBits.h"
#include "core/ZoDMXBits.h"
#include "core/ZoLumData.h"
#include "core/ZoNSDataCategory.h"
#include "core/ZoString.h"
#include "platform/MacRoman.h"
#include "platform/Text.h"

using namespace DescType;

namespace {

// The value TruncToSInt32 returns for NaN and out-of-range input, equal to INT32_MIN
// (-2147483648).
constexpr std::int32_t kSInt32Indefinite = std::numeric_limits<std::int32_t>::min();

// Float-to-integer conversions truncate toward zero; NaN and values outside the target
// range give its most negative value, as the hardware's conversion does.
std::int32_t TruncToSInt32(double v) {
    // Written as a negated in-range test so that NaN, which fails every comparison, lands in the
    // indefinite case. The bounds are exclusive, so 2147483647.9 truncates to 2147483647,
    // 2147483648.0 gives the indefinite value, and -2147483648.5 still truncates to -2147483648.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return kSInt32Indefinite;
    return static_cast<std::int32_t>(v);
}

using DescBytes::Low32;
using DescBytes::TruncToSInt64;

// ORed into each non-default result of ToPackedSpeed, so the top two bits of the result are always
// set and any value bits there are lost.
constexpr std::uint16_t kSpeedFlag = 0xC000;

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbers

std::int32_t ZoCDesc::ToSInt32() const {
    // Each stored type is widened from its own width and signedness. Unsigned 32-bit, fixed-point
    // and cue values are reinterpreted as signed, so a stored 0xFFFFFFFF reads as -1. Types not
    // listed, such as texts, give 0.
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt8: return static_cast<std::int8_t>(DataByte(0));
    case kSInt16: return static_cast<std::int16_t>(Data16());
    case kUInt16: return Data16();
    case kSInt32: case kUInt32: case k2DecimalFixed: case kCueSpec: case k3DecimalFixed:
        return static_cast<std::int32_t>(Data32());
    case kFloat32: case kFloat64: return TruncToSInt32(FloatValue());
    // 64-bit values keep only their low 32 bits, so 0x100000005 reads as 5.
    case kUInt64: case kSInt64: return static_cast<std::int32_t>(static_cast<std::uint32_t>(Data64()));
    default: return 0;
    }
}

// Unlike ToSInt32, the fixed-point and cue types are not listed here and give 0. Wider integers
// keep their low 16 bits, so a stored 70000 reads as 4464.
std::int16_t ZoCDesc::ToSInt16() const {
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt8: return static_cast<std::int8_t>(DataByte(0));
    case kSInt16: case kUInt16: return static_cast<std::int16_t>(Data16());
    case kSInt32: case kUInt32: return static_cast<std::int16_t>(Data32());
    // Floats are truncated to 32 bits first and then keep their low 16 bits, so 40000.7 becomes
    // 40000 and then -25536.
    case kFloat32: case kFloat64: return static_cast<std::int16_t>(TruncToSInt32(FloatValue()));
    case kUInt64: case kSInt64: return static_cast<std::int16_t>(Data64());
    default: return 0;
    }
}

// kSInt8 is not listed, so a signed byte gives 0 here. Negative 16-bit values come back as their
// raw bits, so -1 reads as 65535.
std::uint16_t ZoCDesc::ToUInt16() const {
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt16: case kUInt16: return Data16();
    case kSInt32: case kUInt32: return static_cast<std::uint16_t>(Data32());
    // A negative float wraps: -1.5 truncates to -1 and reads as 65535. NaN gives the indefinite
    // value, whose low 16 bits are 0.
    case kFloat32: case kFloat64: return static_cast<std::uint16_t>(TruncToSInt32(FloatValue()));
    case kUInt64: case kSInt64: return static_cast<std::uint16_t>(Data64());
    default: return 0;
    }
}

// Every integer width keeps only its low byte, so 300 reads as 44. kSInt8 is not listed and gives
// 0.
std::uint8_t ZoCDesc::ToByte() const {
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt16: case kUInt16: return static_cast<std::uint8_t>(Data16());
    case kSInt32: case kUInt32: return static_cast<std::uint8_t>(Data32());
    case kFloat32: case kFloat64: return static_cast<std::uint8_t>(TruncToSInt32(FloatValue()));
    case kUInt64: case kSInt64: return static_cast<std::uint8_t>(Data64());
    default: return 0;
    }
}

// Signed, fixed-point and cue types are sign-extended, while kUInt32 is zero-extended. So
// 0xFFFFFFFF reads as -1 from kSInt32 but as 4294967295 from kUInt32.
std::int64_t ZoCDesc::ToSInt64() const {
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt8: return static_cast<std::int8_t>(DataByte(0));
    case kSInt16: return static_cast<std::int16_t>(Data16());
    case kUInt16: return Data16();
    case kSInt32: case k2DecimalFixed: case kCueSpec: case k3DecimalFixed:
        return static_cast<std::int32_t>(Data32());
    case kUInt32: return Data32();
    case kFloat32: case kFloat64: return TruncToSInt32(FloatValue());
    case kUInt64: case kSInt64: return static_cast<std::int64_t>(Data64());
    default: return 0;
    }
}

// No case here sign-extends, unlike ToSInt64, so signed narrow values come back as their raw bits.
std::uint64_t ZoCDesc::ToUInt64() const {
    switch (GetType()) {
    case kByte: case kSInt8: return DataByte(0);
    case kSInt16: case kUInt16: return Data16();
    case kSInt32: case kUInt32: case k2DecimalFixed: case kCueSpec: case k3DecimalFixed: return Data32();
    case kFloat32: case kFloat64: return Low32(TruncToSInt64(FloatValue()));
    case kUInt64: case kSInt64: return Data64();
    // Reads the 32 bits at data offset 2, the bytes that ToUTCDateTime takes as lowSeconds when no
    // reversal applies.
    case kUTCDateTime: return Data32(2);
    default: return 0;
    }
}

// Fixed-point types are scaled back to their decimal value, so a stored 1234 reads as 12.34 from
// k2DecimalFixed and 1.234 from k3DecimalFixed. kCueSpec is not listed here and gives 0.0.
double ZoCDesc::ToDouble() const {
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt8: return static_cast<std::int8_t>(DataByte(0));
    case kSInt16: return static_cast<std::int16_t>(Data16());
    case kUInt16: return Data16();
    case kSInt32: return static_cast<std::int32_t>(Data32());
    case kUInt32: return Data32();
    case k2DecimalFixed: return Data32() / 100.0;
    case k3DecimalFixed: return Data32() / 1000.0;
    case kFloat32: case kFloat64: return FloatValue();
    case kUInt64: return static_cast<double>(Data64());
    case kSInt64: return static_cast<double>(static_cast<std::int64_t>(Data64()));
    // A date-time gives its whole 64-bit data as one number, not split into the fields that
    // ToUTCDateTime reads.
    case kUTCDateTime: return static_cast<double>(Data64());
    default: return 0.0;
    }
}

float ZoCDesc::ToFloat() const { return static_cast<float>(ToDouble()); }

// Each value is true when nonzero. Types not listed, including the fixed-point and cue types, give
// false.
bool ZoCDesc::ToBoolean() const {
    switch (GetType()) {
    case kByte: case kSInt8: return DataByte(0) != 0;
    case kSInt16: case kUInt16: return Data16() != 0;
    case kSInt32: case kUInt32: return Data32() != 0;
    case kFloat32: case kFloat64: return FloatValue() != 0.0;  // NaN counts as true
    case kUInt64: case kSInt64: return Data64() != 0;
    default: return false;
    }
}

// Integers are taken as already counting hundredths, so an integer 5 stays 5, while a float 5.0 is
// scaled to 500. k3DecimalFixed is not listed and gives 0.
std::int32_t ZoCDesc::To2DecFixed() const {
    switch (GetType()) {
    case kByte: case kSInt8: return DataByte(0);
    case kSInt16: return static_cast<std::int16_t>(Data16());
    case kUInt16: return Data16();
    case kSInt32: case kUInt32: case k2DecimalFixed: return static_cast<std::int32_t>(Data32());
    // 1.239 times 100 is 123.9, which truncates to 123. Products beyond the 32-bit range give the
    // indefinite value.
    case kFloat32: case kFloat64: return TruncToSInt32(FloatValue() * 100.0);
    case kUInt64: case kSInt64: return static_cast<std::int32_t>(static_cast<std::uint32_t>(Data64()));
    default: return 0;
    }
}

// Integers and k3DecimalFixed are taken unchanged, and floats are scaled by 100, so 2.5 gives 250.
// k2DecimalFixed is not listed and gives 0.
std::uint32_t ZoCDesc::ToHundredthsTime() const {
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt16: case kUInt16: return Data16();
    case kSInt32: case kUInt32: case k3DecimalFixed: return Data32();
    case kFloat32: case kFloat64: return Low32(TruncToSInt64(FloatValue() * 100.0));
    case kUInt64: case kSInt64: return static_cast<std::uint32_t>(Data64());
    // The packed form is expanded by ZoLumData::UnpackTime, the counterpart of the PackTime call
    // in ToPackedTime.
    case kPackedTime: return ZoLumData::UnpackTime(Data16());
    default: return 0;
    }
}

// Every numeric case goes through ToHundredthsTime and is then packed, so a float 2.5 packs the
// value 250. A packed time is returned as stored.
std::uint16_t ZoCDesc::ToPackedTime() const {
    switch (GetType()) {
    case kByte: case kSInt16: case kUInt16: case kSInt32: case kUInt32: case k3DecimalFixed:
    case kFloat32: case kFloat64: case kUInt64: case kSInt64:
        return ZoLumData::PackTime(ToHundredthsTime());
    case kPackedTime: return Data16();
    default: return 0;
    }
}

// Values are taken without scaling: a float 2.9 truncates to 2 before the flag is added. Wider
// integers keep only their low 16 bits.
std::uint16_t ZoCDesc::ToPackedSpeed() const {
    switch (GetType()) {
    case kByte: return DataByte(0) | kSpeedFlag;
    case kSInt16: case kUInt16: case kPackedTime: return Data16() | kSpeedFlag;
    case kSInt32: case kUInt32: case k3DecimalFixed: return static_cast<std::uint16_t>(Data32()) | kSpeedFlag;
    case kFloat32: case kFloat64:
        return static_cast<std::uint16_t>(TruncToSInt32(FloatValue())) | kSpeedFlag;
    case kUInt64: case kSInt64: return static_cast<std::uint16_t>(Data64()) | kSpeedFlag;
    default: return 0;
    }
}

// Floats are scaled by 100, so 12.345 becomes 1234. Integers and k2DecimalFixed are taken as
// stored, and k3DecimalFixed gives 0.
std::uint32_t ZoCDesc::ToCueSpec() const {
    switch (GetType()) {
    case kByte: return DataByte(0);
    case kSInt16: case kUInt16: return Data16();
    case kSInt32: case kUInt32: case k2DecimalFixed: case kCueSpec: return Data32();
    case kFloat32: case kFloat64: return Low32(TruncToSInt64(FloatValue() * 100.0));
    case kUInt64: case kSInt64: return static_cast<std::uint32_t>(Data64());
    default: return 0;
    }
}

// Short-form descriptors and other types give 0.
std::uint16_t ZoCDesc::ToConstant() const {
    if (IsShortForm() || GetType() != kConstant) return 0;
    // Big-endian constants are swapped only when type-byte bit 7 is set; otherwise the two
    // bytes are taken as they lie (little-endian).
    if (IsOtherEndian() && (Byte(1) & kDescLength16)) return Data16();
    // With the swap skipped, the first data byte is the low byte, so bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(DataByte(0) | DataByte(1) << 8);
}

// ---------------------------------------------------------------------------------------------
// Structured values

UTCDateTime ZoCDesc::ToUTCDateTime() const {
    UTCDateTime result;
    // Short form or a type mismatch returns the default-constructed value.
    if (IsShortForm() || GetType() != kUTCDateTime) return result;
    // The eight bytes are copied out so that the reversal can run on them without touching the
    // descriptor.
    std::uint8_t b[8];
    for (std::uint32_t i = 0; i < 8; ++i) b[i] = DataByte(i);
    // Big-endian data is reversed as one 8-byte value, then read in the stored field order.
    if (IsOtherEndian()) std::reverse(b, b + 8);
    // After any reversal the fields are read little-endian in order: bytes 0-1 give highSeconds,
    // 2-5 lowSeconds and 6-7 fraction.
    result.highSeconds = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    result.lowSeconds = static_cast<std::uint32_t>(b[2]) | static_cast<std::uint32_t>(b[3]) << 8 |
                        static_cast<std::uint32_t>(b[4]) << 16 | static_cast<std::uint32_t>(b[5]) << 24;
    result.fraction = static_cast<std::uint16_t>(b[6] | b[7] << 8);
    return result;
}

// Copies the 16 data bytes one by one through DataByte. Short form or another type gives the
// default value.
ZoFuncFilter ZoCDesc::ToFuncFilter() const {
    ZoFuncFilter result;
    if (IsShortForm() || GetType() != kFuncFilter) return result;
    for (std::uint32_t i = 0; i < 16; ++i) result.bytes[i] = DataByte(i);
    return result;
}

void ZoCDesc::ToByteQuad(std::uint8_t* out) const {
    // A null buffer writes nothing.
    if (!out) return;
    // The four bytes from the data address whatever the data length, as far as the buffer
    // holds them.
    const bool hasData = p_ && HasDataFlag();
    const std::uint64_t offset = hasData ? DataOffset() : 0;
    // Without a data pointer or data flag, all four bytes are set to zero rather than left as they
    // were.
    for (std::uint64_t i = 0; i < 4; ++i) out[i] = hasData ? Byte(offset + i) : 0;
}

// For a non-vector descriptor only index 0 has a value, the scalar ToFloat. An index past
// VectorSize gives 0.0 instead of reading beyond the elements.
float ZoCDesc::ToFloat(std::uint32_t index) const {
    if (!IsNumericVector()) return index == 0 ? ToFloat() : 0.0f;
    if (index >= VectorSize()) return 0.0f;
    switch (GetType()) {
    // Offsets step by element width, so index 3 of a 16-bit vector reads at data offset 6.
    case kSInt16Vector: return static_cast<std::int16_t>(Data16(index * 2));
    case kSInt32Vector: return static_cast<float>(static_cast<std::int32_t>(Data32(index * 4)));
    case kFloat32Vector: {
        const std::uint32_t bits = Data32(index * 4);
        float f = 0;
        // memcpy reinterprets the 32 bits as a float without an aliasing cast.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    case kFloat64Vector: {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        if (!DataInside(offset, length)) return 0.0f;
        // Read64 is given an absolute offset, so the data start comes from DataInside first; a
        // failed check gives 0.0. The double is then narrowed to float.
        const std::uint64_t bits = Read64(offset + static_cast<std::uint64_t>(index) * 8);
        double d = 0;
        std::memcpy(&d, &bits, 8);
        return static_cast<float>(d);
    }
    case kUInt8Vector: return DataByte(index);
    case kUInt16Vector: return Data16(index * 2);
    case kUInt32Vector: return static_cast<float>(Data32(index * 4));
    default: return 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Texts

ZoStr255 ZoCDesc::ToVString() const {
    ZoStr255 result;
    // Builds into a fresh string through the overload below.
    ToVString(result);
    return result;
}

void ZoCDesc::ToVString(ZoString& into) const {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    // Short form, a non-text type or data outside the buffer all give an empty text.
    if (IsShortForm() || GetType() != kString || !DataInside(offset, length)) length = 0;
    // Texts over 255 bytes are cut to their first 255. The compare function is set to ignore case,
    // so the result matches other strings case-insensitively.
    into.Assign(length ? p_ + offset : nullptr, static_cast<std::uint8_t>(std::min<std::uint32_t>(length, 255)));
    into.SetCompare(&ZoString::CompareIgnoringCase);
}

// size counts the terminator, so size 1 always gives an empty C string and size 6 holds at most 5
// text bytes. A zero size writes nothing.
void ZoCDesc::ToCString(char* buffer, std::uint16_t size) const {
    if (!buffer || size == 0) return;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (IsShortForm() || GetType() != kString || !DataInside(offset, length)) length = 0;
    const std::uint32_t n = std::min<std::uint32_t>(length, size - 1u);
    if (n) std::memcpy(buffer, p_ + offset, n);
    buffer[n] = '\0';
}

void ZoCDesc::ToPString(std::uint8_t* buffer, std::uint16_t max) const {
    if (!buffer) return;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (IsShortForm() || GetType() != kString || !DataInside(offset, length)) length = 0;
    // The count is capped by max, by the 255 a length byte can hold, and by the data length. With
    // max 10 and 20 bytes of text, buffer[0] becomes 10 and ten bytes follow it. max counts text
    // bytes only, so the buffer needs max + 1 bytes.
    const std::uint32_t n = std::min<std::uint32_t>({length, max, 255u});
    buffer[0] = static_cast<std::uint8_t>(n);
    if (n) std::memcpy(buffer + 1, p_ + offset, n);
}

namespace {

// The characters of a length-byte string up to its first NUL, as a C string would hold them.
std::string_view CText(const ZoStr255& s) {
    // Skips the length byte at PStr()[0].
    const std::string_view all(reinterpret_cast<const char*>(s.PStr() + 1), s.Length());
    // find gives npos when there is no NUL, and substr then keeps the whole text.
    return all.substr(0, all.find('\0'));
}

} // namespace

// Returns an empty Text as soon as any byte is 0x80 or above, so only 7-bit text passes, cut at
// its first NUL.
platform::Text ZoCDesc::ToCFString() const {
    const ZoStr255 s = ToVString();
    const std::string_view text = CText(s);
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) >= 0x80) return platform::Text();
    }
    return platform::Text(text);
}

platform::Text ZoCDesc::ToNSString() const {
    const ZoStr255 s = ToVString();
    // Unlike ToCFString, high bytes are kept here and converted from Mac Roman to UTF-8.
    return platform::Text(platform::macRomanToUtf8(CText(s)));
}

// ---------------------------------------------------------------------------------------------
// Data

std::uint32_t ZoCDesc::GetData(void* buffer, std::uint32_t max) const {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    // No buffer, or no data in bounds, gives 0. Otherwise the copy is cut at max and the number of
    // bytes copied is returned.
    if (!buffer || !DataInside(offset, length)) return 0;
    const std::uint32_t n = std::min(length, max);
    if (n) std::memcpy(buffer, p_ + offset, n);
    return n;
}

std::uint32_t ZoCDesc::GetUncompressedData(void* buffer, std::uint32_t max) const {
    // Descriptors that are not compressed fall back to a plain copy.
    if (IsShortForm() || GetType() != kCompressedData) return GetData(buffer, max);
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    // The first four data bytes are skipped as a header, so a compressed item shorter than four
    // bytes gives 0.
    if (!buffer || !DataInside(offset, length) || length < 4) return 0;
    // zlib writes no more than the room it is given, so a hostile stored length or stream
    // cannot overrun the caller's buffer.
    uLongf produced = std::min(GetUncompressedLength(), max);
    // The output room is the smaller of the stated length and max. Any zlib error, including too
    // little room, gives 0 rather than a partial count.
    const int status = uncompress(static_cast<Bytef*>(buffer), &produced, p_ + offset + 4, length - 4);
    return status == Z_OK ? static_cast<std::uint32_t>(produced) : 0;
}

std::optional<std::vector<std::uint8_t>> ZoCDesc::GetUncompressedData() const {
    // Passes a 32-bit maximum as the size cap and asks for no error text, so a failure shows only
    // as nullopt.
    return GetUncompressedData(UINT32_MAX, nullptr);
}

std::optional<std::vector<std::uint8_t>> ZoCDesc::GetUncompressedData(std::size_t maxLength, std::string* error) const {
    // Stores the reason when the caller asked for one, then yields nullopt.
    const auto failure = [error](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (!DataInside(offset, length)) return failure("the descriptor holds no data");
    // Plain data is copied whole. An empty or over-long item is refused with a reason rather than
    // cut.
    if (IsShortForm() || GetType() != kCompressedData) {
        if (length == 0) return failure("the descriptor holds no data");
        if (length > maxLength)
            return failure("the data is " + std::to_string(length) + " bytes long, more than the " +
                           std::to_string(maxLength) + " bytes accepted here");
        return std::vector<std::uint8_t>(p_ + offset, p_ + offset + length);
    }
    const std::uint32_t stored = GetUncompressedLength();
    // A stated length of zero is refused before any decompression is tried.
    if (stored == 0) return failure("the compressed data states no bytes");
    // The stored length is only a claim: decompression refuses one that the data cannot hold.
    std::optional<std::vector<std::uint8_t>> bytes =
        ZoNSDataCategory::decompress(std::span<const std::uint8_t>(p_ + offset, length), maxLength, error);
    // decompress fills error itself when it fails.
    if (!bytes) return std::nullopt;
    // A result whose size differs from the stated length is refused, so 100 decompressed bytes
    // against a stated 120 fail.
    if (bytes->size() != stored)
        return failure("the compressed data holds " + std::to_string(bytes->size()) + " bytes, not the " +
                       std::to_string(stored) + " it states");
    return bytes;
}

std::vector<std::uint8_t> ZoCDesc::ToData() const {
    std::optional<std::vector<std::uint8_t>> bytes = GetUncompressedData();
    // Any failure yields an empty vector, so callers cannot tell a failure from empty data.
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>();
}

std::optional<std::vector<std::uint8_t>> ZoCDesc::ToHandle() const {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (!DataInside(offset, length)) return std::nullopt;
    if (!IsShortForm() && GetType() == kCompressedData) return GetUncompressedData();
    // Unlike GetUncompressedData, plain data of length zero gives an empty vector here rather than
    // nullopt.
    return std::vector<std::uint8_t>(p_ + offset, p_ + offset + length);
}

// ---------------------------------------------------------------------------------------------
// Ranges and sets

ZoCDesc ZoCDesc::ToSInt32Range(std::int32_t& start, std::int32_t& end) const {
    // A range must start with a key-1 item. Any other item is skipped and start and end are left
    // untouched.
    if (GetKey() != 1) return NextDesc(0);
    start = end = ToSInt32();
    const ZoCDesc next = NextDesc(0);
    // Without a following key-2 count, the range is the single number, and the descriptor after it
    // is returned.
    if (next.IsTerminator() || next.GetKey() != 2) return next;
    // The count is added in 64 bits: start 10 with count 5 gives end 14, and a count of 0 gives 9,
    // below start.
    const std::int64_t last = static_cast<std::int64_t>(start) + next.ToSInt32() - 1;
    // Clamped so that huge counts give INT32_MAX instead of wrapping.
    end = static_cast<std::int32_t>(std::clamp<std::int64_t>(last, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
    return next.NextDesc(0);
}

// Shared by ToChannelBits and ToDMXBits. Bits must supply ClearAll, Set over an inclusive 0-based
// span, kBitCount and a static DoError.
template <typename Bits>
std::uint32_t ZoCDesc::ToBits(Bits& bits) const {
    // The set is cleared first, so a non-list gives an empty set and a count of 0.
    bits.ClearAll();
    if (!IsList()) return 0;
    constexpr std::int64_t kLast = Bits::kBitCount;  // highest 1-based number of the set
    std::uint64_t count = 0;
    ZoCDesc item = FirstItem();
    while (!item.IsTerminator()) {
        // Items other than a key-1 start are passed over one by one.
        if (item.GetKey() != 1) {
            item = item.NextDesc(0);
            continue;
        }
        const std::int64_t first = item.ToSInt32();
        std::int64_t last = first;
        ZoCDesc next = item.NextDesc(0);
        if (!next.IsTerminator() && next.GetKey() == 2) {
            last = first + next.ToSInt32() - 1;
            next = next.NextDesc(0);
        }
        item = next;
        // An empty or inverted range, such as one with a count of 0, sets nothing and reports
        // nothing.
        if (last < first) continue;
        // Set the part inside the set at once; report each part outside it once, through
        // the set, instead of number by number (a hostile count could name billions).
        if (first < 1) Bits::DoError(first - 1);
        // DoError gets the 0-based index of the first number past the end. With kBitCount 512 and
        // the range 500..600, it is told 512 once, while 500..512 are set.
        if (last > kLast) Bits::DoError(std::max(first, kLast + 1) - 1);
        const std::int64_t low = std::max<std::int64_t>(first, 1);
        const std::int64_t high = std::min<std::int64_t>(last, kLast);
        if (low > high) continue;
        // Numbers are 1-based, so the range 1..3 sets bits 0..2.
        bits.Set(static_cast<int>(low - 1), static_cast<int>(high - 1), true);
        count += static_cast<std::uint64_t>(high - low + 1);
    }
    // The count covers only bits actually set. Ranges that overlap are counted again each time
    // they appear.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

// Each wrapper instantiates ToBits for its own set type.
std::uint32_t ZoCDesc::ToChannelBits(ZoChannelBits& bits) const { return ToBits(bits); }

std::uint32_t ZoCDesc::ToDMXBits(ZoDMXBits& bits) const { return ToBits(bits); }
