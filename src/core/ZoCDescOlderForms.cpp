// The older big-endian descriptor form (Zo6), the conversion of event messages from the old
// type codes, and the routing keyword of network messages.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoLog.h"
#include "core/MessageHeaders.h"

using namespace DescType;

namespace {

constexpr std::uint8_t kOlderFormShortKeyMask = 0x1F;

std::uint8_t FixedSize(std::uint8_t type) { return type <= kLastType ? kZoCDescTypeSize[type] : 0; }

bool IsListType(const ZoCDesc& d, const ZoCDescInfo& info) {
    return !d.IsShortForm() && (info.type == kList || info.type == kCountedList);
}

// The checks of the older form, over one descriptor and everything below it.
//
// Two kinds of level are walked, both with an explicit stack so that nesting costs heap
// bounded by the bytes, never call stack, and both linear (every item and terminator must lie
// inside its level's own data, so no byte is walked twice):
// - a list level (Zo6SanityCheck): items from the list's first data byte, each with the room
//   left in the list's data;
// - a stream level (the stream checks, and every list under ConvertZo6Desc): a "ZLDS" magic
//   skipped, each descriptor with the bytes before the terminator, and the stream bits for no
//   descriptor (0x1) and more than 4 bytes after the terminator (0x4).
class OlderFormChecker {
public:
    enum class Lists { AsItems, AsStreams };

    OlderFormChecker(Lists lists, bool keyCheck, std::uint32_t maxKey, bool dump, std::ostream& out)
        : lists_(lists), keyCheck_(keyCheck), maxKey_(maxKey), dump_(dump), out_(out) {}

    // One descriptor with `bytesLeft` bytes of room.
    std::uint32_t Descriptor(const ZoCDesc& d, std::int64_t bytesLeft, std::uint32_t depth) {
        return Guarded([&] {
            if (d.IsNullView()) {
                out_ << "+++++ Fatal Error. Empty ZoCDesc" << std::endl;
                result_ |= kDescErrNullDescriptor;
                return;
            }
            if (!d.IsTerminator()) Item(d, bytesLeft, depth);
            Walk();
        });
    }

    // A whole stream of `length` bytes; the banners are written when dumping (and `banners`
    // is given).
    std::uint32_t Stream(const void* data, std::uint64_t length, std::uint32_t depth, bool banners) {
        if (!data) return kDescErrNullStream;
        return Guarded([&] {
            if (banners && dump_) {
                out_ << "-----------------------------------" << std::endl;
                out_ << "       Zo6  ZoCDesc Dump Start         " << std::endl << std::endl;
                out_ << "Total Desc Length: " << length << "  Max Key Size: " << maxKey_ << std::endl << std::endl;
            }
            OpenStream(static_cast<const std::uint8_t*>(data), length, depth);
            Walk();
            if (banners && dump_ && result_ <= 0xFFFF) {
                out_ << std::endl << "       Zo6  ZoCDesc Dump End         " << std::endl;
                out_ << "-----------------------------------" << std::endl << std::endl;
            }
        });
    }

private:
    struct Level {
        const std::uint8_t* next;   // the next item
        const std::uint8_t* end;    // the end of the level's data
        std::uint32_t depth;        // the depth of its items
        bool stream;
        bool any;                   // a descriptor was met (stream levels)
    };

    template <typename F>
    std::uint32_t Guarded(F&& f) {
        try {
            f();
        } catch (...) {
            try {
                out_ << "++++ Fatal Error - ZoCDesc exception caught" << std::endl;
            } catch (...) {
            }
            result_ |= kDescErrNullStream;
        }
        return result_;
    }

    void Indent(std::uint32_t depth) { ZoCDesc::DumpIndent(depth, out_); }

    // The checks of one descriptor on its own; true when its items are to be walked.
    bool Own(const ZoCDesc& d, const ZoCDescInfo& info, std::int64_t bytesLeft, std::uint32_t depth) {
        const std::uint32_t header = d.GetHeaderSize();
        if (static_cast<std::int64_t>(header) > bytesLeft) {
            out_ << "+++++ Fatal Error. Desc Header Size to big for the Data. Header Size: " << header
                 << "  Data Size Left: " << bytesLeft << std::endl;
            result_ |= kDescErrHeaderTooLarge;
            return false;
        }
        std::uint32_t bits = 0;
        if (info.type > kLastType) {
            bits |= kDescErrBadType;
            Indent(depth);
            out_ << "++++ Fatal Error - Bad ZoCDesc Type Type: " << info.type << std::endl;
        }
        if (keyCheck_ && info.key > maxKey_) {
            bits |= kDescErrKeyTooLarge;
            Indent(depth);
            out_ << "++++ Fatal Error - ZoCDesc Keyword " << info.key << " larger than the specified Max  keyword "
                 << maxKey_ << std::endl;
        }
        if (static_cast<std::int64_t>(info.descLength) > bytesLeft) {
            bits |= kDescErrTooLong;
            Indent(depth);
            out_ << "++++ Fatal Error - Desc Size to large for the Data.  Size: " << info.descLength
                 << "  Data Size Left: " << bytesLeft << std::endl;
        }
        // As in SanityCheck, the test divides by the element count.
        const std::uint32_t n = info.vectorSize;
        if ((n != 0 && (info.dataLength < n || info.dataLength % n != 0)) || info.type == kSInt8) {
            bits |= info.type == kSInt8 ? kDescErrBadType : kDescErrBadVectorSize;
            Indent(depth);
            out_ << "++++ Fatal Error - Bad ZoCDesc Vector Size: " << n << std::endl;
        }
        result_ |= bits;
        return info.type != kSInt8 && result_ <= 0xFFFF && IsListType(d, info);
    }

    // Checks a descriptor that is not a terminator and opens its items.
    void Item(const ZoCDesc& d, std::int64_t bytesLeft, std::uint32_t depth) {
        ZoCDescInfo info;
        d.Zo6GetInfo(&info);
        if (!Own(d, info, bytesLeft, depth)) return;
        // The list fits its room, so its data (when it has any) lies inside the buffer.
        if (lists_ == Lists::AsStreams) {
            if (!info.data) {
                result_ |= kDescErrNullStream;
                return;
            }
            OpenStream(info.data, info.dataLength, depth + 1);
            return;
        }
        if (dump_) {
            Indent(depth);
            if (info.key) out_ << "List Key Value: " << info.key << std::endl;
            else out_ << "List" << std::endl;
        }
        if (!info.data) {
            Indent(depth);
            out_ << "++++ Fatal Error - Empty ZoCDesc " << std::endl;
            result_ |= kDescErrNullStream;
            return;
        }
        levels_.push_back({info.data, info.data + info.dataLength, depth + 1, false, false});
    }

    void OpenStream(const std::uint8_t* data, std::uint64_t length, std::uint32_t depth) {
        const ZoCDesc first = ZoCDesc::CreateZoCDesc(data, length);
        levels_.push_back({first.GetPtr(), data + length, depth, true, false});
    }

    void BeyondEnd() {
        out_ << "+++++ Fatal Error. ZoCDesc Beyond End" << std::endl;
        result_ |= kDescErrBeyondEnd;
    }

    // Walks the open levels until they are done or an error above 0xFFFF stops the walk.
    void Walk() {
        while (!levels_.empty() && result_ <= 0xFFFF) {
            Level& top = levels_.back();
            const std::int64_t room = top.end - top.next;
            if (!top.stream && room < 2) {
                BeyondEnd();
                return;
            }
            const ZoCDesc item(top.next, top.end);
            if (item.IsTerminator()) {
                const Level done = top;
                levels_.pop_back();
                if (done.stream) {
                    const std::int64_t leftover = room - 2;
                    if (dump_ && leftover != 0) out_ << "Total Leftover Bytes: " << leftover << std::endl;
                    if (!done.any) result_ |= kDescErrEmptyStream;
                    if (leftover > 4) result_ |= kDescErrTrailingBytes;
                } else if (dump_) {
                    Indent(done.depth - 1);
                    out_ << "End List" << std::endl;
                }
                continue;
            }
            top.any = true;
            // A stream keeps room for its terminator. An item that passes its checks fits
            // that room, so the step below stays inside the level.
            const std::int64_t bytes = top.stream ? room - 2 : room;
            const std::uint64_t length = item.Zo6GetDescLength();
            const std::uint32_t depth = top.depth;
            top.next += std::min<std::uint64_t>(length, static_cast<std::uint64_t>(std::max<std::int64_t>(room, 0)));
            Item(item, bytes, depth);  // may open a level, so `top` is not used after this
        }
    }

    Lists lists_;
    bool keyCheck_;
    std::uint32_t maxKey_;
    bool dump_;
    std::ostream& out_;
    std::uint32_t result_ = 0;
    std::vector<Level> levels_;
};

// Old type codes of event messages and the current codes they become; -1 for a code that has
// no current form.
constexpr int kOldTypeCodes[19] = {
    kNull, -1, kByte, kByte, kString, kSInt16, kSInt32, -1, -1, -1,  // 0-9
    k2DecimalFixed, -1, -1, -1, k3DecimalFixed, kPackedTime, kConstant, kFuncFilter, kCueSpec,  // 10-18
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The older form

ZoCDesc ZoCDesc::Zo6GetInfo(ZoCDescInfo* info) const {
    Header h = Parse();
    // The key and the length field are big-endian whatever flags bit 4 holds.
    auto bigEndian16 = [&](std::uint64_t at) { return static_cast<std::uint16_t>(Byte(at) << 8 | Byte(at + 1)); };
    const std::uint32_t keyBytes = (h.flags & kDescLongKey) ? 2 : 0;
    h.key = keyBytes ? bigEndian16(2) : static_cast<std::uint16_t>(h.flags & kOlderFormShortKeyMask);
    if (h.hasData && !h.shortForm && h.type != kNull && FixedSize(h.type) == 0) {
        const std::uint64_t at = 2 + keyBytes;
        h.dataLength = (Byte(1) & kDescLength16)
                           ? bigEndian16(at)
                           : static_cast<std::uint32_t>(bigEndian16(at)) << 16 | bigEndian16(at + 2);
        h.descLength = (static_cast<std::uint64_t>(h.headerSize) + h.dataLength + 1) & ~std::uint64_t{1};
    }
    return InfoOf(h, info);
}

std::uint32_t ZoCDesc::Zo6GetDataLength() const {
    ZoCDescInfo info;
    Zo6GetInfo(&info);
    return info.dataLength;
}

std::uint64_t ZoCDesc::Zo6GetDescLength() const {
    ZoCDescInfo info;
    Zo6GetInfo(&info);
    return info.descLength;
}

std::uint32_t ZoCDesc::Zo6VectorSize() const {
    ZoCDescInfo info;
    Zo6GetInfo(&info);
    return info.vectorSize;
}

ZoCDesc ZoCDesc::Zo6SafeNextDesc(const void* endPointer) const {
    if (!p_ || IsNullDescriptor()) return NullDescriptor();
    const auto* end = static_cast<const std::uint8_t*>(endPointer);
    const auto fail = [] {
        ZoLog::LogFmt(134, "Ignoring data with invalid descriptor stream length.");
        return NullDescriptor();
    };
    if (!end || p_ > end) return fail();
    if (IsTerminator()) return NullDescriptor();
    const std::uint64_t length = Zo6GetDescLength();
    if (length >= 0x8000000 || length > static_cast<std::uint64_t>(end - p_) || length > Available()) return fail();
    return ZoCDesc(p_ + length, end_);
}

std::uint32_t ZoCDesc::Zo6SanityCheck(std::int64_t bytesLeft, std::uint32_t maxKey, bool dump, std::uint32_t depth,
                                      std::ostream& out) const {
    // Never more room than the buffer holds.
    if (p_ && bytesLeft > static_cast<std::int64_t>(Available())) bytesLeft = static_cast<std::int64_t>(Available());
    return OlderFormChecker(OlderFormChecker::Lists::AsItems, true, maxKey, dump, out)
        .Descriptor(*this, bytesLeft, depth);
}

std::uint32_t ZoCDesc::Zo6SanityCheck(const void* data, std::uint64_t length, std::uint32_t maxKey, bool dump,
                                      std::ostream& out) {
    return OlderFormChecker(OlderFormChecker::Lists::AsItems, true, maxKey, dump, out).Stream(data, length, 0, true);
}

std::uint32_t ZoCDescStream::ConvertZo6DescStream(const void* data, std::uint64_t length, std::ostream& out) {
    return OlderFormChecker(OlderFormChecker::Lists::AsStreams, false, 0, false, out).Stream(data, length, 0, false);
}

std::uint32_t ZoCDescStream::ConvertZo6Desc(const ZoCDesc& desc, std::int64_t bytesLeft, std::uint32_t depth,
                                            std::ostream& out) {
    if (!desc.IsNullView() && bytesLeft > desc.GetEnd() - desc.GetPtr()) bytesLeft = desc.GetEnd() - desc.GetPtr();
    return OlderFormChecker(OlderFormChecker::Lists::AsStreams, false, 0, false, out)
        .Descriptor(desc, bytesLeft, depth);
}

// ---------------------------------------------------------------------------------------------
// Messages

bool ZoCDesc::ConvertFromZoDesc(ZoEventMsgHeader* message, std::size_t size) {
    if (!message || size < ZoEventMsgHeader::kDescriptorStart) return false;
    auto* bytes = reinterpret_cast<std::uint8_t*>(message);
    const std::uint32_t count = message->descCount;
    if (count == 0) return true;
    // The descriptors end where the header says, and never past the buffer.
    const std::uint64_t declared = 8 + (message->byteCount[0] | message->byteCount[1] << 8);
    const std::uint64_t end = std::min<std::uint64_t>(declared, size);
    const auto fail = [&] {
        message->descCount = 0;
        for (std::size_t i = ZoEventMsgHeader::kDescriptorStart; i < ZoEventMsgHeader::kDescriptorStart + 2 && i < size; ++i)
            bytes[i] = 0;
        return false;
    };
    std::uint64_t at = ZoEventMsgHeader::kDescriptorStart;
    for (std::uint32_t n = 0; n < count; ++n) {
        // A descriptor needs its flags and type bytes inside the message before either is read.
        if (at + 2 > end) return fail();
        std::uint8_t* d = bytes + at;
        // The short form's second byte is its value: it keeps its type (Byte) and its value.
        if (!(d[0] & kDescShortForm)) {
            const std::uint8_t old = d[1] & 0x7F;
            if (old > 18 || kOldTypeCodes[old] < 0) return fail();
            if (old != kNull) {
                std::uint8_t type = static_cast<std::uint8_t>(kOldTypeCodes[old]);
                // Old variable-size types carry a 16-bit length field.
                if (FixedSize(old) == 0) type |= kDescLength16;
                d[1] = type;
            }
        }
        const ZoCDesc desc(d, bytes + end);
        std::ostream quiet(nullptr);
        const std::uint32_t bits = desc.SanityCheck(static_cast<std::int64_t>(end - at), 0xFFFF, false, 0, quiet);
        if (bits & ~kDescErrTrailingBytes) return fail();
        const ZoCDesc next = desc.NextDesc(0);
        if (next.IsNullDescriptor()) {
            // A terminator, or a step out of the message: no further descriptor can follow.
            if (n + 1 < count) return fail();
            break;
        }
        at = static_cast<std::uint64_t>(next.GetPtr() - bytes);
    }
    return true;
}

std::uint16_t ZoCDesc::RoutingKeyword(const ZoLHeader* message, std::size_t size, bool firstOnly) {
    if (!message || size < ZoLHeader::kDescriptorStart || message->marker != ZoLHeader::kDescriptorMarker) return 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message);
    const ZoCDesc first =
        CreateZoCDesc(bytes + ZoLHeader::kDescriptorStart, size - ZoLHeader::kDescriptorStart);
    const std::uint32_t count = message->descCount;
    if (firstOnly || count < 2) return first.GetKey();
    const ZoCDesc second = first.NextDesc(0);
    const ZoCDesc third = count >= 3 ? second.NextDesc(0) : NullDescriptor();
    if (second.GetKey() == 220 && third.IsTerminator()) return 220;
    const std::uint16_t secondKey = second.GetKey();
    if (third.GetKey() == 220 && (secondKey == 227 || secondKey == 228)) return 220;
    return first.GetKey();
}
