// The descriptor reader: byte layout, header access, navigation, bounded stepping, the
// sanity check with its messages, and safety on unchecked (truncated or hostile) bytes.

#include <gtest/gtest.h>

#include "core/DescTestSupport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZoCDesc.h"
#include "platform/SystemLog.h"

namespace {

using namespace desctest;

// A copy of the bytes in a heap block of exactly their size, so that AddressSanitizer
// reports any read past the end.
struct Exact {
    explicit Exact(const Bytes& b) : data(new std::uint8_t[b.size() ? b.size() : 1]), size(b.size()) {
        if (!b.empty()) std::memcpy(data.get(), b.data(), b.size());
    }
    ZoCDesc View() const { return ZoCDesc::CreateZoCDesc(data.get(), size); }
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size;
};

std::uint32_t Check(const Bytes& b, std::uint32_t maxKey = 0xFFFF, std::string* output = nullptr, bool dump = false) {
    const Exact exact(b);
    std::ostringstream out;
    const std::uint32_t result = ZoCDesc::SanityCheck(exact.data.get(), exact.size, maxKey, dump, out);
    if (output) *output = out.str();
    return result;
}

} // namespace

TEST(DescReader, HeaderOfTheWorkedExamples) {
    struct Case {
        const char* bytes;
        std::uint8_t type;
        std::uint16_t key;
        std::uint32_t headerSize, dataLength;
        std::uint64_t descLength;
        std::uint32_t value;
        bool otherEndian;
    };
    const Case cases[] = {
        {"30 05 00 00", 17, 0, 2, 1, 2, 5, false},                // short-form Byte
        {"B0 07 2A 01", 17, 298, 4, 1, 4, 7, false},              // short form, long key after the value
        {"51 93 02 01 00 00", 19, 1, 2, 4, 6, 258, false},       // UInt32, key 1
        {"41 93 00 00 01 02", 19, 1, 2, 4, 6, 258, true},        // the same, big-endian
        {"52 84 03 00 61 62 63 00", 4, 2, 4, 3, 8, 0, false},    // text abc, 16-bit length, pad
        {"D0 04 12 00 03 00 00 00 61 62 63 00", 4, 18, 8, 3, 12, 0, false},  // 32-bit length, long key
        {"C0 04 01 2C 00 00 00 03 61 62 63 00", 4, 300, 8, 3, 12, 0, true},  // the same, big-endian
        {"12 00", 0, 2, 2, 0, 2, 0, false},                       // keyword
        {"90 00 2C 01", 0, 300, 4, 0, 4, 0, false},               // keyword, long key
    };
    for (const Case& c : cases) {
        const Bytes b = Hex(c.bytes);
        const ZoCDesc d = View(b);
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(d.GetType(), c.type);
        EXPECT_EQ(d.GetKey(), c.key);
        EXPECT_EQ(d.GetHeaderSize(), c.headerSize);
        EXPECT_EQ(d.GetDataLength(), c.dataLength);
        EXPECT_EQ(d.GetDescLength(), c.descLength);
        EXPECT_EQ(d.ToUInt32(), c.value);
        EXPECT_EQ(d.IsOtherEndian(), c.otherEndian);
    }
    EXPECT_EQ(View(Hex("52 84 03 00 61 62 63 00")).ToVString().cstr(), std::string("abc"));
    EXPECT_EQ(View(Hex("C0 04 01 2C 00 00 00 03 61 62 63 00")).ToVString().cstr(), std::string("abc"));
}

TEST(DescReader, TypeTablesAndClasses) {
    // Fixed sizes and element sizes of a few codes of each kind.
    EXPECT_EQ(kZoCDescTypeSize[DescType::kFuncFilter], 16);
    EXPECT_EQ(kZoCDescTypeSize[DescType::kString], 0);
    EXPECT_EQ(kZoCDescTypeSize[DescType::kSInt64], 8);
    EXPECT_EQ(kZoCDescVecElementSize[DescType::kFloat64Vector], 8);
    EXPECT_EQ(kZoCDescVecElementSize[DescType::kSInt8Vector], 1);
    EXPECT_EQ(kZoCDescVecElementSize[DescType::kData], 0);

    const Bytes shortBytes = Hex("31 05");
    const ZoCDesc shortForm = View(shortBytes);
    EXPECT_TRUE(shortForm.IsIntegral());
    EXPECT_FALSE(shortForm.IsNumericVector());
    EXPECT_FALSE(shortForm.IsList());
    const Bytes floats = Hex("51 8F 08 00 00 00 80 3F 00 00 00 40");  // Float32 vector 1, 2
    EXPECT_TRUE(View(floats).IsFloatingPoint());
    EXPECT_TRUE(View(floats).IsNumericVector());
    EXPECT_EQ(View(floats).VectorSize(), 2u);
    EXPECT_FALSE(View(Hex("51 8B 02 00 01 02")).IsNumericVector());  // SInt8 vector is not numeric
    EXPECT_TRUE(View(Hex("51 81 02 00 00 00")).IsList());
    EXPECT_TRUE(View(Hex("51 89 06 00 00 00 00 00 00 00")).IsList());
}

TEST(DescReader, ZldsMagicIsSkippedAtTheStartOfStreamsAndLists) {
    const Bytes stream = Hex("5A 4C 44 53 31 07 00 00");
    EXPECT_EQ(View(stream).GetKey(), 1);
    EXPECT_EQ(View(stream).ToUInt32(), 7u);
    EXPECT_EQ(Check(stream), 0u);
    // A list whose data begins with the magic.
    const Bytes list = Hex("51 81 08 00 5A 4C 44 53 32 09 00 00 00 00");
    EXPECT_EQ(View(list).FirstItem().GetKey(), 2);
    EXPECT_EQ(View(list).ListItemCount(), 1u);
    EXPECT_EQ(Check(list), 0u);
}

TEST(DescReader, NavigationWithinALevelAndIntoLists) {
    // Level: key 1 = 1, list key 3 { key 5 = 5, key 6 = 6, key 5 = 7 }, key 4 keyword; end.
    const Bytes b = Hex("31 01 53 81 08 00 35 05 36 06 35 07 00 00 14 00 00 00");
    const ZoCDesc first = View(b);
    EXPECT_EQ(first.NextCount(), 3u);
    const ZoCDesc list = first.NextDesc(0);
    EXPECT_EQ(list.GetKey(), 3);
    EXPECT_EQ(first.NextDesc(3).GetPtr(), list.GetPtr());
    EXPECT_EQ(first.NextDesc(1).GetPtr(), first.GetPtr());  // this one included

    // A key that the level lacks gives the level's terminator, not the null descriptor.
    const ZoCDesc missing = first.NextDesc(5);
    EXPECT_TRUE(missing.IsTerminator());
    EXPECT_FALSE(missing.IsNullDescriptor());
    EXPECT_EQ(missing.GetPtr(), b.data() + 16);
    EXPECT_TRUE(missing.NextDesc(0).IsNullDescriptor());

    EXPECT_EQ(list.ListItemCount(), 3u);
    EXPECT_EQ(list.FirstItem().ToUInt32(), 5u);
    EXPECT_EQ(list.NthItem(3).ToUInt32(), 7u);
    EXPECT_TRUE(list.NthItem(0).IsNullDescriptor());
    EXPECT_TRUE(list.NthItem(4).IsNullDescriptor());
    EXPECT_EQ(list.KeyItem(6).ToUInt32(), 6u);
    EXPECT_TRUE(list.KeyItem(9).IsNullDescriptor());
    EXPECT_EQ(list.KeyIndex(5), 1u);
    EXPECT_EQ(list.KeyIndex(6), 2u);
    EXPECT_EQ(list.KeyIndex(9), 0u);

    // A non-list answers for itself and hands out its key.
    std::uint16_t key = 0;
    EXPECT_EQ(first.FirstItem(&key).GetPtr(), first.GetPtr());
    EXPECT_EQ(key, 1);
    key = 0;
    EXPECT_EQ(first.NthItem(7, &key).GetPtr(), first.GetPtr());
    EXPECT_EQ(key, 1);
    EXPECT_EQ(first.ListItemCount(), 1u);
    EXPECT_TRUE(first.KeyItem(1).IsNullDescriptor());

    ZoCDescInfo info;
    const ZoCDesc next = list.GetInfo(&info);
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.key, 3);
    EXPECT_EQ(info.descLength, 12u);
    EXPECT_EQ(info.dataLength, 8u);
    EXPECT_EQ(info.data, b.data() + 6);
    EXPECT_EQ(info.next, next.GetPtr());
    EXPECT_EQ(next.GetKey(), 4);
}

TEST(DescReader, CountedListReportsItsStoredCount) {
    // Type 9 with a stored count of 5 but two items.
    const Bytes b = Hex("51 89 0A 00 05 00 00 00 31 01 32 02 00 00 00 00");
    const ZoCDesc list = View(b);
    EXPECT_EQ(list.ListItemCount(), 5u);
    EXPECT_EQ(list.FirstItem().GetKey(), 1);
    EXPECT_EQ(list.NthItem(2).ToUInt32(), 2u);
    EXPECT_TRUE(list.NthItem(3).IsNullDescriptor());
}

TEST(DescReader, SafeNextDescStopsAtLengthsItCannotTrust) {
    const Bytes b = Hex("31 01 51 93 02 01 00 00 32 02 00 00");
    const ZoCDesc first = View(b);
    const char* end = reinterpret_cast<const char*>(b.data() + b.size() - 2);
    EXPECT_EQ(first.SafeNextDesc(0, end).GetKey(), 1);
    EXPECT_EQ(first.SafeNextDesc(0, end).GetPtr(), b.data() + 2);
    EXPECT_EQ(first.SafeNextDesc(2, end).GetPtr(), b.data() + 8);
    // `end` is inclusive: a descriptor starting exactly there is accepted.
    EXPECT_EQ(first.SafeNextDesc(0, b.data() + 2).GetPtr(), b.data() + 2);

    platform::ScopedLogCapture log;
    EXPECT_TRUE(first.SafeNextDesc(0, b.data() + 1).IsNullDescriptor());
    // A descriptor beyond `end` on its own.
    EXPECT_TRUE(first.NextDesc(0).SafeNextDesc(0, b.data()).IsNullDescriptor());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "Ignoring data with invalid descriptor stream length.");
    log.clear();

    // A 32-bit length of 0x8000000 or more is refused even inside the bound.
    const std::size_t bigSize = 0x8000000 + 8;
    std::unique_ptr<std::uint8_t[]> big(new std::uint8_t[bigSize]);  // only the header is read
    const Bytes header = Hex("51 0C 00 00 00 08");
    std::memcpy(big.get(), header.data(), header.size());
    const ZoCDesc bigDesc = ZoCDesc::CreateZoCDesc(big.get(), bigSize);
    EXPECT_EQ(bigDesc.GetDescLength(), 0x8000006u);
    EXPECT_TRUE(bigDesc.SafeNextDesc(0, big.get() + bigSize).IsNullDescriptor());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(ZoCDesc().SafeNextDesc(0, end).IsNullDescriptor());
    EXPECT_TRUE(View(Hex("00 00")).SafeNextDesc(0, end).IsNullDescriptor());
}

// --- Sanity check --------------------------------------------------------------------------

TEST(DescSanity, ResultBitsOfStreams) {
    struct Case {
        const char* bytes;
        std::uint32_t maxKey;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"31 05 00 00", 0xFFFF, 0},
        {"31 05 00 00 AA BB CC DD", 0xFFFF, 0},           // four spare bytes
        {"31 05 00 00 AA BB CC DD EE", 0xFFFF, 0x4},      // five
        {"00 00", 0xFFFF, 0x1},                           // terminator only
        {"", 0xFFFF, 0x1},                                 // nothing at all
        {"90 00 2C 01 31 05 00 00", 255, 0x2},             // key 300 over 255; the walk goes on
        {"90 00 2C 01 42 02 00 00 00 00", 255, 0x10002},         // ... and finds a type-2 value after it
        {"51 82 07 00 00 00", 0xFFFF, 0x10000},            // type 2 is refused
        {"51 A1 00 00 00 00", 0xFFFF, 0x10000},            // type 33 is invalid
        {"51 84 06 00 61 62 00 00", 0xFFFF, 0x100000},     // 10 bytes with 6 left
        {"51 04 00 00", 0xFFFF, 0x20000},                  // 32-bit length field cut off
        {"51 95 05 00 01 02 03 04 05 00 00 00", 0xFFFF, 0x40000},  // UInt16 vector of 5 bytes
        {"51 8F 06 00 01 02 03 04 05 06 00 00", 0xFFFF, 0},        // Float32 vector of 6 bytes passes
        {"51 95 00 00 00 00", 0xFFFF, 0},                  // empty vector passes
        {"31 05 00", 0xFFFF, 0x20000},                     // no room for the terminator
        {"31 05", 0xFFFF, 0x20000},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Check(Hex(c.bytes), c.maxKey, &out), c.expected) << c.bytes << "\n" << out;
    }
    EXPECT_EQ(ZoCDesc::SanityCheck(nullptr, 10, 0xFFFF, false), 0x10000000u);
}

// The vector test divides the data length by the element count (data length over element
// size): every type and data length up to 40 against that rule, as the message reports it.
TEST(DescSanity, VectorSizeRuleForEveryTypeAndShortLength) {
    for (std::uint8_t type = 0; type <= DescType::kLastType; ++type) {
        if (type == DescType::kSInt8 || type == DescType::kList || type == DescType::kCountedList) continue;
        const std::uint8_t fixed = kZoCDescTypeSize[type];
        for (std::uint32_t length = 0; length <= 40; ++length) {
            if (fixed != 0 && length != fixed) continue;
            // Little-endian, key 1, typed data, a 16-bit length field for variable sizes.
            Bytes b = {0x51, static_cast<std::uint8_t>(type | 0x80)};
            if (fixed == 0 && type != DescType::kNull) {
                b.push_back(static_cast<std::uint8_t>(length));
                b.push_back(0);
            }
            const std::uint32_t data = type == DescType::kNull ? 0 : length;
            b.resize(b.size() + data + (b.size() + data) % 2, 0x11);
            b.insert(b.end(), {0, 0});
            const std::uint8_t element = kZoCDescVecElementSize[type];
            const std::uint32_t n = element ? data / element : 0;
            const bool bad = n != 0 && data % n != 0;
            std::string out;
            EXPECT_EQ(Check(b, 0xFFFF, &out, true) & kDescErrBadVectorSize, bad ? kDescErrBadVectorSize : 0u)
                << "type " << int(type) << ", " << length << " bytes";
            EXPECT_EQ(out.find("Bad ZoCDesc Vector Size: " + std::to_string(n) + "\n") != std::string::npos, bad)
                << out;
        }
    }
}

TEST(DescSanity, ListsMustHoldTheirItemsAndTerminator) {
    struct Case {
        const char* bytes;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"51 81 04 00 31 09 00 00 00 00", 0},
        // The list's length leaves out its terminator: the item walk would leave the list.
        {"51 81 02 00 31 09 00 00 00 00", 0x200000},
        // An item longer than the list's data.
        {"51 81 04 00 52 93 01 00 00 00 00 00", 0x100000},
        // A counted list whose data cannot hold the count.
        {"51 89 02 00 00 00 00 00", 0x200000},
        // A nested list that claims more than its parent holds.
        {"51 81 08 00 52 81 08 00 00 00 00 00 00 00 00 00 00 00", 0x100000},
        // An empty list: data is its terminator.
        {"51 81 02 00 00 00 00 00", 0},
        // A list without data flag has no items to hold a terminator.
        {"11 81 00 00 00 00", 0x200000},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Check(Hex(c.bytes), 0xFFFF, &out), c.expected) << c.bytes << "\n" << out;
    }
    std::string out;
    Check(Hex("51 81 02 00 31 09 00 00 00 00"), 0xFFFF, &out);
    EXPECT_EQ(out, "+++++ Fatal Error. ZoCDesc Beyond End\n");
}

TEST(DescSanity, MessagesWrittenWithoutDump) {
    std::string out;
    EXPECT_EQ(Check(Hex("51 82 07 00 00 00"), 0xFFFF, &out), 0x10000u);
    EXPECT_EQ(out, "++++ Fatal Error - Bad ZoCDesc Vector Size: 2\n");
    // Without dumping, the other errors are silent.
    EXPECT_EQ(Check(Hex("51 84 06 00 61 62 00 00"), 0xFFFF, &out), 0x100000u);
    EXPECT_EQ(out, "");

    std::ostringstream single;
    EXPECT_EQ(ZoCDesc().SanityCheck(10, 0xFFFF, false, 0, single), 0x80000u);
    EXPECT_EQ(single.str(), "+++++ Fatal Error. Empty ZoCDesc\n");
}

TEST(DescSanity, ErrorMessagesWhenDumping) {
    std::string out;
    // A key over the maximum is a warning: the descriptor is still dumped and the walk goes
    // on; an invalid type stops it before the closing banner.
    Check(Hex("90 00 2C 01 51 A1 00 00 00 00"), 255, &out, true);
    EXPECT_EQ(out,
              "-----------------------------------\n"
              "         ZoCDesc Dump Start         \n"
              "\n"
              "Total Desc Length: 10  Max Key Size: 255\n"
              "\n"
              "++++ Fatal Error - ZoCDesc Keyword larger than the specified Max  keyword: 300  Max Keyword: 255\n"
              "Null             Key: 300\n"
              "++++ Fatal Error - Bad ZoCDesc Type Type: 33\n");

    Check(Hex("51 84 06 00 61 62 00 00"), 0xFFFF, &out, true);
    EXPECT_NE(out.find("++++ Fatal Error - Desc Size to large for the Data.  Size: 10  Data Size Left: 6\n"),
              std::string::npos);
    Check(Hex("51 04 00 00"), 0xFFFF, &out, true);
    EXPECT_NE(out.find("+++++ Fatal Error. Desc Header Size to big for the Data. Header Size: 6  Data Size Left: 2\n"),
              std::string::npos);
    Check(Hex("51 95 05 00 01 02 03 04 05 00 00 00"), 0xFFFF, &out, true);
    EXPECT_NE(out.find("++++ Fatal Error - Bad ZoCDesc Vector Size: 2\n"), std::string::npos);
    Check(Hex("31 05 00 00 AA BB CC DD EE"), 0xFFFF, &out, true);
    EXPECT_NE(out.find("Total Leftover Bytes: 5\n"), std::string::npos);
}

TEST(DescSanity, DeepNestingChecksWithoutRecursion) {
    // 200,000 nested lists, each holding the next and a terminator: well-formed and deeper
    // than any call stack would allow one frame per level.
    const std::size_t depth = 200000;
    Bytes b;
    b.reserve(depth * 8 + 2);
    // Each level: 51 01 <32-bit length> ... 00 00. The innermost list is empty.
    std::vector<std::uint32_t> lengths(depth);
    std::uint64_t inner = 2;  // innermost data: a terminator
    for (std::size_t i = 0; i < depth; ++i) {
        lengths[depth - 1 - i] = static_cast<std::uint32_t>(inner);
        inner += 6 + 2;  // this list's header (6) plus the parent's terminator (2)
    }
    for (std::size_t i = 0; i < depth; ++i) {
        b.insert(b.end(), {0x51, 0x01});
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(lengths[i] >> (8 * k)));
    }
    for (std::size_t i = 0; i < depth + 1; ++i) b.insert(b.end(), {0x00, 0x00});
    EXPECT_EQ(Check(b), 0u);
    EXPECT_EQ(View(b).ListItemCount(), 1u);

    // The innermost list claims its parent's terminator too: found 200,000 levels down.
    b[6 * (depth - 1) + 2] = 4;
    EXPECT_EQ(Check(b), 0x200000u);
}

TEST(DescSanity, OverlappingListsAreRejectedInLinearTime) {
    // Lists whose declared lengths are shorter than their items: each list's items would run
    // on into the bytes after it. A check that followed them would visit those bytes once per
    // enclosing list; the linear check refuses the first one.
    const std::size_t levels = 5000;
    Bytes b;
    for (std::size_t i = 0; i < levels; ++i) b.insert(b.end(), {0x51, 0x81, 0x04, 0x00});
    for (std::size_t i = 0; i < levels + 1; ++i) b.insert(b.end(), {0x00, 0x00});
    std::string out;
    EXPECT_EQ(Check(b, 0xFFFF, &out) & 0x300000, 0x100000u);
}

// --- Unchecked bytes -------------------------------------------------------------------------

TEST(DescReader, EveryPrefixOfAStreamIsReadWithinItsBytes) {
    // A stream of every kind of header, cut at every length: no operation reads past the cut
    // (AddressSanitizer watches the exact-size copies), walks end, and the check never
    // accepts a stream that lost its end.
    const Bytes full = Hex(
        "31 C8 B0 07 2A 01 52 92 34 12 D0 13 03 00 EF CD AB 89 51 84 03 00 61 62 63 00 "
        "D0 04 12 00 03 00 00 00 61 62 63 00 53 81 08 00 35 05 36 06 35 07 00 00 "
        "54 89 0A 00 02 00 00 00 31 01 32 02 00 00 55 99 0F 00 03 00 00 00 78 9C 63 60 60 00 00 "
        "00 03 00 01 00 00 00");
    ASSERT_EQ(Check(full), 0u);
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const Exact exact(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        SCOPED_TRACE(cut);
        std::ostringstream out;
        EXPECT_NE(ZoCDesc::SanityCheck(exact.data.get(), exact.size, 0xFFFF, false, out), 0u);
        std::uint32_t steps = 0;
        for (ZoCDesc d = exact.View(); !d.IsTerminator(); d = d.NextDesc(0)) {
            ++steps;
            d.ToUInt64();
            d.ToDouble();
            d.ToVString();
            d.ToData();
            d.ListItemCount();
            d.KeyItem(2);
            d.NthItem(3);
            std::uint8_t quad[4];
            d.ToByteQuad(quad);
            char text[8];
            d.ToCString(text, sizeof text);
            std::ostringstream dump;
            d.Dump(0, dump);
            ASSERT_LE(steps, full.size());
        }
    }
}

TEST(DescReader, DataThatLeavesTheBufferIsAbsent) {
    // A UInt32 whose four data bytes are cut to two, and a text whose length runs past the end.
    const Exact cutValue(Hex("51 93 02 01"));
    const ZoCDesc d = cutValue.View();
    EXPECT_EQ(d.GetDataLength(), 4u);
    EXPECT_EQ(d.GetDataPtr(), nullptr);
    EXPECT_EQ(d.ToUInt32(), 0u);
    EXPECT_TRUE(d.NextDesc(0).IsNullDescriptor());

    const Exact cutText(Hex("51 84 FF 00 61 62"));
    EXPECT_EQ(cutText.View().GetDataPtr(), nullptr);
    EXPECT_EQ(cutText.View().ToVString().Length(), 0);
    char buffer[4] = "xx";
    EXPECT_EQ(cutText.View().GetData(buffer, sizeof buffer), 0u);

    // A list claiming 4 GB: no item, no count, no step.
    const Exact hugeList(Hex("51 01 FF FF FF FF 31 01 00 00"));
    EXPECT_TRUE(hugeList.View().FirstItem().IsNullDescriptor());
    EXPECT_EQ(hugeList.View().ListItemCount(), 0u);
    EXPECT_TRUE(hugeList.View().NextDesc(0).IsNullDescriptor());
    EXPECT_EQ(hugeList.View().GetDescLength(), 0x100000006ull);
}
