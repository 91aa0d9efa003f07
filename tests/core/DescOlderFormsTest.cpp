// The older big-endian descriptor form, the conversion of event messages from the old type
// codes, and the routing keyword of network messages.

#include <gtest/gtest.h>

#include "core/DescTestSupport.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/MessageHeaders.h"
#include "core/ZoOBufferStream.h"
#include "platform/SystemLog.h"

namespace {

using namespace desctest;

// A copy whose heap block holds exactly the bytes, so that AddressSanitizer reports any
// access past them.
Bytes Exact(const Bytes& b) { return Bytes(b.begin(), b.end()); }

// The error bits a check returns and the text it wrote to its stream.
struct Checked {
    std::uint32_t bits;
    std::string output;
};

// Checks a whole stream held in an exact-size copy and returns the bits and the messages; a maxKey
// of 0xFFFF keeps the key check out of the way unless a case lowers it.
Checked Zo6Stream(const Bytes& b, std::uint32_t maxKey = 0xFFFF, bool dump = false) {
    const Bytes exact = Exact(b);
    std::ostringstream out;
    const std::uint32_t bits = ZoCDesc::Zo6SanityCheck(exact.data(), exact.size(), maxKey, dump, out);
    return {bits, out.str()};
}

// Checks one descriptor with the whole buffer as its room; depth sets how far its messages are
// indented.
Checked Zo6One(const Bytes& b, std::uint32_t maxKey = 0xFFFF, bool dump = false, std::uint32_t depth = 0) {
    const Bytes exact = Exact(b);
    std::ostringstream out;
    const ZoCDesc d(exact.data(), exact.data() + exact.size());
    const std::uint32_t bits = d.Zo6SanityCheck(static_cast<std::int64_t>(exact.size()), maxKey, dump, depth, out);
    return {bits, out.str()};
}

// Converts a stream from the older form and returns the check bits and messages; every conversion
// in these tests is expected to leave the writer's stream position at 0.
Checked Convert(const Bytes& b) {
    const Bytes exact = Exact(b);
    std::ostringstream out;
    ZoCDescStream writer(16, false);
    const std::uint32_t bits = writer.ConvertZo6DescStream(exact.data(), exact.size(), out);
    EXPECT_EQ(writer.GetStream()->GetPosition(), 0u);
    return {bits, out.str()};
}

// A network message: the marker, the descriptor count at byte 11, the descriptors from byte 12.
Bytes NetworkMessage(std::uint8_t marker, std::uint8_t count, const char* descriptors) {
    // Twelve zero bytes of head, so that only the marker and the count differ between messages.
    Bytes m(12, 0);
    m[0] = marker;
    m[11] = count;
    const Bytes d = Hex(descriptors);
    m.insert(m.end(), d.begin(), d.end());
    return m;
}

// RoutingKeyword reads the message through the network header type, bounded by the size of the
// copy.
std::uint16_t Route(const Bytes& message, bool firstOnly = false) {
    const Bytes exact = Exact(message);
    return ZoCDesc::RoutingKeyword(reinterpret_cast<const ZoLHeader*>(exact.data()), exact.size(), firstOnly);
}

// An event message: bytes 6-7 the bytes after the first 8, the count at byte 11, the
// descriptors from byte 12.
Bytes EventMessage(std::uint8_t count, const char* descriptors) {
    // 0xEE fills the head so that any change a conversion makes to it shows up when whole messages
    // are compared.
    Bytes m(12, 0xEE);
    m[8] = m[9] = m[10] = 0;
    m[11] = count;
    const Bytes d = Hex(descriptors);
    m.insert(m.end(), d.begin(), d.end());
    // Little-endian count of the bytes after the first 8: a 12-byte head with 6 descriptor bytes
    // stores 10.
    m[6] = static_cast<std::uint8_t>((m.size() - 8) & 0xFF);
    m[7] = static_cast<std::uint8_t>((m.size() - 8) >> 8);
    return m;
}

bool ConvertMessage(Bytes& message) {
    // Converts an exact-size copy and writes it back even on failure, so callers can check what a
    // failed conversion left behind.
    Bytes exact = Exact(message);
    const bool ok = ZoCDesc::ConvertFromZoDesc(reinterpret_cast<ZoEventMsgHeader*>(exact.data()), exact.size());
    message = exact;
    return ok;
}

} // namespace

TEST(DescOlderForms, KeysAndLengthsOfTheOlderForm) {
    struct Case {
        const char* bytes;
        std::uint16_t key;
        std::uint32_t dataLength;
        std::uint64_t descLength;
        std::uint32_t vectorSize;
        std::uint16_t currentKey;  // the same bytes in the current form
    };
    // Each case is read in the older form and, from the same bytes, in the current one; the two
    // keys mostly differ.
    const Case cases[] = {
        {"53 13 00 00 01 02", 19, 4, 6, 1, 3},                     // flags 0x53: short key 19
        {"53 84 00 03 61 62 63 00", 19, 3, 8, 0, 3},               // 16-bit length, big-endian
        {"43 04 00 00 00 05 61 62 63 64 65 00", 3, 5, 12, 0, 3},    // 32-bit length
        {"D0 93 01 2A 00 00 00 07", 298, 4, 8, 1, 0x2A01},         // long key, big-endian despite bit 4
        {"5F 95 00 06 00 01 00 02 00 03", 31, 6, 10, 3, 15},       // UInt16 vector of three
        {"35 07", 21, 1, 2, 1, 5},                                 // short form, key 21
        {"40 13 00 00 00 01", 0, 4, 6, 1, 0},                      // no key
        {"0A 04 00 00 00 09", 10, 0, 6, 0, 10},                    // no data flag: no data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes b = Exact(Hex(c.bytes));
        const ZoCDesc d(b.data(), b.data() + b.size());
        ZoCDescInfo info;
        info.key = 999;  // a zero key is written too
        // Fills info and returns the descriptor that follows, descLength bytes from the start.
        const ZoCDesc next = d.Zo6GetInfo(&info);
        EXPECT_EQ(info.key, c.key);
        EXPECT_EQ(info.dataLength, c.dataLength);
        EXPECT_EQ(info.descLength, c.descLength);
        EXPECT_EQ(info.vectorSize, c.vectorSize);
        EXPECT_EQ(d.Zo6GetDataLength(), c.dataLength);
        EXPECT_EQ(d.Zo6GetDescLength(), c.descLength);
        EXPECT_EQ(d.Zo6VectorSize(), c.vectorSize);
        EXPECT_EQ(d.GetKey(), c.currentKey);
        EXPECT_EQ(next.GetPtr(), b.data() + c.descLength);
        EXPECT_EQ(info.next, next.GetPtr());
        // Data starts right after the header, except in the short form, where the value is the
        // header's second byte, one byte earlier; no data gives a null address.
        EXPECT_EQ(info.data, c.dataLength ? b.data() + d.GetHeaderSize() - (d.IsShortForm() ? 1 : 0) : nullptr);
    }
    // A terminator and a descriptor longer than its buffer step nowhere.
    const Bytes end = Hex("00 00");
    // A terminator has no next descriptor.
    EXPECT_TRUE(ZoCDesc(end.data(), end.data() + 2).Zo6GetInfo(nullptr).IsNullDescriptor());
    const Bytes cut = Exact(Hex("53 84 00 09 61"));
    ZoCDescInfo info;
    // A stated length of 9 with a single data byte in the buffer gives no next descriptor and no
    // data address.
    EXPECT_TRUE(ZoCDesc(cut.data(), cut.data() + cut.size()).Zo6GetInfo(&info).IsNullDescriptor());
    EXPECT_EQ(info.data, nullptr);
}

TEST(DescOlderForms, AHugeLengthGivesNoDataAddress) {
    // A 32-bit length near 4 GiB: header plus length must not wrap around to a small size.
    const Bytes older = Exact(Hex("41 01 FF FF FF FE 00 00 00 00"));
    const Bytes current = Exact(Hex("51 01 FE FF FF FF 00 00 00 00"));
    ZoCDescInfo info;
    EXPECT_TRUE(ZoCDesc(older.data(), older.data() + older.size()).Zo6GetInfo(&info).IsNullDescriptor());
    // The length is still reported, but neither form gives an address for data its buffer cannot
    // hold.
    EXPECT_EQ(info.dataLength, 0xFFFFFFFEu);
    EXPECT_EQ(info.data, nullptr);
    EXPECT_TRUE(ZoCDesc(current.data(), current.data() + current.size()).GetInfo(&info).IsNullDescriptor());
    EXPECT_EQ(info.dataLength, 0xFFFFFFFEu);
    EXPECT_EQ(info.data, nullptr);
}

TEST(DescOlderForms, SafeStepping) {
    // One descriptor whose descLength is 8, as the earlier table shows for these bytes, followed
    // by a terminator at offset 8.
    const Bytes b = Exact(Hex("53 84 00 03 61 62 63 00 00 00"));
    const ZoCDesc d(b.data(), b.data() + b.size());
    platform::ScopedLogCapture capture;
    // The end is inclusive: a next descriptor starting exactly there is accepted.
    EXPECT_EQ(d.Zo6SafeNextDesc(b.data() + 8).GetPtr(), b.data() + 8);
    EXPECT_TRUE(capture.lines().empty());
    const std::vector<std::string> logged{"Ignoring data with invalid descriptor stream length."};
    // A bound one byte short of where the next descriptor starts is refused.
    EXPECT_TRUE(d.Zo6SafeNextDesc(b.data() + 7).IsNullDescriptor());
    // The refusal logs exactly one line.
    EXPECT_EQ(capture.lines(), logged);
    capture.clear();
    const ZoCDesc terminator(b.data() + 8, b.data() + b.size());
    // A terminator, a default descriptor and the null descriptor all step nowhere without logging.
    EXPECT_TRUE(terminator.Zo6SafeNextDesc(b.data() + 9).IsNullDescriptor());
    EXPECT_TRUE(ZoCDesc().Zo6SafeNextDesc(b.data()).IsNullDescriptor());
    EXPECT_TRUE(ZoCDesc::NullDescriptor().Zo6SafeNextDesc(b.data()).IsNullDescriptor());
    EXPECT_TRUE(capture.lines().empty());
    // A descriptor beyond the bound, and a length that leaves the buffer, are logged.
    EXPECT_TRUE(terminator.Zo6SafeNextDesc(b.data() + 4).IsNullDescriptor());
    const Bytes cut = Exact(Hex("53 84 00 09 61 62"));
    // A length of 9 with only 2 bytes after the header leaves the buffer.
    EXPECT_TRUE(ZoCDesc(cut.data(), cut.data() + cut.size()).Zo6SafeNextDesc(cut.data() + cut.size()).IsNullDescriptor());
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{logged[0], logged[0]}));
}

TEST(DescOlderForms, StreamCheckDumpsListsButNoValues) {
    // A list (short key 19, 16-bit big-endian length 8) holding a UInt32 with key 20.
    const Checked c = Zo6Stream(Hex("53 81 00 08  54 13 00 00 00 01  00 00  00 00"), 255, true);
    // A sound stream returns no error bits even with dumping on.
    EXPECT_EQ(c.bits, 0u);
    // The dump names the list's key and its end but prints no line for the UInt32 item inside it.
    EXPECT_EQ(c.output,
              "-----------------------------------\n"
              "       Zo6  ZoCDesc Dump Start         \n\n"
              "Total Desc Length: 14  Max Key Size: 255\n\n"
              "List Key Value: 19\n"
              "End List\n\n"
              "       Zo6  ZoCDesc Dump End         \n"
              "-----------------------------------\n\n");
    // The current form reads the same bytes as key 3 with a little-endian length of 2048.
    std::ostringstream quiet;
    const Bytes same = Hex("53 81 00 08  54 13 00 00 00 01  00 00  00 00");
    // Read in the current form, the same bytes claim 2048 bytes of data, so the too-long bit is
    // set.
    EXPECT_EQ(ZoCDesc::SanityCheck(same.data(), same.size(), 255, false, quiet) & kDescErrTooLong,
              kDescErrTooLong);
}

TEST(DescOlderForms, ErrorsAreReportedWithoutDumping) {
    struct Case {
        const char* what;
        const char* bytes;
        std::uint32_t maxKey;
        std::uint32_t bits;
        const char* output;
    };
    const Case cases[] = {
        {"key above the maximum, and the walk goes on", "53 81 00 08 54 13 00 00 00 01 00 00 00 00", 10, 0x2,
         "++++ Fatal Error - ZoCDesc Keyword 19 larger than the specified Max  keyword 10\n"
         "   ++++ Fatal Error - ZoCDesc Keyword 20 larger than the specified Max  keyword 10\n"},
        {"type 2", "41 02 07 00 00 00", 255, 0x10000, "++++ Fatal Error - Bad ZoCDesc Vector Size: 2\n"},
        {"type above 32", "41 28 00 00 00 00 00 00", 255, 0x10000, "++++ Fatal Error - Bad ZoCDesc Type Type: 40\n"},
        {"bad vector size", "41 95 00 05 01 02 03 04 05 00 00 00", 255, 0x40000,
         "++++ Fatal Error - Bad ZoCDesc Vector Size: 2\n"},
        {"longer than its room", "41 84 00 09 61 62 00 00", 255, 0x100000,
         "++++ Fatal Error - Desc Size to large for the Data.  Size: 14  Data Size Left: 6\n"},
        {"header larger than its room", "C1 84 00 00 00", 255, 0x20000,
         "+++++ Fatal Error. Desc Header Size to big for the Data. Header Size: 6  Data Size Left: 3\n"},
        {"a list without data", "13 81 00 00 00 00", 255, 0x10000000, "++++ Fatal Error - Empty ZoCDesc \n"},
        {"a list item beyond the list", "53 81 00 02 54 00 00 00", 255, 0x200000,
         "+++++ Fatal Error. ZoCDesc Beyond End\n"},
        {"a list item longer than the list", "53 81 00 04 54 13 00 00 00 01 00 00", 255, 0x100000,
         "   ++++ Fatal Error - Desc Size to large for the Data.  Size: 6  Data Size Left: 4\n"},
        // A "ZLDS" at the start of a list's data is read as a descriptor (type 76, a length of
        // 0x44530000), not skipped.
        {"a list's data starts with its first item", "53 81 00 06 5A 4C 44 53 00 00 00 00", 255, 0x110000,
         "   ++++ Fatal Error - Bad ZoCDesc Type Type: 76\n"
         "   ++++ Fatal Error - Desc Size to large for the Data.  Size: 1146290182  Data Size Left: 6\n"},
        {"only a terminator", "00 00", 255, 0x1, ""},
        {"five bytes after the terminator", "54 00 00 00 01 02 03 04 05", 255, 0x4, ""},
        {"four bytes after the terminator", "54 00 00 00 01 02 03 04", 255, 0, ""},
    };
    // Each case checks both the bits and the exact messages, with dumping off so that only errors
    // print.
    for (const Case& c : cases) {
        const Checked r = Zo6Stream(Hex(c.bytes), c.maxKey);
        EXPECT_EQ(r.bits, c.bits) << c.what;
        EXPECT_EQ(r.output, c.output) << c.what;
    }
    // A null stream gives only kDescErrNullStream.
    EXPECT_EQ(ZoCDesc::Zo6SanityCheck(nullptr, 4, 255, false), kDescErrNullStream);
}

TEST(DescOlderForms, SingleDescriptorCheck) {
    std::ostringstream out;
    // A default descriptor is reported as empty, with its own bit.
    EXPECT_EQ(ZoCDesc().Zo6SanityCheck(10, 255, false, 0, out), kDescErrNullDescriptor);
    EXPECT_EQ(out.str(), "+++++ Fatal Error. Empty ZoCDesc\n");
    const Bytes end = Hex("00 00");
    // A terminator alone checks clean as a single descriptor, though as a whole stream it sets bit
    // 0x1.
    EXPECT_EQ(ZoCDesc(end.data(), end.data() + 2).Zo6SanityCheck(2, 255, false, 0), 0u);
    // Messages of a descriptor checked at a depth are indented; lists dump at their depth.
    const Checked nested = Zo6One(Hex("53 81 00 08 54 02 00 01 00 00 00 00"), 255, true, 1);
    // The item's type 2 is reported as a bad vector size, bit 0x10000.
    EXPECT_EQ(nested.bits, 0x10000u);
    // Depth 1 indents by three spaces, and the list's item, one level deeper, by six.
    EXPECT_EQ(nested.output, "   List Key Value: 19\n      ++++ Fatal Error - Bad ZoCDesc Vector Size: 2\n");
    // The room is never more than the buffer holds.
    const Checked cut = Zo6One(Hex("41 84 00 04 61 62"), 255, false, 0);
    // The stated length runs past the 6 bytes in the buffer, so the too-long bit is set.
    EXPECT_EQ(cut.bits, kDescErrTooLong);
}

TEST(DescOlderForms, DeepNestingIsCheckedInBoundedStack) {
    // 20000 lists inside one another (32-bit big-endian lengths), each ended by its terminator.
    const int depth = 20000;
    Bytes b;
    for (int i = 0; i < depth; ++i) {
        // Each list's data is the 6-byte headers and 2-byte terminators of the lists inside it
        // plus its own terminator, so the innermost gets 8 - 6 = 2 and the next 16 - 6 = 10 (6 + 2
        // + 2).
        const std::uint32_t length = static_cast<std::uint32_t>((depth - i) * 8 - 6);
        b.insert(b.end(), {0x41, 0x01, static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                           static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    }
    // The innermost list holds only its terminator; each outer one ends after the inner list.
    for (int i = 0; i < depth; ++i) b.insert(b.end(), {0x00, 0x00});
    // The terminator of the stream itself.
    b.insert(b.end(), {0x00, 0x00});
    // A check that recursed once per level could exhaust the stack at this depth; this one is
    // expected to finish clean.
    EXPECT_EQ(Zo6Stream(b).bits, 0u);
    EXPECT_EQ(Convert(b).bits, 0x1u);  // the innermost list holds no descriptor
}

TEST(DescOlderForms, ConvertingChecksStreamsAndLists) {
    struct Case {
        const char* what;
        const char* bytes;
        std::uint32_t bits;
        const char* output;
    };
    // A ZLDS magic at the start of a stream or of a list is accepted here, unlike in the plain
    // check above, which reads it inside a list as a descriptor.
    const Case cases[] = {
        {"a sound stream, stepped with the older lengths", "53 84 00 03 61 62 63 00 00 00", 0, ""},
        {"a magic at the start", "5A 4C 44 53 54 00 00 00", 0, ""},
        {"a magic at the start of a list", "53 81 00 08 5A 4C 44 53 54 00 00 00 00 00", 0, ""},
        {"no key check", "C0 00 FF FF 00 00", 0, ""},
        {"an empty stream", "00 00", 0x1, ""},
        {"an empty list", "53 81 00 02 00 00 00 00", 0x1, ""},
        {"bytes after a list's terminator", "53 81 00 0A 54 00 00 00 01 02 03 04 05 06 00 00", 0x4, ""},
        {"a list without data", "13 81 00 00 00 00", 0x10000000, ""},
        {"type 2 inside a list", "53 81 00 06 54 02 00 01 00 00 00 00", 0x10000,
         "   ++++ Fatal Error - Bad ZoCDesc Vector Size: 2\n"},
        {"an item longer than its list", "53 81 00 04 54 13 00 00 00 01 00 00", 0x100000,
         "   ++++ Fatal Error - Desc Size to large for the Data.  Size: 6  Data Size Left: 2\n"},
        {"a bad type", "41 28 00 00 00 00 00 00", 0x10000, "++++ Fatal Error - Bad ZoCDesc Type Type: 40\n"},
    };
    // Every case goes through the same helper, which also checks that the writer is left at
    // position 0.
    for (const Case& c : cases) {
        const Checked r = Convert(Hex(c.bytes));
        EXPECT_EQ(r.bits, c.bits) << c.what;
        EXPECT_EQ(r.output, c.output) << c.what;
    }
    ZoCDescStream writer(16, false);
    EXPECT_EQ(writer.ConvertZo6DescStream(nullptr, 4), kDescErrNullStream);
    std::ostringstream out;
    EXPECT_EQ(writer.ConvertZo6Desc(ZoCDesc(), 4, 0, out), kDescErrNullDescriptor);
    const Bytes one = Exact(Hex("53 81 00 02 00 00"));
    // A list holding only its terminator is reported as empty, bit 0x1, even with 1000 bytes of
    // room.
    EXPECT_EQ(writer.ConvertZo6Desc(ZoCDesc(one.data(), one.data() + one.size()), 1000, 0, out), 0x1u);
}

TEST(DescOlderForms, RoutingKeyword) {
    // Keywords: short key 5 ("15 00"), long keys 220, 227, 228 and 7 ("90 00" and the key).
    struct Case {
        const char* what;
        Bytes message;
        std::uint16_t keyword;
    };
    const Case cases[] = {
        {"5 227 220", NetworkMessage(0xFA, 3, "15 00 90 00 E3 00 90 00 DC 00 00 00"), 220},
        {"5 228 220", NetworkMessage(0xFA, 3, "15 00 90 00 E4 00 90 00 DC 00 00 00"), 220},
        {"5 220", NetworkMessage(0xFA, 2, "15 00 90 00 DC 00 00 00"), 220},
        {"5 220 then a terminator", NetworkMessage(0xFA, 3, "15 00 90 00 DC 00 00 00"), 220},
        {"5 220 7", NetworkMessage(0xFA, 3, "15 00 90 00 DC 00 17 00 00 00"), 5},
        {"5 7 220", NetworkMessage(0xFA, 3, "15 00 17 00 90 00 DC 00 00 00"), 5},
        {"one descriptor", NetworkMessage(0xFA, 1, "90 00 DC 00 00 00"), 220},
        {"after a magic", NetworkMessage(0xFA, 2, "5A 4C 44 53 15 00 90 00 DC 00 00 00"), 220},
        {"no marker", NetworkMessage(0xFB, 2, "15 00 90 00 DC 00 00 00"), 0},
        {"no descriptors at all", NetworkMessage(0xFA, 3, ""), 0},
        {"a message shorter than its head", Bytes{0xFA, 0, 0}, 0},
    };
    // Messages without the 0xFA marker, with no descriptors, or shorter than the 12-byte head give
    // 0.
    for (const Case& c : cases) EXPECT_EQ(Route(c.message), c.keyword) << c.what;
    // firstOnly stops at the first keyword, 5, where the full walk gives 220.
    EXPECT_EQ(Route(NetworkMessage(0xFA, 3, "15 00 90 00 E3 00 90 00 DC 00 00 00"), true), 5);
    // A null header gives 0 whatever length is passed.
    EXPECT_EQ(ZoCDesc::RoutingKeyword(nullptr, 100, false), 0);
}

TEST(DescOlderForms, EventMessageTypeCodes) {
    // Each old code with a descriptor whose data fits the current code it becomes.
    struct Case {
        std::uint8_t oldType;
        const char* data;
        std::uint8_t newTypeByte;
    };
    // Several old codes map to the same current byte: 2 and 3 to 0x11, and 4 and 0x84 to 0x84.
    const Case cases[] = {
        {2, "07 00", 0x11},
        {3, "07 00", 0x11},
        {4, "03 00 61 62 63 00", 0x84},
        {0x84, "03 00 61 62 63 00", 0x84},
        {5, "07 00", 0x05},
        {6, "07 00 00 00", 0x06},
        {10, "07 00 00 00", 0x0A},
        {14, "07 00 00 00", 0x9E},
        {15, "07 00", 0x83},
        {16, "07 00", 0x9D},
        {17, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 0x17},
        {18, "07 00 00 00", 0x1C},
    };
    for (const Case& c : cases) {
        char hex[80];
        // One descriptor with flags 0x51 and the old type code, then a terminator.
        std::snprintf(hex, sizeof hex, "51 %02X %s 00 00", c.oldType, c.data);
        Bytes m = EventMessage(1, hex);
        // Kept so that the whole message can be compared after the conversion.
        const Bytes before = m;
        ASSERT_TRUE(ConvertMessage(m)) << int(c.oldType);
        // Byte 13 is the type byte: 12 bytes of head, then the flags byte at 12.
        EXPECT_EQ(m[13], c.newTypeByte) << int(c.oldType);
        m[13] = before[13];
        // Putting the old type byte back must restore the message exactly, so nothing but the type
        // byte may change.
        EXPECT_EQ(m, before) << "only the type byte changes: " << int(c.oldType);
    }
    // Codes with no current equivalent make the conversion fail.
    for (int old : {1, 7, 8, 9, 11, 12, 13, 19, 20, 32, 40, 127}) {
        char hex[40];
        std::snprintf(hex, sizeof hex, "51 %02X 00 00 00 00 00 00", old);
        Bytes m = EventMessage(1, hex);
        EXPECT_FALSE(ConvertMessage(m)) << old;
        // A failed conversion zeroes the descriptor count at byte 11.
        EXPECT_EQ(m[11], 0) << old;
    }
}

TEST(DescOlderForms, EventMessages) {
    struct Case {
        const char* what;
        Bytes message;
        bool ok;
        Bytes after;  // empty: the message after failing (count and first two descriptor bytes zero)
    };
    const Case cases[] = {
        {"no descriptors", EventMessage(0, "51 07 00 00 00 00"), true, EventMessage(0, "51 07 00 00 00 00")},
        {"a short form keeps its value", EventMessage(2, "31 07 52 04 01 00 61 00"), true,
         EventMessage(2, "31 07 52 84 01 00 61 00")},
        {"a keyword is left alone", EventMessage(2, "11 00 52 06 01 00 00 00"), true,
         EventMessage(2, "11 00 52 06 01 00 00 00")},
        {"a second descriptor of old type 7", EventMessage(2, "51 06 01 00 00 00 52 07 00 00 00 00"), false, {}},
        {"more descriptors counted than the message holds", EventMessage(2, "51 06 01 00 00 00"), false, {}},
        {"a count that runs into the terminator", EventMessage(3, "51 06 01 00 00 00 00 00"), false, {}},
        {"the terminator counted last", EventMessage(2, "51 06 01 00 00 00 00 00"), true,
         EventMessage(2, "51 06 01 00 00 00 00 00")},
        {"a descriptor longer than the message", EventMessage(1, "51 04 09 00 61 62"), false, {}},
    };
    // A successful conversion must give exactly the expected bytes, compared as hex text so that a
    // failure shows the difference.
    for (const Case& c : cases) {
        Bytes m = c.message;
        EXPECT_EQ(ConvertMessage(m), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(HexText(m), HexText(c.after)) << c.what;
        } else {
            // A failure zeroes the count at byte 11 and the first descriptor's flags and type at
            // bytes 12 and 13.
            Bytes emptied = c.message;
            emptied[11] = 0;
            emptied[12] = emptied[13] = 0;
            // The type bytes rewritten before the failure stay rewritten.
            for (std::size_t i = 14; i < m.size(); ++i) emptied[i] = m[i];
            EXPECT_EQ(HexText(m), HexText(emptied)) << c.what;
        }
    }
    // The length in the header bounds the walk even when the buffer holds more.
    Bytes longer = EventMessage(2, "51 06 01 00 00 00");
    longer.insert(longer.end(), {0x51, 0x06, 0x02, 0x00, 0x00, 0x00});
    // The header's 10 bytes reach only the first descriptor, and the count of 2 needs a second, so
    // the extra bytes in the buffer go unused.
    EXPECT_FALSE(ConvertMessage(longer));
    // A buffer shorter than the header says: its own end bounds the walk.
    Bytes cut = EventMessage(1, "51 06 01 00 00 00");
    // The header now claims 255 bytes after the first 8, while the buffer, cut by 2, no longer
    // holds all of its one descriptor.
    cut[6] = 0xFF;
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(ConvertMessage(cut));
    Bytes tiny{1, 2, 3};
    // A buffer shorter than the 12-byte head is refused and left untouched.
    EXPECT_FALSE(ConvertMessage(tiny));
    EXPECT_EQ(tiny, (Bytes{1, 2, 3}));
    EXPECT_FALSE(ZoCDesc::ConvertFromZoDesc(nullptr, 40));
}
