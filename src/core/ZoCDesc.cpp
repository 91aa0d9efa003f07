#include "core/ZoCDesc.h"

#include <cstring>
#include <iomanip>
#include <vector>

#include "core/ZoLog.h"

using namespace DescType;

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

// -1: variable size; else the fixed data size. kZoCDescTypeSize with the keyword apart and
// every invalid code (above 32) variable.
const std::int8_t kDescLayout[128] = {
    0,  -1, 2,  2,  -1, 2,  4,  4,  8,  -1, 4,  -1, -1, -1, -1, -1, // 0-15
    -1, 2,  2,  4,  -1, -1, -1, 16, 4,  -1, 8,  8,  4,  2,  4,  8,  // 16-31
    8,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 32-47
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 48-63
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 64-79
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 80-95
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 96-111
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 112-127
};

namespace {

const char kMagic[4] = {'Z', 'L', 'D', 'S'};

// Element size by type code, 0 for every invalid code (above 32).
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

ZoCDesc ZoCDesc::CreateZoCDesc(const void* data, std::size_t length) {
    if (!data) return ZoCDesc();
    const auto* p = static_cast<const std::uint8_t*>(data);
    const auto* end = p + length;
    if (HasMagic(p, end)) p += 4;
    return ZoCDesc(p, end);
}


// Reads inside the buffer load directly; a read that reaches past its end sees zeros there.
#define ZO_BOUNDED_READ(name, type, n)                                                         \
    type ZoCDesc::name(std::uint64_t offset) const {                                         \
        const std::uint64_t available = Available();                                         \
        if (offset <= available && available - offset >= n / 8) {                               \
            return static_cast<type>(DescBytes::Load##n(p_ + offset, !IsOtherEndian()));  \
        }                                                                                    \
        std::uint8_t bytes[n / 8];                                                           \
        for (int i = 0; i < n / 8; ++i) bytes[i] = Byte(offset + i);                         \
        return static_cast<type>(DescBytes::Load##n(bytes, !IsOtherEndian()));           \
    }

ZO_BOUNDED_READ(Read16, std::uint16_t, 16)
ZO_BOUNDED_READ(Read32, std::uint32_t, 32)
ZO_BOUNDED_READ(Read64, std::uint64_t, 64)

#undef ZO_BOUNDED_READ


// ---------------------------------------------------------------------------------------------
// Header access

std::uint32_t ZoCDesc::GetUncompressedLength() const {
    if (GetType() != kCompressedData || IsShortForm()) return GetDataLength();
    // The compressed layout always stores its length little-endian.
    if (!DataFits() || GetDataLength() < 4) return 0;
    return DescBytes::Load32(p_ + DataOffset(), true);
}

std::uint32_t ZoCDesc::VectorSize() const {
    const std::uint8_t element = ElementSize(GetType());
    return element ? GetDataLength() / element : 0;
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

ZoCDesc ZoCDesc::FindKey(std::uint16_t key) const {
    if (IsTerminator()) return NullDescriptor();
    for (ZoCDesc d = *this;;) {
        if (d.GetKey() == key) return d;
        const std::uint64_t length = d.GetDescLength();
        if (length > d.Available()) return NullDescriptor();
        ZoCDesc next(d.p_ + length, d.end_, Inside{});
        if (next.IsTerminator()) return next;
        d = next;
    }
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
        if (!DataFits() || GetDataLength() < 4) return 0;
        return Read32(DataOffset());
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
        ZoCDesc next(d.p_ + length, d.end_, Inside{});
        if (key == 0 || next.IsTerminator()) return next;
        d = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Sanity check

namespace {

// The vector test divides the data length by the element count (the data length divided by
// the element size), not by the element size. Fixed-size types and vectors of bytes always
// pass it; the other vectors have element sizes of 2, 4 and 8, kept here as shifts.
// By type code (0-127): the shift, and kRefused for the codes the check refuses (above 32,
// and the signed byte).
constexpr std::uint8_t kRefused = 0x80;
constexpr std::uint8_t kTypeCheck[128] = {
    0, 0, kRefused, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused,
    kRefused, kRefused, kRefused,
};
static_assert(sizeof kTypeCheck == 128);

inline bool BadVectorSize(std::uint8_t type, std::uint32_t dataLength) {
    const std::uint8_t shift = kTypeCheck[type & 0x7F] & 0x7F;
    if (shift == 0) return false;
    const std::uint32_t count = dataLength >> shift;
    // dataLength % count == (dataLength mod element size) % count.
    const std::uint32_t rest = dataLength & ((1u << shift) - 1);
    return count != 0 && rest != 0 && rest % count != 0;
}

} // namespace

// The sanity check, one parse of each header. Lists are walked with an explicit stack, so
// nesting depth costs heap (bounded by the bytes held, each level taking at least six of
// them), never call stack; the stack is kept across the descriptors of a stream.
struct DescSanityChecker {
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
        result |= kDescErrBeyondEnd;
    }

    // The quick test that lets a sound descriptor pass without the full check: it fits its
    // room (so its header does too), its type and key are accepted, its vector size is sound.
    bool Sound(const ZoCDesc& d, std::int64_t bytesLeft) const {
        const std::uint8_t typeCheck = kTypeCheck[d.GetType()];
        if (static_cast<std::int64_t>(d.GetDescLength()) > bytesLeft || d.GetKey() > maxKey) return false;
        if (typeCheck == 0) return true;
        return !(typeCheck & kRefused) && !BadVectorSize(d.GetType(), d.GetDataLength());
    }

    // The checks of one descriptor on its own (not its items), with their messages, OR-ed into
    // `result`; true when the walk must stop. A sound descriptor leaves `result` untouched.
    // (The slow path makes its own view of the descriptor, so that the walk's view never
    // leaves registers.)
    bool Check(const ZoCDesc& d, std::int64_t bytesLeft, std::uint32_t depth, std::uint32_t& result) {
        if (!dump && Sound(d, bytesLeft)) return false;
        result |= One(d.GetPtr(), d.GetEnd(), bytesLeft, depth);
        return result > 0xFFFF;
    }

    std::uint32_t One(const std::uint8_t* at, const std::uint8_t* end, std::int64_t bytesLeft, std::uint32_t depth) {
        const ZoCDesc d(at, end);
        if (static_cast<std::int64_t>(d.HeaderSize()) > bytesLeft) {
            if (dump) {
                out << "+++++ Fatal Error. Desc Header Size to big for the Data. Header Size: "
                    << d.HeaderSize() << "  Data Size Left: " << bytesLeft << std::endl;
            }
            return kDescErrHeaderTooLarge;
        }
        std::uint32_t result = 0;
        const std::uint8_t type = d.GetType();
        if (type > kLastType) {
            result = kDescErrBadType;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - Bad ZoCDesc Type Type: " << static_cast<unsigned>(type) << std::endl;
            }
        }
        if (d.GetKey() > maxKey) {
            result |= kDescErrKeyTooLarge;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - ZoCDesc Keyword larger than the specified Max  keyword: " << d.GetKey()
                    << "  Max Keyword: " << maxKey << std::endl;
            }
        }
        const std::uint64_t descLength = d.GetDescLength();
        if (static_cast<std::int64_t>(descLength) > bytesLeft) {
            result |= kDescErrTooLong;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - Desc Size to large for the Data.  Size: " << descLength
                    << "  Data Size Left: " << bytesLeft << std::endl;
            }
        }
        // The element count, which the messages report.
        const std::uint8_t element = ElementSize(type);
        const std::uint32_t n = element ? d.GetDataLength() / element : 0;
        if (BadVectorSize(type, d.GetDataLength())) {
            result |= kDescErrBadVectorSize;
            if (dump) {
                Indent(depth);
                out << "++++ Fatal Error - Bad ZoCDesc Vector Size: " << n << std::endl;
            }
        }
        if (type == kSInt8) {
            result |= kDescErrBadType;
            Indent(depth);
            out << "++++ Fatal Error - Bad ZoCDesc Vector Size: " << n << std::endl;
            return result;
        }
        if (result > 0xFFFF) return result;
        if (dump) d.Dump(depth, out);
        return result;
    }

    // Opens a list that passed its own checks (so its data lies inside its room): where its
    // items start and where its data ends; a null start for a list without room for them
    // (its data missing, or too short for its count).
    OpenList Enter(const ZoCDesc& list, std::uint32_t depth, std::uint32_t& result) {
        OpenList items{nullptr, nullptr};
        const bool fits = list.ItemRange(items.next, items.dataEnd);
        if (!dump && fits) return items;
        if (!ListLine(list.GetKey(), fits, depth, result)) return {nullptr, nullptr};
        return items;
    }

    // The list's line when dumping; the beyond-end failure of a list without room for its
    // items (false).
    bool ListLine(std::uint16_t key, bool fits, std::uint32_t depth, std::uint32_t& result) {
        if (dump) {
            Indent(depth);
            if (key) out << "List Key Value: " << key << std::endl;
            else out << "List" << std::endl;
        }
        if (fits) return true;
        BeyondEnd(result);
        return false;
    }

    // Checks a descriptor and everything below it, OR-ing the error bits into `result`.
    void Tree(const ZoCDesc& root, std::int64_t bytesLeft, std::uint32_t depth, std::uint32_t& result) {
        if (root.IsNullView()) {
            out << "+++++ Fatal Error. Empty ZoCDesc" << std::endl;
            result |= kDescErrNullDescriptor;
            return;
        }
        if (root.IsTerminator()) return;
        if (Check(root, bytesLeft, depth, result) || !root.IsList()) return;
        // The list being walked is kept in `list`; `open` holds the lists around it.
        OpenList list = Enter(root, depth, result);
        if (!list.next) return;
        open.clear();
        std::uint32_t itemDepth = depth + 1;  // of the items of `list`
        for (;;) {
            const std::int64_t room = list.dataEnd - list.next;
            // Every item, and the two-byte terminator, must lie inside the list's own data.
            if (room < 2) {
                BeyondEnd(result);
                return;
            }
            if (list.next[0] == 0 && list.next[1] == 0) {
                if (dump) {
                    Indent(itemDepth - 1);
                    out << "End List" << std::endl;
                }
                if (open.empty()) return;
                list = open.back();
                open.pop_back();
                --itemDepth;
                continue;
            }
            const ZoCDesc item(list.next, list.dataEnd, ZoCDesc::Inside{});
            if (Check(item, room, itemDepth, result)) return;
            // The item fits its room (else One would have stopped), so this stays inside.
            list.next += item.GetDescLength();
            if (item.IsList()) {
                const OpenList items = Enter(item, itemDepth, result);
                if (!items.next) return;
                open.push_back(list);
                ++itemDepth;
                list = items;
            }
        }
    }

    void Exception(std::uint32_t& result) {
        try {
            out << "++++ Fatal Error - ZoCDesc exception caught" << std::endl;
        } catch (...) {
        }
        result |= kDescErrNullStream;
    }
};

std::uint32_t ZoCDesc::SanityCheck(std::int64_t bytesLeft, std::uint32_t maxKey, bool dump, std::uint32_t depth,
                                   std::ostream& out) const {
    DescSanityChecker checker{maxKey, dump, out, {}};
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
    if (!data) return kDescErrNullStream;
    const auto* base = static_cast<const std::uint8_t*>(data);
    DescSanityChecker checker{maxKey, dump, out, {}};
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
            d = ZoCDesc(d.p_ + d.GetDescLength(), d.end_, Inside{});
        }
        const std::int64_t leftover = static_cast<std::int64_t>(length) - ((d.p_ - base) + 2);
        if (dump && leftover != 0) out << "Total Leftover Bytes: " << leftover << std::endl;
        if (!any) result |= kDescErrEmptyStream;
        if (leftover > 4) result |= kDescErrTrailingBytes;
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
