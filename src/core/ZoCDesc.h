#pragma once

#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/UTCDateTime.h"
#include "core/ZoFuncFilter.h"
#include "core/ZoString.h"
#include "platform/Text.h"

class ZoChannelBits;
class ZoDMXBits;
struct ZoLHeader;
struct ZoEventMsgHeader;

// Descriptors: the engine's tagged binary format.
//
// One descriptor, from its first byte:
//   flags byte   bit 7 long key, bit 6 typed data, bit 5 short form, bit 4 little-endian,
//                bits 0-3 a short key 1..15 (0: no key; ignored with a long key)
//   type byte    bits 0-6 the type code, bit 7 a 16-bit length field; in the short form
//                this byte is the one-byte value and the type reads as 17 (Byte)
//   key          16 bits, only with a long key
//   length       only for a variable-size type (table size 0): 16 bits with type bit 7,
//                else 32 bits
//   data         the type's table size, or the length field's value
//   pad          one zero byte when the bytes so far are odd
// Key, length and numeric data are little-endian when flags bit 4 is set, else big-endian.
// A level (a stream, or the data of a list) is a sequence of descriptors ended by two zero
// bytes, and may begin with the magic "ZLDS", which every walk from a first item skips.
//
// Type codes. Codes above 32 are invalid.
namespace DescType {
inline constexpr std::uint8_t kNull = 0;             // keyword: key only, no data
inline constexpr std::uint8_t kList = 1;             // nested descriptors and a terminator
inline constexpr std::uint8_t kSInt8 = 2;            // rejected by the sanity check
inline constexpr std::uint8_t kPackedTime = 3;       // UInt16 packed time (ZoLumData)
inline constexpr std::uint8_t kString = 4;           // text without terminator
inline constexpr std::uint8_t kSInt16 = 5;
inline constexpr std::uint8_t kSInt32 = 6;
inline constexpr std::uint8_t kFloat32 = 7;
inline constexpr std::uint8_t kFloat64 = 8;
inline constexpr std::uint8_t kCountedList = 9;      // UInt32 item count, items, terminator
inline constexpr std::uint8_t k2DecimalFixed = 10;   // 32-bit hundredths
inline constexpr std::uint8_t kSInt8Vector = 11;
inline constexpr std::uint8_t kData = 12;            // raw bytes
inline constexpr std::uint8_t kSInt16Vector = 13;
inline constexpr std::uint8_t kSInt32Vector = 14;
inline constexpr std::uint8_t kFloat32Vector = 15;
inline constexpr std::uint8_t kFloat64Vector = 16;
inline constexpr std::uint8_t kByte = 17;            // unsigned value in the first data byte
inline constexpr std::uint8_t kUInt16 = 18;
inline constexpr std::uint8_t kUInt32 = 19;
inline constexpr std::uint8_t kUInt8Vector = 20;
inline constexpr std::uint8_t kUInt16Vector = 21;
inline constexpr std::uint8_t kUInt32Vector = 22;
inline constexpr std::uint8_t kFuncFilter = 23;      // 16 bytes (ZoFuncFilter)
inline constexpr std::uint8_t kFuncFilter4 = 24;     // 4 bytes
inline constexpr std::uint8_t kCompressedData = 25;  // UInt32 LE uncompressed length + zlib stream
inline constexpr std::uint8_t kUTCDateTime = 26;     // UInt16 high s, UInt32 low s, UInt16 fraction
inline constexpr std::uint8_t kShortQuad = 27;       // 8 bytes
inline constexpr std::uint8_t kCueSpec = 28;         // list << 20 | cue * 100
inline constexpr std::uint8_t kConstant = 29;        // UInt16
inline constexpr std::uint8_t k3DecimalFixed = 30;   // 32-bit thousandths
inline constexpr std::uint8_t kUInt64 = 31;
inline constexpr std::uint8_t kSInt64 = 32;
inline constexpr std::uint8_t kLastType = 32;
} // namespace DescType

inline constexpr std::uint8_t kDescLongKey = 0x80;
inline constexpr std::uint8_t kDescTypedData = 0x40;
inline constexpr std::uint8_t kDescShortForm = 0x20;
inline constexpr std::uint8_t kDescLittleEndian = 0x10;
inline constexpr std::uint8_t kDescShortKeyMask = 0x0F;
inline constexpr std::uint8_t kDescLength16 = 0x80;  // in the type byte

// Fixed data size by type code (0: variable size), and element size by type code.
extern const std::uint8_t kZoCDescTypeSize[33];
extern const std::uint8_t kZoCDescVecElementSize[33];
// The header layout by the 7-bit type code, for the reader: -1 for a variable size (a length
// field follows the key), else the fixed data size (0 for the keyword). Codes above 32 are
// invalid and read as variable size.
extern const std::int8_t kDescLayout[128];

// Error bits of the sanity checks. Results up to 0xFFFF are warnings: a check goes on past
// them; anything above stops it at once.
inline constexpr std::uint32_t kDescErrEmptyStream = 0x1;    // stream: terminator only
inline constexpr std::uint32_t kDescErrKeyTooLarge = 0x2;
inline constexpr std::uint32_t kDescErrTrailingBytes = 0x4;  // stream: > 4 bytes after it
inline constexpr std::uint32_t kDescErrBadType = 0x10000;
inline constexpr std::uint32_t kDescErrHeaderTooLarge = 0x20000;
inline constexpr std::uint32_t kDescErrBadVectorSize = 0x40000;
inline constexpr std::uint32_t kDescErrNullDescriptor = 0x80000;
inline constexpr std::uint32_t kDescErrTooLong = 0x100000;
inline constexpr std::uint32_t kDescErrBeyondEnd = 0x200000;
inline constexpr std::uint32_t kDescErrNullStream = 0x10000000;

// What GetInfo reports of one descriptor.
struct ZoCDescInfo {
    std::uint16_t type = 0;        // 17 for the short form
    std::uint16_t key = 0;
    std::uint64_t descLength = 0;  // header, data and pad
    std::uint32_t dataLength = 0;
    std::uint32_t vectorSize = 0;  // dataLength / element size; 0 for element size 0
    const std::uint8_t* data = nullptr;
    const std::uint8_t* next = nullptr;
};

// A read-only view of one descriptor inside a byte buffer.
//
// The view holds the descriptor's address and the end of the bytes it may read. Every read,
// by every operation, is checked against that end: bytes at or past it read as zero, so a
// stream cut short looks terminated there, a descriptor whose data does not lie wholly
// inside the buffer has no data address, and no step leaves the buffer (it gives the null
// descriptor instead). The items of a list are views bounded by the list's own data.
// So operations are safe on unchecked bytes; a stream from outside is still checked with
// the stream SanityCheck before it is trusted, because unchecked bytes give nonsense values.
//
// The view owns nothing and is valid only while the buffer lives. Size arithmetic is 64-bit.
// It parses its header once, when it is made, so every accessor afterwards is a field read.
//
// Reading a stream from outside:
//     if (ZoCDesc::SanityCheck(data, length, 0xFFFF, false) != 0) -> reject the stream
//     for (ZoCDesc d = ZoCDesc::CreateZoCDesc(data, length); !d.IsTerminator(); d = d.NextDesc(0)) {
//         switch (d.GetKey()) { ... d.ToUInt32(), d.ToNSString(), d.ToData(), d.KeyItem(27) ... }
//     }
class ZoCDesc {
public:
    // The null view: no descriptor at all.
    ZoCDesc() = default;
    // A view of the descriptor at `descriptor`, reading no byte at or past `end`.
    inline ZoCDesc(const void* descriptor, const void* end);
    // A view of the first descriptor of a stream of `length` bytes, skipping a leading "ZLDS".
    static ZoCDesc CreateZoCDesc(const void* data, std::size_t length);
    // The null descriptor: two zero bytes that read as a terminator; returned wherever an
    // operation finds nothing.
    static ZoCDesc NullDescriptor() { return ZoCDesc(sNullBytes, sNullBytes + 2, Parsed{}); }

    const std::uint8_t* GetPtr() const { return p_; }
    const std::uint8_t* GetEnd() const { return end_; }
    bool IsNullView() const { return p_ == nullptr; }
    bool IsNullDescriptor() const { return p_ == sNullBytes; }
    // Two zero bytes (also the null view and the null descriptor).
    bool IsTerminator() const { return (flags_ | type_) == 0; }

    // Header access.
    std::uint8_t GetFlags() const { return flags_; }
    bool IsShortForm() const { return (flags_ & kDescShortForm) != 0; }
    // The long key (in the descriptor's byte order) with flags bit 7, else flags bits 0-3.
    std::uint16_t GetKey() const { return key_; }
    // 17 in the short form, else type byte bits 0-6.
    std::uint8_t GetType() const { return type_ & 0x7F; }
    // True when the descriptor is big-endian (flags bit 4 clear).
    bool IsOtherEndian() const { return (flags_ & kDescLittleEndian) == 0; }
    std::uint16_t Int16ToNative(std::uint16_t value) const {
        return IsOtherEndian() ? static_cast<std::uint16_t>(value << 8 | value >> 8) : value;
    }
    std::uint32_t GetHeaderSize() const { return HeaderSize(); }
    // The data length the descriptor declares.
    std::uint32_t GetDataLength() const { return dataLength_; }
    // The data address; null without data, and null when the declared data does not lie
    // wholly inside the buffer.
    const std::uint8_t* GetDataPtr() const { return DataFits() ? p_ + DataOffset() : nullptr; }
    // Header plus data (0 for the short form's data), rounded up to even.
    std::uint64_t GetDescLength() const { return descLength_; }
    // Type 25: the stored uncompressed length (0 without data); any other: the data length.
    std::uint32_t GetUncompressedLength() const;
    // Data length divided by the type's element size; 0 for element size 0.
    std::uint32_t VectorSize() const;
    bool IsList() const {
        // The short form reads as type 17; lists are codes 1 and 9.
        const std::uint8_t type = GetType();
        return type == DescType::kList || type == DescType::kCountedList;
    }
    bool IsIntegral() const;
    bool IsFloatingPoint() const;
    bool IsNumericVector() const;

    // Navigation.
    // Key 0: the next descriptor. Key k: the first descriptor with key k from this one on,
    // this one included, or the terminator of the level. A null view, a terminator, and a
    // step that would leave the buffer give the null descriptor.
    ZoCDesc NextDesc(std::uint16_t key = 0) const {
        if (key != 0) return FindKey(key);
        if (IsTerminator()) return NullDescriptor();
        const std::uint64_t length = GetDescLength();
        if (length > Available()) return NullDescriptor();
        return ZoCDesc(p_ + length, end_, Inside{});
    }
    // A list: its first item (the terminator for an empty list; the null descriptor when it
    // has no data). Any other descriptor: itself, with its key stored through keyOut.
    ZoCDesc FirstItem(std::uint16_t* keyOut = nullptr) const {
        if (!IsList()) {
            if (keyOut) *keyOut = GetKey();
            return *this;
        }
        const std::uint8_t* first = nullptr;
        const std::uint8_t* dataEnd = nullptr;
        if (!ItemRange(first, dataEnd)) return NullDescriptor();
        return ZoCDesc(first, dataEnd, Inside{});
    }
    // A list: item n counted from 1; the null descriptor for n 0, a list without data, or n
    // beyond the items. Any other descriptor: itself, with its key stored through keyOut.
    ZoCDesc NthItem(std::uint32_t n, std::uint16_t* keyOut = nullptr) const;
    // The first item of a list with the key; the null descriptor when none or not a list.
    ZoCDesc KeyItem(std::uint16_t key) const;
    // The 1-based position of that item; 0 when none or not a list.
    std::uint32_t KeyIndex(std::uint16_t key) const;
    // Type 9: the stored count. Type 1: the items up to the terminator. Otherwise 1.
    std::uint32_t ListItemCount() const;
    // The descriptors from this one (included) to the terminator of its level.
    std::uint32_t NextCount() const;
    // Fills the record and returns NextDesc(0).
    ZoCDesc GetInfo(ZoCDescInfo* info) const;
    // NextDesc bounded by `end` (inclusive: a descriptor starting at `end` is accepted), for
    // lengths that are not trusted. A step that leaves that bound, runs backwards or is
    // 0x8000000 bytes or longer logs "Ignoring data with invalid descriptor stream length."
    // (level 134) and gives the null descriptor.
    ZoCDesc SafeNextDesc(std::uint16_t key, const void* end) const;

    // Checking and dumping. Messages go to `out` (standard output by default), one line each,
    // flushed.
    //
    // The error bits of this descriptor and, for a list, of every item below it. `bytesLeft`
    // is the room the descriptor may use (never more than the buffer holds). The check is
    // linear: a list's items and its terminator must lie inside the list's own data (an
    // item or terminator outside it gives kDescErrBeyondEnd), and nested lists are walked
    // without recursion, so any depth checks in bounded stack.
    std::uint32_t SanityCheck(std::int64_t bytesLeft, std::uint32_t maxKey, bool dump,
                              std::uint32_t depth, std::ostream& out = std::cout) const;
    // The error bits of a whole stream of `length` bytes (0 when sound). Adds 0x1 for a
    // stream without descriptors and 0x4 for more than 4 bytes after the terminator; null
    // data gives 0x10000000.
    static std::uint32_t SanityCheck(const void* data, std::uint64_t length, std::uint32_t maxKey,
                                     bool dump, std::ostream& out = std::cout);
    // One line for a non-list descriptor: indent, label, value, "  Key: " and the key.
    void Dump(std::uint32_t depth, std::ostream& out = std::cout) const;
    // Three spaces per level.
    static void DumpIndent(std::uint32_t depth, std::ostream& out = std::cout);

    // Value conversions. None fails: a type that a conversion does not accept gives 0,
    // false or an empty value. Float-to-integer conversions truncate toward zero; a value
    // outside the target range (or NaN) gives the most negative value of that range. The
    // conversions to hundredths (To2DecFixed, ToHundredthsTime, ToPackedTime, ToCueSpec)
    // multiply a floating-point value by 100 before they truncate it.
    std::int32_t ToSInt32() const;
    std::int16_t ToSInt16() const;
    std::uint16_t ToUInt16() const;
    std::uint8_t ToByte() const;
    inline std::uint32_t ToUInt32() const;
    std::int64_t ToSInt64() const;
    std::uint64_t ToUInt64() const;
    float ToFloat() const;
    double ToDouble() const;
    bool ToBoolean() const;
    std::int32_t To2DecFixed() const;
    std::uint32_t ToHundredthsTime() const;
    std::uint16_t ToPackedTime() const;
    std::uint16_t ToPackedSpeed() const;
    std::uint32_t ToCueSpec() const;
    std::uint16_t ToConstant() const;

    // Type 26 only (big-endian data is byte-reversed as one 8-byte value); else all zero.
    UTCDateTime ToUTCDateTime() const;
    // Type 23 only; else all zero.
    ZoFuncFilter ToFuncFilter() const;
    // The first 4 data bytes whatever the type (zero where there are none).
    void ToByteQuad(std::uint8_t* out) const;
    // A numeric vector (types 13-16, 20-22): element `index` from 0, 0.0 past the end. Any
    // other descriptor: ToFloat() for index 0, else 0.0.
    float ToFloat(std::uint32_t index) const;

    // Texts: type 4 only (not the short form); anything else gives the empty text.
    ZoStr255 ToVString() const;                       // the first 255 bytes
    void ToVString(ZoString& into) const;             // within its capacity; case-insensitive
    void ToCString(char* buffer, std::uint16_t size) const;     // NUL-terminated, size >= 1
    void ToPString(std::uint8_t* buffer, std::uint16_t max) const;  // length byte, max <= 255
    // The text as UTF-8 when it is pure ASCII; the absent text otherwise.
    platform::Text ToCFString() const;
    // The text (first 255 bytes) decoded from Mac OS Roman into UTF-8.
    platform::Text ToNSString() const;

    // Data. A descriptor "without data" has neither the typed-data nor the short-form flag.
    // Copies min(data length, max) bytes; 0 without data.
    std::uint32_t GetData(void* buffer, std::uint32_t max) const;
    // Type 25: inflates into the buffer with room for min(uncompressed length, max) bytes
    // and returns the bytes produced, 0 on any zlib error (a buffer too small included).
    // Any other type: GetData.
    std::uint32_t GetUncompressedData(void* buffer, std::uint32_t max) const;
    // The uncompressed bytes in a new block: none without data or for an uncompressed length
    // of 0; type 25 only when inflating succeeds with exactly the stored length. A stored
    // length that no zlib stream of the data's size can produce is refused before anything is
    // inflated (ZoNSDataCategory::decompress).
    std::optional<std::vector<std::uint8_t>> GetUncompressedData() const;
    // The same for data from outside (a binary profile's XML, with
    // ZoNSDataCategory::kMaxProfileXMLLength): data longer than maxLength, or compressed data
    // that states more, is refused before anything is inflated. On failure *error (when given)
    // says why.
    std::optional<std::vector<std::uint8_t>> GetUncompressedData(std::size_t maxLength, std::string* error) const;
    // A copy of the data (inflated for type 25; empty without data or when inflating fails).
    std::vector<std::uint8_t> ToData() const;
    // The owned, resizable block that stands for the platform's relocatable handle: none
    // without data, for type 25 the inflated bytes (none when inflating fails), else a copy.
    std::optional<std::vector<std::uint8_t>> ToHandle() const;

    // Ranges and sets. A range list holds items with key 1 (a first number), each optionally
    // followed by an item with key 2 (a count).
    // Key 1: start = end = ToSInt32(); with a key-2 item next, end = start + count - 1
    // (clamped to 32 bits) and the descriptor after it is returned, else the next one. Any
    // other key: start and end untouched, the next descriptor returned.
    ZoCDesc ToSInt32Range(std::int32_t& start, std::int32_t& end) const;
    // Clears the set and sets the 1-based numbers of a range list (type 1 or 9); returns
    // how many were set. Numbers outside the set are reported through the set's DoError once
    // per range and end of a range, never one by one. 0 for a non-list.
    std::uint32_t ToChannelBits(ZoChannelBits& bits) const;
    std::uint32_t ToDMXBits(ZoDMXBits& bits) const;

    // The older big-endian form and console messages (ZoCDescOlderForms.cpp, headers in
    // MessageHeaders.h). In the older form the short key is flags bits 0-4 (1 to 31: bit 4
    // is no byte-order flag), the long key and the length field are always big-endian, and a
    // list's items start at its first data byte (neither a count nor a "ZLDS" magic is
    // skipped). The header size, type and flags tests above apply to it unchanged.
    std::uint32_t Zo6GetDataLength() const;
    // Header plus data (0 for the short form's data), rounded up to even.
    std::uint64_t Zo6GetDescLength() const;
    std::uint32_t Zo6VectorSize() const;
    // Fills the record in the older form's reading (the key is the long key, else flags
    // bits 0-4, 0 included) and returns the next descriptor: the null descriptor for a null
    // view, a terminator, or a step that leaves the buffer.
    ZoCDesc Zo6GetInfo(ZoCDescInfo* info) const;
    // The next descriptor in the older form, bounded by `end` (inclusive); a step that leaves
    // that bound or the buffer, or is 0x8000000 bytes or longer, logs "Ignoring data with
    // invalid descriptor stream length." (level 134) and gives the null descriptor.
    ZoCDesc Zo6SafeNextDesc(const void* end) const;
    // The error bits of one descriptor in the older form and of every item below it, with
    // the bits and messages of SanityCheck: every error message is written whether or not
    // `dump` is set, the value lines are never written, and a list without a data address
    // adds 0x10000000. Linear like SanityCheck: a list's items and terminator must lie inside
    // its own data.
    std::uint32_t Zo6SanityCheck(std::int64_t bytesLeft, std::uint32_t maxKey, bool dump, std::uint32_t depth,
                                 std::ostream& out = std::cout) const;
    // The error bits of a whole stream in the older form (the stream bits of SanityCheck).
    static std::uint32_t Zo6SanityCheck(const void* data, std::uint64_t length, std::uint32_t maxKey, bool dump,
                                        std::ostream& out = std::cout);

    // Rewrites, in place, the old type codes of an event message's descriptors into the
    // current ones. `size` is the bytes the buffer holds from the header on; the descriptors
    // are read within it and within the length the header gives. True when every counted
    // descriptor converted and passed the sanity check; otherwise the message is emptied
    // (no descriptors) and false returned. Short-form descriptors stay as they are.
    static bool ConvertFromZoDesc(ZoEventMsgHeader* message, std::size_t size);
    // The routing keyword of a network message of `size` bytes: 0 for a message without the
    // descriptor marker; 220 when the second descriptor has key 220 and no third follows, or
    // when the third has key 220 after a second with key 227 or 228; else the key of the
    // first descriptor (always with firstOnly).
    static std::uint16_t RoutingKeyword(const ZoLHeader* message, std::size_t size, bool firstOnly);

private:
    friend struct DescSanityChecker;
    // The header fields, as the older form's reading and the information record take them.
    struct Header {
        std::uint8_t flags = 0;
        std::uint8_t type = 0;
        bool shortForm = false;
        bool hasData = false;
        std::uint16_t key = 0;
        std::uint32_t headerSize = 0;
        std::uint32_t dataLength = 0;
        std::uint32_t dataOffset = 0;
        std::uint64_t descLength = 0;
    };
    // The parsed header as one record.
    Header Parse() const {
        return {flags_, GetType(), IsShortForm(), HasDataFlag(), key_, HeaderSize(), dataLength_, dataOffset_, descLength_};
    }
    // Fills the record from a header and returns the next descriptor (GetInfo).
    ZoCDesc InfoOf(const Header& h, ZoCDescInfo* info) const;
    struct Inside {};  // the address lies in [descriptor, end]
    struct Parsed {};  // for the null descriptor, whose default fields are a terminator's
    ZoCDesc(const std::uint8_t* descriptor, const std::uint8_t* end, Inside) : p_(descriptor), end_(end) { Load(); }
    ZoCDesc(const std::uint8_t* descriptor, const std::uint8_t* end, Parsed) : p_(descriptor), end_(end) {}
    static constexpr std::uint8_t sNullBytes[2] = {0, 0};

    // Parses the header once, when the view is made: straight from the buffer when it holds
    // the 8 bytes a header may take, else from a copy of what it holds with zeros after.
    inline void Load();
    // Parses the 8 header bytes at h.
    inline void Decode(const std::uint8_t* h);
    ZoCDesc FindKey(std::uint16_t key) const;

    // Bounded reads: bytes at or past end_ read as zero.
    std::uint64_t Available() const { return static_cast<std::uint64_t>(end_ - p_); }  // bytes from p_ to end_
    std::uint8_t Byte(std::uint64_t offset) const { return offset < Available() ? p_[offset] : 0; }
    std::uint16_t Read16(std::uint64_t offset) const;  // in the descriptor's byte order
    std::uint32_t Read32(std::uint64_t offset) const;
    std::uint64_t Read64(std::uint64_t offset) const;
    bool HasDataFlag() const { return (flags_ & (kDescShortForm | kDescTypedData)) != 0; }
    std::uint64_t DataOffset() const { return dataOffset_; }  // offset of the data from p_
    // The descriptor has data and it lies wholly inside the buffer.
    bool DataFits() const { return HasDataFlag() && DataOffset() + GetDataLength() <= Available(); }
    // The data when it lies inside the buffer: offset from p_ and length.
    bool DataInside(std::uint64_t& offset, std::uint32_t& length) const {
        if (!DataFits()) return false;
        offset = DataOffset();
        length = GetDataLength();
        return true;
    }
    // Data reads, zero where the data does not hold the value (or lies outside the buffer).
    std::uint8_t DataByte(std::uint32_t index) const {
        return DataFits() && index < GetDataLength() ? p_[DataOffset() + index] : 0;
    }
    inline std::uint16_t Data16(std::uint32_t index = 0) const;
    inline std::uint32_t Data32(std::uint32_t index = 0) const;
    inline std::uint64_t Data64() const;
    double FloatValue() const {  // types 7 and 8
        return GetType() == DescType::kFloat32 ? std::bit_cast<float>(Data32()) : std::bit_cast<double>(Data64());
    }
    // The items of a list: the first item (after the count of a counted list and a "ZLDS"
    // magic) and the end of the list's data.
    bool ItemRange(const std::uint8_t*& first, const std::uint8_t*& dataEnd) const {
        if (!IsList() || !DataFits()) return false;
        first = p_ + DataOffset();
        dataEnd = first + GetDataLength();
        if (GetType() == DescType::kCountedList) {
            if (GetDataLength() < 4) return false;
            first += 4;
        }
        if (dataEnd - first >= 4 && first[0] == 'Z' && first[1] == 'L' && first[2] == 'D' && first[3] == 'S') first += 4;
        return true;
    }
    template <typename Bits>
    std::uint32_t ToBits(Bits& bits) const;

    // The address and the bound of every read; both null for the null view.
    const std::uint8_t* p_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    // The parsed header (a terminator's for the null view, which reads as one). Scalars only,
    // so that a view kept in a walk's loop stays in registers.
    std::uint64_t descLength_ = 2;  // header, data and pad; each step adds it to the address
    std::uint32_t dataLength_ = 0;  // declared; 0 without the data flags, 1 in the short form
    std::uint16_t key_ = 0;
    std::uint8_t flags_ = 0;       // the flags byte
    std::uint8_t type_ = 0;        // the type byte; 17 in the short form
    std::uint8_t dataOffset_ = 2;  // the header size, but 1 in the short form
    // The short form's header is all of it.
    std::uint32_t HeaderSize() const { return IsShortForm() ? static_cast<std::uint32_t>(descLength_) : dataOffset_; }
};

namespace DescBytes {
// Unsigned values of 2, 4 and 8 bytes at `at`, stored little- or big-endian: one load, and a
// byte swap when the stored order is not the machine's.
template <typename T>
inline T Swap(T v) {
    T r = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) r = static_cast<T>(r << 8 | ((v >> (8 * i)) & 0xFF));
    return r;
}
template <typename T>
inline T Load(const std::uint8_t* at, bool little) {
    T v;
    std::memcpy(&v, at, sizeof(T));
    const bool nativeLittle = std::endian::native == std::endian::little;
    return little == nativeLittle ? v : Swap(v);
}
inline std::uint16_t Load16(const std::uint8_t* at, bool little) { return Load<std::uint16_t>(at, little); }
inline std::uint32_t Load32(const std::uint8_t* at, bool little) { return Load<std::uint32_t>(at, little); }
inline std::uint64_t Load64(const std::uint8_t* at, bool little) { return Load<std::uint64_t>(at, little); }

// Truncation toward zero; NaN and values outside 64 bits give the most negative value, as
// the hardware's conversion does.
inline std::int64_t TruncToSInt64(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}
inline std::uint32_t Low32(std::int64_t v) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)); }

// Copies n < 8 bytes with at most two overlapping loads and stores of each width.
inline void CopyShort(std::uint8_t* to, const std::uint8_t* from, std::uint64_t n) {
    if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + n - 2, from + n - 2, 2);
    } else if (n == 1) {
        to[0] = from[0];
    }
}
} // namespace DescBytes

inline ZoCDesc::ZoCDesc(const void* descriptor, const void* end)
    : p_(static_cast<const std::uint8_t*>(descriptor)), end_(static_cast<const std::uint8_t*>(end)) {
    if (!p_) {
        end_ = nullptr;
        return;
    }
    if (!end_ || end_ < p_) end_ = p_;
    Load();
}

inline void ZoCDesc::Decode(const std::uint8_t* h) {
    const std::uint8_t flags = h[0];
    std::uint8_t typeByte = h[1];
    const bool little = (flags & kDescLittleEndian) != 0;
    std::uint32_t headerSize = (flags & kDescLongKey) ? 4 : 2;
    std::uint32_t length = 1;  // the short form's one byte of data
    if (flags & kDescShortForm) {
        typeByte = DescType::kByte;
    } else {
        const std::int8_t layout = kDescLayout[typeByte & 0x7F];
        if (layout >= 0) {
            length = static_cast<std::uint32_t>(layout);
        } else if (typeByte & kDescLength16) {
            length = DescBytes::Load16(h + headerSize, little);
            headerSize += 2;
        } else {
            length = DescBytes::Load32(h + headerSize, little);
            headerSize += 4;
        }
        if (!(flags & kDescTypedData)) length = 0;
    }
    const std::uint64_t key = (flags & kDescLongKey) ? DescBytes::Load16(h + 2, little)
                                                     : static_cast<std::uint64_t>(flags & kDescShortKeyMask);
    flags_ = flags;
    type_ = typeByte;
    key_ = static_cast<std::uint16_t>(key);
    dataLength_ = length;
    if (flags & kDescShortForm) {
        dataOffset_ = 1;
        descLength_ = headerSize;
    } else {
        dataOffset_ = static_cast<std::uint8_t>(headerSize);
        descLength_ = (std::uint64_t{headerSize} + length + 1) & ~std::uint64_t{1};
    }
}

inline void ZoCDesc::Load() {
    const std::uint64_t available = Available();
    if (available >= 8) {
        Decode(p_);
        return;
    }
    std::uint8_t padded[8] = {};
    DescBytes::CopyShort(padded, p_, available);
    Decode(padded);
}

// The conversion walks use most, inline.
inline std::uint32_t ZoCDesc::ToUInt32() const {
    using namespace DescType;
    switch (GetType()) {
    case kByte: case kSInt8: return DataByte(0);
    case kSInt16: case kUInt16: return Data16();
    case kSInt32: case kUInt32: case k2DecimalFixed: case kCueSpec: case k3DecimalFixed: return Data32();
    case kFloat32: case kFloat64: return DescBytes::Low32(DescBytes::TruncToSInt64(FloatValue()));
    case kUInt64: case kSInt64: return static_cast<std::uint32_t>(Data64());
    case kUTCDateTime: return Data32(2);
    default: return 0;
    }
}

inline std::uint16_t ZoCDesc::Data16(std::uint32_t index) const {
    if (!DataFits() || std::uint64_t{index} + 2 > GetDataLength()) return 0;
    return DescBytes::Load16(p_ + DataOffset() + index, !IsOtherEndian());
}

inline std::uint32_t ZoCDesc::Data32(std::uint32_t index) const {
    if (!DataFits() || std::uint64_t{index} + 4 > GetDataLength()) return 0;
    return DescBytes::Load32(p_ + DataOffset() + index, !IsOtherEndian());
}

inline std::uint64_t ZoCDesc::Data64() const {
    if (!DataFits() || GetDataLength() < 8) return 0;
    return DescBytes::Load64(p_ + DataOffset(), !IsOtherEndian());
}
