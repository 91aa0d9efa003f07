#include "core/ZoCDesc.h"

#include <cstring>
#include <iomanip>
#include <vector>

#include "core/ZoLog.h"

using namespace ZoCDescType;

const std::uint8_t kZoCDescTypeSize[33] = {
    0, 0, 2, 2, 0, 2, 4, 4, 8, 0,  // 0-9
    4, 0, 0, 0, 0, 0, 0, 2, 2, 4,  // 10-19
    0, 0, 0, 16, 4, 0, 8, 8, 4, 2, // 20-29
    4, 8, 8,                       // 30-32
};

const std::uint8_t kZoCDescVecElementSize[33] = {
    0, 0, 1, 2, 0, 2, 4, 4, 8, 0,   // 0-9
    4, 1, 0, 2, 4, 4, 8, 1, 2, 4,   // 10-19
    1, 2, 4, 16, 4, 0, 8, 8, 4, 2,  // 20-29
    4, 8, 8,                        // 30-32
};

namespace {

const std::uint8_t kNullBytes[2] = {0, 0};
const char kMagic[4] = {'Z', 'L', 'D', 'S'};

// Table lookups that treat every invalid code (above 32) as variable-size without elements.
std::uint8_t TypeSize(std::uint8_t type) { return type <= kLastType ? kZoCDescTypeSize[type] : 0; }
std::uint8_t ElementSize(std::uint8_t type) { return type <= kLastType ? kZoCDescVecElementSize[type] : 0; }

bool HasMagic(const std::uint8_t* at, const std::uint8_t* end) {
    return at && end - at >= 4 && std::memcmp(at, kMagic, 4) == 0;
}

void LogBadLength() { ZoLog::LogFmt(134, "Ignoring data with invalid descriptor stream length."); }

// Dump labels by type code.
const char* const kLabels[33] = {
    "Null", "", "SInt8: ", "PackedTime: ", "String: ", "SInt16: ", "SInt32: ", "Float32: ",
    "Float64: ", "", "2DecimalFixed: ", "SInt8Vector", "Data.  Length: ", "SInt8 Vector",
    "SInt32 Vector", "Float32 Vector", "Float64 Vector", "Byte: ", "UInt16: ", "UInt32: ",
    "Byte Vector", "UInt16 Vector", "UInt32 Vector", "FunctionFilter", "FunctionFilter",
    "Data.  Length: ", "UTCDateTime", "ShortQuad", "CueSpec: ", "Constant: ", "3DecimalFixed: ",
    "UInt64: ", "SInt64: ",
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and bounded reads

ZoCDesc::ZoCDesc(const void* descriptor, const void* end)
    : p_(static_cast<const std::uint8_t*>(descriptor)), end_(static_cast<const std::uint8_t*>(end)) {
    if (p_ && (!end_ || end_ < p_)) end_ = p_;
    if (!p_) end_ = nullptr;
}

ZoCDesc ZoCDesc::CreateZoCDesc(const void* data, std::size_t length) {
    if (!data) return ZoCDesc();
    const auto* p = static_cast<const std::uint8_t*>(data);
    const auto* end = p + length;
    if (HasMagic(p, end)) p += 4;
    return ZoCDesc(p, end);
}

ZoCDesc ZoCDesc::NullDescriptor() { return ZoCDesc(kNullBytes, kNullBytes + 2); }

bool ZoCDesc::IsNullDescriptor() const { return p_ == kNullBytes; }

std::uint64_t ZoCDesc::Available() const { return p_ ? static_cast<std::uint64_t>(end_ - p_) : 0; }

std::uint8_t ZoCDesc::Byte(std::uint64_t offset) const { return offset < Available() ? p_[offset] : 0; }

namespace {

// `n` bytes at `at` as an unsigned value, big- or little-endian.
template <int n>
std::uint64_t Load(const std::uint8_t* at, bool bigEndian) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | at[bigEndian ? i : n - 1 - i];
    return v;
}

} // namespace

// Reads inside the buffer load directly; a read that reaches past its end sees zeros there.
#define ZO_BOUNDED_READ(name, type, n)                                       \
    type ZoCDesc::name(std::uint64_t offset) const {                       \
        const std::uint64_t available = Available();                       \
        if (offset <= available && available - offset >= n) {              \
            return static_cast<type>(Load<n>(p_ + offset, IsOtherEndian())); \
        }                                                                  \
        std::uint8_t bytes[n];                                             \
        for (int i = 0; i < n; ++i) bytes[i] = Byte(offset + i);           \
        return static_cast<type>(Load<n>(bytes, IsOtherEndian()));         \
    }

ZO_BOUNDED_READ(Read16, std::uint16_t, 2)
ZO_BOUNDED_READ(Read32, std::uint32_t, 4)
ZO_BOUNDED_READ(Read64, std::uint64_t, 8)

#undef ZO_BOUNDED_READ

bool ZoCDesc::IsTerminator() const { return Byte(0) == 0 && Byte(1) == 0; }

// ---------------------------------------------------------------------------------------------
// Header access

ZoCDesc::Header ZoCDesc::Parse() const {
    // The header is at most 8 bytes: copy what the buffer holds of them, zeros after.
    std::uint8_t h[8] = {};
    const std::uint64_t available = Available();
    if (available) std::memcpy(h, p_, available < 8 ? static_cast<std::size_t>(available) : 8);
    Header r;
    r.flags = h[0];
    const bool bigEndian = (r.flags & kZoCDescLittleEndian) == 0;
    auto read16 = [&](int at) -> std::uint32_t {
        return bigEndian ? (h[at] << 8 | h[at + 1]) : (h[at + 1] << 8 | h[at]);
    };
    const std::uint32_t keyBytes = (r.flags & kZoCDescLongKey) ? 2 : 0;
    r.key = static_cast<std::uint16_t>(keyBytes ? read16(2) : (r.flags & kZoCDescShortKeyMask));
    r.hasData = (r.flags & (kZoCDescShortForm | kZoCDescTypedData)) != 0;
    if (r.flags & kZoCDescShortForm) {
        r.shortForm = true;
        r.type = kByte;
        r.headerSize = 2 + keyBytes;
        r.dataLength = 1;
        r.dataOffset = 1;
        r.descLength = r.headerSize;
        return r;
    }
    const std::uint8_t typeByte = h[1];
    r.type = typeByte & 0x7F;
    const std::uint8_t fixed = TypeSize(r.type);
    std::uint32_t length = 0;
    if (r.type == kNull) {
        r.headerSize = 2 + keyBytes;
    } else if (fixed != 0) {
        r.headerSize = 2 + keyBytes;
        length = fixed;
    } else if (typeByte & kZoCDescLength16) {
        r.headerSize = 4 + keyBytes;
        length = read16(2 + keyBytes);
    } else {
        r.headerSize = 6 + keyBytes;
        const int at = 2 + keyBytes;
        length = bigEndian ? (static_cast<std::uint32_t>(read16(at)) << 16 | read16(at + 2))
                           : (static_cast<std::uint32_t>(read16(at + 2)) << 16 | read16(at));
    }
    r.dataLength = r.hasData ? length : 0;
    r.dataOffset = r.headerSize;
    r.descLength = (static_cast<std::uint64_t>(r.headerSize) + r.dataLength + 1) & ~std::uint64_t{1};
    return r;
}

std::uint16_t ZoCDesc::GetKey() const { return Parse().key; }

std::uint8_t ZoCDesc::GetType() const {
    if (IsShortForm()) return kByte;
    return Byte(1) & 0x7F;
}

std::uint16_t ZoCDesc::Int16ToNative(std::uint16_t value) const {
    return IsOtherEndian() ? static_cast<std::uint16_t>(value << 8 | value >> 8) : value;
}

std::uint32_t ZoCDesc::GetHeaderSize() const { return Parse().headerSize; }

bool ZoCDesc::HasDataFlag() const { return (Byte(0) & (kZoCDescShortForm | kZoCDescTypedData)) != 0; }

std::uint32_t ZoCDesc::GetDataLength() const { return Parse().dataLength; }

std::uint64_t ZoCDesc::DataOffset() const { return Parse().dataOffset; }

bool ZoCDesc::DataInside(std::uint64_t& offset, std::uint32_t& length) const {
    if (!p_) return false;
    const Header h = Parse();
    if (!h.hasData) return false;
    offset = h.dataOffset;
    length = h.dataLength;
    return offset + length <= Available();
}

const std::uint8_t* ZoCDesc::GetDataPtr() const {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    return DataInside(offset, length) ? p_ + offset : nullptr;
}

std::uint64_t ZoCDesc::GetDescLength() const { return Parse().descLength; }

std::uint32_t ZoCDesc::GetUncompressedLength() const {
    if (GetType() != kCompressedData || IsShortForm()) return GetDataLength();
    // The compressed layout always stores its length little-endian.
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (!DataInside(offset, length) || length < 4) return 0;
    return static_cast<std::uint32_t>(p_[offset]) | static_cast<std::uint32_t>(p_[offset + 1]) << 8 |
           static_cast<std::uint32_t>(p_[offset + 2]) << 16 | static_cast<std::uint32_t>(p_[offset + 3]) << 24;
}

std::uint32_t ZoCDesc::VectorSize() const {
    const std::uint8_t element = ElementSize(GetType());
    return element ? GetDataLength() / element : 0;
}

bool ZoCDesc::IsList() const {
    if (!p_ || IsShortForm()) return false;
    const std::uint8_t type = GetType();
    return type == kList || type == kCountedList;
}

bool ZoCDesc::IsIntegral() const {
    if (IsShortForm()) return true;
    switch (GetType()) {
    case kSInt8: case kSInt16: case kSInt32: case kSInt16Vector: case kSInt32Vector:
    case kByte: case kUInt16: case kUInt32: case kUInt64: case kSInt64:
        return true;
    default:
        return false;
    }
}

bool ZoCDesc::IsFloatingPoint() const {
    if (IsShortForm()) return false;
    const std::uint8_t type = GetType();
    return type == kFloat32 || type == kFloat64 || type == kFloat32Vector || type == kFloat64Vector;
}

bool ZoCDesc::IsNumericVector() const {
    if (IsShortForm()) return false;
    switch (GetType()) {
    case kSInt16Vector: case kSInt32Vector: case kFloat32Vector: case kFloat64Vector:
    case kUInt8Vector: case kUInt16Vector: case kUInt32Vector:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation

ZoCDesc ZoCDesc::NextDesc(std::uint16_t key) const {
    if (!p_ || IsTerminator()) return NullDescriptor();
    ZoCDesc d = *this;
    for (;;) {
        const Header h = d.Parse();
        if (key != 0 && h.key == key) return d;
        const std::uint64_t length = h.descLength;
        if (length > d.Available()) return NullDescriptor();
        ZoCDesc next(d.p_ + length, d.end_);
        if (key == 0 || next.IsTerminator()) return next;
        d = next;
    }
}

bool ZoCDesc::ItemRange(const std::uint8_t*& first, const std::uint8_t*& dataEnd) const {
    if (!IsList()) return false;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    if (!DataInside(offset, length)) return false;
    first = p_ + offset;
    dataEnd = first + length;
    if (GetType() == kCountedList) {
        if (length < 4) return false;
        first += 4;
    }
    if (HasMagic(first, dataEnd)) first += 4;
    return true;
}

ZoCDesc ZoCDesc::FirstItem(std::uint16_t* keyOut) const {
    if (!IsList()) {
        if (keyOut) *keyOut = GetKey();
        return *this;
    }
    const std::uint8_t* first = nullptr;
    const std::uint8_t* dataEnd = nullptr;
    if (!ItemRange(first, dataEnd)) return NullDescriptor();
    return ZoCDesc(first, dataEnd);
}

ZoCDesc ZoCDesc::NthItem(std::uint32_t n, std::uint16_t* keyOut) const {
    if (!IsList()) {
        if (keyOut) *keyOut = GetKey();
        return *this;
    }
    if (n == 0) return NullDescriptor();
    ZoCDesc item = FirstItem();
    for (std::uint32_t i = 1; !item.IsTerminator(); ++i) {
        if (i == n) return item;
        item = item.NextDesc(0);
    }
    return NullDescriptor();
}

ZoCDesc ZoCDesc::KeyItem(std::uint16_t key) const {
    if (!IsList()) return NullDescriptor();
    for (ZoCDesc item = FirstItem(); !item.IsTerminator(); item = item.NextDesc(0)) {
        if (item.GetKey() == key) return item;
    }
    return NullDescriptor();
}

std::uint32_t ZoCDesc::KeyIndex(std::uint16_t key) const {
    if (!IsList()) return 0;
    std::uint32_t index = 1;
    for (ZoCDesc item = FirstItem(); !item.IsTerminator(); item = item.NextDesc(0), ++index) {
        if (item.GetKey() == key) return index;
    }
    return 0;
}

std::uint32_t ZoCDesc::ListItemCount() const {
    if (!IsList()) return 1;
    if (GetType() == kCountedList) {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        if (!DataInside(offset, length) || length < 4) return 0;
        return Read32(offset);
    }
    return FirstItem().NextCount();
}

std::uint32_t ZoCDesc::NextCount() const {
    std::uint32_t count = 0;
    for (ZoCDesc d = *this; !d.IsTerminator(); d = d.NextDesc(0)) ++count;
    return count;
}

ZoCDesc ZoCDesc::GetInfo(ZoCDescInfo* info) const { return InfoOf(Parse(), info); }

ZoCDesc ZoCDesc::InfoOf(const Header& h, ZoCDescInfo* info) const {
    const bool steps = p_ && !IsTerminator() && h.descLength <= Available();
    const ZoCDesc next = steps ? ZoCDesc(p_ + h.descLength, end_) : NullDescriptor();
    if (info) {
        info->type = h.type;
        info->key = h.key;
        info->descLength = h.descLength;
        info->dataLength = h.dataLength;
        const std::uint8_t element = ElementSize(h.type);
        info->vectorSize = element ? h.dataLength / element : 0;
        info->data = h.hasData && std::uint64_t{h.dataOffset} + h.dataLength <= Available() ? p_ + h.dataOffset : nullptr;
        info->next = next.p_;
    }
    return next;
}

ZoCDesc ZoCDesc::SafeNextDesc(std::uint16_t key, const void* endPointer) const {
    if (!p_ || IsNullDescriptor()) return NullDescriptor();
    const auto* end = static_cast<const std::uint8_t*>(endPointer);
    if (!end || p_ > end) {
        LogBadLength();
        return NullDescriptor();
    }
    if (IsTerminator()) return NullDescriptor();
    // Compare offsets, never pointers formed past the buffer.
    ZoCDesc d = *this;
    for (;;) {
        if (key != 0 && d.GetKey() == key) return d;
        const std::uint64_t length = d.GetDescLength();
        const std::uint64_t room = static_cast<std::uint64_t>(end - d.p_);
        if (length >= 0x8000000 || length > room || length > d.Available()) {
            LogBadLength();
            return NullDescriptor();
        }
        ZoCDesc next(d.p_ + length, d.end_);
        if (key == 0 || next.IsTerminator()) return next;
        d = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Sanity check

// The sanity check, one parse of each header. Lists are walked with an explicit stack, so
// nesting depth costs heap (bounded by the bytes held, each level taking at least six of
// them), never call stack; the stack is kept across the descriptors of a stream.
struct ZoCDescChecker {
    // One open list: where its next item starts and where its data ends.
    struct OpenList {
        const std::uint8_t* next;
        const std::uint8_t* dataEnd;
    };

    std::uint32_t maxKey;
    bool dump;
    std::ostream& out;
    std::vector<OpenList> open;

    void Indent(std::uint32_t depth) { ZoCDesc::DumpIndent(depth, out); }

    void BeyondEnd(std::uint32_t& result) {
        out << "+++++ Fatal Error. ZoCDesc Beyond End" << std::endl;
        result |= kZoCDescErrBeyondEnd;
    }

    // The checks of one descriptor on its own (not its items).
    std::uint32_t One(const ZoCDesc& d, const ZoCDesc::Header& h, std::int64_t bytesLeft, std::uint32_t depth) {
        if (static_cast<std::int64_t>(h.headerSize) > bytesLeft) {
            if (dump) {
                out << "+++++ Fatal Error. Desc Header Size to big for the Data. Header Size: " << h.headerSize
                    << "  Data Size Left: " << bytesLeft << std::endl;
            }
            return kZoCDescErrHeaderTooLarge;
        }
        std::uint32_t result = 0;
        if (h.type > kLastType) {
            result = kZoCDescErrBadType;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - Bad ZoCDesc Type Type: " << static_cast<unsigned>(h.type) << std::endl;
            }
        }
        if (h.key > maxKey) {
            result |= kZoCDescErrKeyTooLarge;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - ZoCDesc Keyword larger than the specified Max  keyword: " << h.key
                    << "  Max Keyword: " << maxKey << std::endl;
            }
        }
        if (static_cast<std::int64_t>(h.descLength) > bytesLeft) {
            result |= kZoCDescErrTooLong;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - Desc Size to large for the Data.  Size: " << h.descLength
                    << "  Data Size Left: " << bytesLeft << std::endl;
            }
        }
        // The test divides by the element count, not by the element size.
        const std::uint8_t element = ElementSize(h.type);
        const std::uint32_t n = element ? h.dataLength / element : 0;
        if (n != 0 && (h.dataLength < n || h.dataLength % n != 0)) {
            result |= kZoCDescErrBadVectorSize;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - Bad ZoCDesc Vector Size: " << n << std::endl;
            }
        }
        if (h.type == kSInt8) {
            result |= kZoCDescErrBadType;
            Indent(depth);
            out << "++++ Fatal Error - Bad ZoCDesc Vector Size: " << n << std::endl;
            return result;
        }
        if (result > 0xFFFF) return result;
        if (dump) d.Dump(depth, out);
        return result;
    }

    // Opens a list that passed its own checks (so its data lies inside its room).
    bool Enter(const ZoCDesc& list, const ZoCDesc::Header& h, std::uint32_t depth, std::uint32_t& result) {
        if (dump) {
            Indent(depth);
            if (h.key) out << "List Key Value: " << h.key << std::endl;
            else out << "List" << std::endl;
        }
        // Items start after the count of a counted list and a "ZLDS" magic; a list without
        // data, or whose data cannot even hold its count, has no room for its terminator.
        if (!h.hasData || (h.type == kCountedList && h.dataLength < 4)) {
            BeyondEnd(result);
            return false;
        }
        const std::uint8_t* first = list.GetPtr() + h.dataOffset;
        const std::uint8_t* dataEnd = first + h.dataLength;
        if (h.type == kCountedList) first += 4;
        if (HasMagic(first, dataEnd)) first += 4;
        open.push_back({first, dataEnd});
        return true;
    }

    static bool IsList(const ZoCDesc::Header& h) {
        return !h.shortForm && (h.type == kList || h.type == kCountedList);
    }

    // Checks a descriptor and everything below it, OR-ing the error bits into `result`.
    void Tree(const ZoCDesc& root, std::int64_t bytesLeft, std::uint32_t depth, std::uint32_t& result) {
        if (root.IsNullView()) {
            out << "+++++ Fatal Error. Empty ZoCDesc" << std::endl;
            result |= kZoCDescErrNullDescriptor;
            return;
        }
        if (root.IsTerminator()) return;
        const ZoCDesc::Header rootHeader = root.Parse();
        result |= One(root, rootHeader, bytesLeft, depth);
        if (result > 0xFFFF || !IsList(rootHeader)) return;
        open.clear();
        if (!Enter(root, rootHeader, depth, result)) return;
        while (!open.empty()) {
            OpenList& top = open.back();
            const std::uint32_t itemDepth = depth + static_cast<std::uint32_t>(open.size());
            const std::int64_t room = top.dataEnd - top.next;
            // Every item, and the two-byte terminator, must lie inside the list's own data.
            if (room < 2) {
                BeyondEnd(result);
                return;
            }
            const ZoCDesc item(top.next, top.dataEnd);
            if (top.next[0] == 0 && top.next[1] == 0) {
                open.pop_back();
                if (dump) {
                    Indent(itemDepth - 1);
                    out << "End List" << std::endl;
                }
                continue;
            }
            const ZoCDesc::Header h = item.Parse();
            result |= One(item, h, room, itemDepth);
            if (result > 0xFFFF) return;
            // The item fits its room (else One would have stopped), so this stays inside.
            top.next += h.descLength;
            if (IsList(h) && !Enter(item, h, itemDepth, result)) return;
        }
    }

    void Exception(std::uint32_t& result) {
        try {
            out << "++++ Fatal Error - ZoCDesc exception caught" << std::endl;
        } catch (...) {
        }
        result |= kZoCDescErrNullStream;
    }
};

std::uint32_t ZoCDesc::SanityCheck(std::int64_t bytesLeft, std::uint32_t maxKey, bool dump, std::uint32_t depth,
                                   std::ostream& out) const {
    ZoCDescChecker checker{maxKey, dump, out, {}};
    // Never more room than the buffer holds.
    if (p_ && bytesLeft > static_cast<std::int64_t>(Available())) bytesLeft = static_cast<std::int64_t>(Available());
    std::uint32_t result = 0;
    try {
        checker.Tree(*this, bytesLeft, depth, result);
    } catch (...) {
        checker.Exception(result);
    }
    return result;
}

std::uint32_t ZoCDesc::SanityCheck(const void* data, std::uint64_t length, std::uint32_t maxKey, bool dump,
                                   std::ostream& out) {
    if (!data) return kZoCDescErrNullStream;
    const auto* base = static_cast<const std::uint8_t*>(data);
    const auto* end = base + length;
    ZoCDescChecker checker{maxKey, dump, out, {}};
    ZoCDesc d = CreateZoCDesc(data, length);
    std::uint32_t result = 0;
    try {
        if (dump) {
            out << "-----------------------------------" << std::endl;
            out << "         ZoCDesc Dump Start         " << std::endl << std::endl;
            out << "Total Desc Length: " << length << "  Max Key Size: " << maxKey << std::endl << std::endl;
        }
        bool any = false;
        while (!d.IsTerminator()) {
            any = true;
            // Room is always kept for the terminator.
            const std::int64_t bytes = static_cast<std::int64_t>(length) - (d.p_ - base) - 2;
            checker.Tree(d, bytes, 0, result);
            if (result > 0xFFFF) return result;
            // The descriptor fits in its bytes, so the next one starts inside the stream.
            d = ZoCDesc(d.p_ + d.Parse().descLength, end);
        }
        const std::int64_t leftover = static_cast<std::int64_t>(length) - ((d.p_ - base) + 2);
        if (dump && leftover != 0) out << "Total Leftover Bytes: " << leftover << std::endl;
        if (!any) result |= kZoCDescErrEmptyStream;
        if (leftover > 4) result |= kZoCDescErrTrailingBytes;
        if (dump) {
            out << std::endl << "         ZoCDesc Dump End         " << std::endl;
            out << "-----------------------------------" << std::endl << std::endl;
        }
    } catch (...) {
        checker.Exception(result);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Dump

void ZoCDesc::DumpIndent(std::uint32_t depth, std::ostream& out) {
    for (std::uint32_t i = 0; i < depth; ++i) out << "   ";
}

void ZoCDesc::Dump(std::uint32_t depth, std::ostream& out) const {
    if (IsList()) return;
    DumpIndent(depth, out);
    const std::uint8_t type = GetType();
    if (type <= kLastType) {
        const char* label = IsShortForm() ? "Byte: " : kLabels[type];
        if (type == kPackedTime || type == kSInt8Vector) {
            out << label;
        } else {
            const int width = (type == kUInt64 || type == kSInt64) ? 30 : 15;
            out << std::left << std::setw(width) << label << std::right;
        }
        if (IsShortForm()) {
            out << ToUInt32();
        } else {
            switch (type) {
            case kSInt8: case kSInt32: out << ToSInt32(); break;
            case kPackedTime: out << static_cast<float>(ToHundredthsTime()) / 100.0f; break;
            case kString: {
                std::uint64_t offset = 0;
                std::uint32_t length = 0;
                if (DataInside(offset, length)) out.write(reinterpret_cast<const char*>(p_ + offset), length);
                break;
            }
            case kSInt16: out << ToSInt16(); break;
            case kFloat32: out << ToFloat(); break;
            case kFloat64: case k2DecimalFixed: case k3DecimalFixed: out << ToDouble(); break;
            case kData: out << GetDataLength(); break;
            case kByte: case kUInt32: out << ToUInt32(); break;
            case kUInt16: out << ToUInt16(); break;
            case kCompressedData:
                out << GetDataLength() << "  Uncompressed Length: " << GetUncompressedLength();
                break;
            case kConstant: out << ToConstant(); break;
            case kUInt64: out << ToUInt64(); break;
            case kSInt64: out << ToSInt64(); break;
            default: break;  // label only
            }
        }
    }
    if (const std::uint16_t key = GetKey()) out << "  Key: " << key;
    out << std::endl;
}
