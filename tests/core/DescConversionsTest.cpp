// The value conversions of descriptors: every numeric conversion over every source type in
// both byte orders, texts, data (plain and compressed), vectors and range lists.

#include <gtest/gtest.h>

#include "core/DescTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoChannelBits.h"
#include "core/ZoDMXBits.h"
#include "core/ZoOBufferStream.h"
#include "core/ZoString.h"
#include "platform/SystemLog.h"

namespace {

using namespace desctest;

// The value that every float conversion to a signed or fixed-point target gives when the float is
// NaN or outside that target's range, as the next test checks.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

} // namespace

// Each row is decoded once and run through every conversion, so one row shows how one encoded type
// maps onto all targets at once.
TEST(DescConversions, NumericConversionsOfEverySourceType) {
    // One expected result per conversion, in the same order as the checks in the loop below; name
    // only labels the failure trace, and bytes is hex text.
    struct Row {
        const char* name;
        const char* bytes;
        std::int32_t s32;
        std::int16_t s16;
        std::uint16_t u16;
        std::uint8_t byte;
        std::uint32_t u32;
        std::int64_t s64;
        std::uint64_t u64;
        double dbl;
        bool boolean;
        std::int32_t dec2;
        std::uint32_t hundredths;
        std::uint16_t packedTime;
        std::uint16_t packedSpeed;
        std::uint32_t cue;
        std::uint16_t constant;
    };
    // Integer targets wrap in two's complement instead of saturating. SInt32 -70000 gives 2^32 -
    // 70000 = 4294897296 as UInt32, its low 16 bits 61072 as UInt16 (-4464 as SInt16), and its low
    // 8 bits 144 as Byte. Likewise UInt32 3e9 gives 3e9 - 2^32 = -1294967296 as SInt32 and 3e9 mod
    // 65536 = 24064 in 16 bits.
    const Row rows[] = {
        {"short Byte 200", "31 C8", 200, 200, 200, 200, 200, 200, 200, 200.0, true, 200, 200, 0x8002, 0xC0C8, 200, 0},
        {"Byte 200", "51 91 C8 00", 200, 200, 200, 200, 200, 200, 200, 200.0, true, 200, 200, 0x8002, 0xC0C8, 200, 0},
        {"SInt8 0xFF", "51 82 FF 00", -1, -1, 0, 0, 255, -1, 255, -1.0, true, 255, 0, 0, 0, 0, 0},
        {"SInt16 -2", "51 85 FE FF", -2, -2, 65534, 254, 65534, -2, 65534, -2.0, true, -2, 65534, 0x828F, 0xFFFE, 65534, 0},
        {"UInt16 40000", "51 92 40 9C", 40000, -25536, 40000, 64, 40000, 40000, 40000, 40000.0, true, 40000, 40000,
         0x8190, 0xDC40, 40000, 0},
        {"SInt32 -70000", "51 86 90 EE FE FF", -70000, -4464, 61072, 144, 4294897296u, -70000, 4294897296u, -70000.0,
         true, -70000, 4294897296u, 0xBFFF, 0xEE90, 4294897296u, 0},
        {"UInt32 3e9", "51 93 00 5E D0 B2", -1294967296, 24064, 24064, 0, 3000000000u, 3000000000ll, 3000000000u, 3e9,
         true, -1294967296, 3000000000u, 0xBFFF, 0xDE00, 3000000000u, 0},
        {"2DecFixed 12345", "51 8A 39 30 00 00", 12345, 0, 0, 0, 12345, 12345, 12345, 123.45, false, 12345, 0, 0, 0,
         12345, 0},
        {"CueSpec", "51 9C 96 00 20 00", 2097302, 0, 0, 0, 2097302, 2097302, 2097302, 0.0, false, 0, 0, 0, 0, 2097302,
         0},
        {"3DecFixed 1500", "51 9E DC 05 00 00", 1500, 0, 0, 0, 1500, 1500, 1500, 1.5, false, 0, 1500, 0x800F, 0xC5DC,
         0, 0},
        // The conversions to hundredths multiply before they truncate.
        {"Float32 2.75", "51 87 00 00 30 40", 2, 2, 2, 2, 2, 2, 2, 2.75, true, 275, 275, 0x4113, 0xC002, 275, 0},
        {"Float32 -1.5", "51 87 00 00 C0 BF", -1, -1, 0xFFFF, 0xFF, 0xFFFFFFFFu, -1, 0xFFFFFFFFu, -1.5, true, -150,
         4294967146u, 0xBFFF, 0xFFFF, 4294967146u, 0},
        {"Float64 1.5", "51 88 00 00 00 00 00 00 F8 3F", 1, 1, 1, 1, 1, 1, 1, 1.5, true, 150, 150, 0x4096, 0xC001, 150,
         0},
        {"Float64 0.0", "51 88 00 00 00 00 00 00 00 00", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 0, 0x8000, 0xC000, 0, 0},
        {"UInt64 2^32+5", "51 9F 05 00 00 00 01 00 00 00", 5, 5, 5, 5, 5, 4294967301ll, 4294967301u, 4294967301.0, true,
         5, 5, 0x4005, 0xC005, 5, 0},
        {"SInt64 -5", "51 A0 FB FF FF FF FF FF FF FF", -5, -5, 0xFFFB, 0xFB, 0xFFFFFFFBu, -5, 0xFFFFFFFFFFFFFFFBu, -5.0,
         true, -5, 0xFFFFFFFBu, 0xBFFF, 0xFFFB, 0xFFFFFFFBu, 0},
        {"PackedTime 1.5 s", "51 83 96 40", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 150, 0x4096, 0xC096, 0, 0},
        {"Constant", "51 9D 03 02", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 0, 0, 0, 0, 0x0203},
        {"UTCDateTime", "51 9A 01 00 44 33 22 11 66 55", 0, 0, 0, 0, 0x11223344, 0, 0x11223344,
         static_cast<double>(0x5566112233440001ull), false, 0, 0, 0, 0, 0, 0},
        {"Text", "51 84 01 00 41 00", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 0, 0, 0, 0, 0},
        {"Keyword", "12 00", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 0, 0, 0, 0, 0},
        {"Data", "51 8C 02 00 01 02", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 0, 0, 0, 0, 0},
        // Big-endian descriptors read the same values.
        {"BE short Byte", "21 C8", 200, 200, 200, 200, 200, 200, 200, 200.0, true, 200, 200, 0x8002, 0xC0C8, 200, 0},
        {"BE SInt16 -2", "41 85 FF FE", -2, -2, 65534, 254, 65534, -2, 65534, -2.0, true, -2, 65534, 0x828F, 0xFFFE,
         65534, 0},
        {"BE UInt32 3e9", "41 93 B2 D0 5E 00", -1294967296, 24064, 24064, 0, 3000000000u, 3000000000ll, 3000000000u,
         3e9, true, -1294967296, 3000000000u, 0xBFFF, 0xDE00, 3000000000u, 0},
        {"BE Float64 1.5", "41 88 3F F8 00 00 00 00 00 00", 1, 1, 1, 1, 1, 1, 1, 1.5, true, 150, 150, 0x4096, 0xC001,
         150, 0},
        {"BE Float32 2.75", "41 87 40 30 00 00", 2, 2, 2, 2, 2, 2, 2, 2.75, true, 275, 275, 0x4113, 0xC002, 275, 0},
        {"BE UInt64 2^32+5", "41 9F 00 00 00 01 00 00 00 05", 5, 5, 5, 5, 5, 4294967301ll, 4294967301u, 4294967301.0,
         true, 5, 5, 0x4005, 0xC005, 5, 0},
        {"BE 2DecFixed -150", "41 8A FF FF FF 6A", -150, 0, 0, 0, 4294967146u, -150, 4294967146u, 42949671.46, false,
         -150, 0, 0, 0, 4294967146u, 0},
        // A big-endian constant is swapped only with type-byte bit 7.
        {"BE Constant, bit 7", "41 9D 02 03", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 0, 0, 0, 0, 0x0203},
        {"BE Constant, no bit 7", "41 1D 02 03", 0, 0, 0, 0, 0, 0, 0, 0.0, false, 0, 0, 0, 0, 0, 0x0302},
    };
    for (const Row& r : rows) {
        // Names the row in any failure message, since one loop covers every row.
        SCOPED_TRACE(r.name);
        const Bytes b = Hex(r.bytes);
        const ZoCDesc d = View(b);
        EXPECT_EQ(d.ToSInt32(), r.s32);
        EXPECT_EQ(d.ToSInt16(), r.s16);
        EXPECT_EQ(d.ToUInt16(), r.u16);
        EXPECT_EQ(d.ToByte(), r.byte);
        EXPECT_EQ(d.ToUInt32(), r.u32);
        EXPECT_EQ(d.ToSInt64(), r.s64);
        EXPECT_EQ(d.ToUInt64(), r.u64);
        // ToFloat is checked against the row's double narrowed to float, so there is no separate
        // float column; both comparisons allow a few units in the last place.
        EXPECT_DOUBLE_EQ(d.ToDouble(), r.dbl);
        EXPECT_FLOAT_EQ(d.ToFloat(), static_cast<float>(r.dbl));
        // In these rows only the plain integer and float types give true, and only when nonzero;
        // fixed-point, cue, packed time, constant, date, text, keyword and data rows all expect
        // false.
        EXPECT_EQ(d.ToBoolean(), r.boolean);
        // Floats are scaled by 100 before truncation (2.75 gives 275, -1.5 gives -150), while
        // integer types pass their value through; the 3DecFixed row expects 0 here.
        EXPECT_EQ(d.To2DecFixed(), r.dec2);
        // A negative result is kept as its 32-bit two's complement: Float32 -1.5 becomes -150,
        // read back as 2^32 - 150 = 4294967146.
        EXPECT_EQ(d.ToHundredthsTime(), r.hundredths);
        EXPECT_EQ(d.ToPackedTime(), r.packedTime);
        EXPECT_EQ(d.ToPackedSpeed(), r.packedSpeed);
        EXPECT_EQ(d.ToCueSpec(), r.cue);
        // Only the constant rows expect a nonzero result, so no other type is read as a constant.
        EXPECT_EQ(d.ToConstant(), r.constant);
    }
}

TEST(DescConversions, FloatsOutsideTheTargetRangeGiveTheMostNegativeValue) {
    const Bytes nan = Hex("51 88 00 00 00 00 00 00 F8 7F");
    EXPECT_EQ(View(nan).ToSInt32(), kMin32);
    EXPECT_EQ(View(nan).ToSInt64(), static_cast<std::int64_t>(kMin32));
    EXPECT_EQ(View(nan).To2DecFixed(), kMin32);
    EXPECT_TRUE(View(nan).ToBoolean());
    EXPECT_TRUE(std::isnan(View(nan).ToDouble()));

    const Bytes big = Hex("51 88 00 00 00 00 00 00 F0 43");  // 2^64
    EXPECT_EQ(View(big).ToSInt32(), kMin32);
    EXPECT_EQ(View(big).ToUInt32(), 0u);  // low 32 bits of the most negative 64-bit value

    const Bytes trillion = Hex("51 88 00 00 00 A2 94 1A 6D 42");  // 1e12
    EXPECT_EQ(View(trillion).ToSInt32(), kMin32);
    // The unsigned target keeps the low 32 bits of the integer value instead of kMin32: 10^12 mod
    // 2^32 = 3567587328.
    EXPECT_EQ(View(trillion).ToUInt32(), static_cast<std::uint32_t>(1000000000000ull));
    EXPECT_EQ(View(trillion).ToUInt64(), static_cast<std::uint32_t>(1000000000000ull));
}

TEST(DescConversions, StructuredValues) {
    const Bytes le = Hex("51 9A 01 00 44 33 22 11 66 55");
    // The little-endian fields come out in byte order: a 16-bit 1, then the 32-bit 0x11223344,
    // then the 16-bit 0x5566.
    EXPECT_EQ(View(le).ToUTCDateTime(), (UTCDateTime{1, 0x11223344, 0x5566}));
    // Big-endian: the eight bytes are reversed as one value, then read in field order.
    const Bytes be = Hex("41 9A 55 66 11 22 33 44 00 01");
    EXPECT_EQ(View(be).ToUTCDateTime(), (UTCDateTime{1, 0x11223344, 0x5566}));
    // A descriptor of another type gives the default value rather than a reinterpretation of its
    // bytes.
    EXPECT_EQ(View(Hex("51 93 01 00 00 00")).ToUTCDateTime(), UTCDateTime{});

    const Bytes filter = Hex("51 97 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    ZoFuncFilter expected;
    for (int i = 0; i < 16; ++i) expected.bytes[i] = static_cast<std::uint8_t>(i);
    // The sixteen data bytes are copied into the filter as they stand, so byte i holds i.
    EXPECT_EQ(View(filter).ToFuncFilter(), expected);
    // A date descriptor is not a filter, so the result equals a default-constructed one.
    EXPECT_EQ(View(le).ToFuncFilter(), ZoFuncFilter{});

    std::uint8_t quad[4];
    // Copies the first four data bytes whatever the type, here the date's 01 00 44 33.
    View(le).ToByteQuad(quad);
    EXPECT_EQ(Bytes(quad, quad + 4), Hex("01 00 44 33"));
    const Bytes shortForm = Hex("31 07");  // one data byte, the rest beyond the buffer
    View(shortForm).ToByteQuad(quad);
    // The bytes the descriptor lacks come back as zero.
    EXPECT_EQ(Bytes(quad, quad + 4), Hex("07 00 00 00"));
}

TEST(DescConversions, VectorElements) {
    // The 16-bit length after the type counts bytes, so 6 bytes of UInt16 hold 3 elements.
    const Bytes u16 = Hex("51 95 06 00 01 00 02 00 03 00");
    EXPECT_EQ(View(u16).VectorSize(), 3u);
    EXPECT_FLOAT_EQ(View(u16).ToFloat(2), 3.0f);
    // An index past the last element gives 0.
    EXPECT_FLOAT_EQ(View(u16).ToFloat(3), 0.0f);
    const Bytes s16 = Hex("51 8D 04 00 FF FF FE FF");
    EXPECT_FLOAT_EQ(View(s16).ToFloat(1), -2.0f);
    const Bytes f32 = Hex("51 8F 08 00 00 00 80 3F 00 00 30 40");
    EXPECT_FLOAT_EQ(View(f32).ToFloat(1), 2.75f);
    // The big-endian length 00 10 is 16 bytes, which holds two doubles; each element is
    // byte-swapped before it is converted.
    const Bytes f64be = Hex("41 90 00 10 3F F8 00 00 00 00 00 00 C0 00 00 00 00 00 00 00");
    EXPECT_FLOAT_EQ(View(f64be).ToFloat(0), 1.5f);
    EXPECT_FLOAT_EQ(View(f64be).ToFloat(1), -2.0f);
    // Three one-byte elements fill a length of 3; the fourth byte lies outside that length and is
    // not an element.
    const Bytes u8 = Hex("51 94 03 00 07 08 09 00");
    EXPECT_FLOAT_EQ(View(u8).ToFloat(2), 9.0f);
    const Bytes s32 = Hex("51 8E 04 00 FB FF FF FF");
    EXPECT_FLOAT_EQ(View(s32).ToFloat(0), -5.0f);
    const Bytes u32 = Hex("51 96 04 00 00 5E D0 B2");
    EXPECT_FLOAT_EQ(View(u32).ToFloat(0), 3e9f);
    // Not a vector: the value itself at index 0, nothing elsewhere.
    const Bytes seven = Hex("51 93 07 00 00 00");
    EXPECT_FLOAT_EQ(View(seven).ToFloat(0), 7.0f);
    EXPECT_FLOAT_EQ(View(seven).ToFloat(1), 0.0f);
}

TEST(DescConversions, Texts) {
    // The text is longer than 255 characters so that the clipping shows, and its first character
    // differs from the rest so that the start can be told apart.
    std::string long300(300, 'x');
    long300[0] = 'A';
    ZoCDescStream w(16, false);
    w.WriteCString(1, long300.c_str());
    w.Terminate();
    const ZoCDesc text = w.GetDesc();
    // The text is clipped to 255 characters, keeping its start.
    EXPECT_EQ(text.ToVString().Length(), 255);
    EXPECT_EQ(std::string(text.ToVString().cstr()), long300.substr(0, 255));
    char small[4];
    // At most size - 1 characters are copied and a NUL follows them, so a 4-byte buffer gets
    // "Axx".
    text.ToCString(small, sizeof small);
    EXPECT_EQ(std::string(small), "Axx");
    std::uint8_t pstr[11];
    // A maximum of 10 gives a length byte followed by ten characters, so the buffer needs 11
    // bytes.
    text.ToPString(pstr, 10);
    EXPECT_EQ(pstr[0], 10);
    EXPECT_EQ(pstr[1], 'A');

    // Into a caller's string: clipped to its capacity, given the case-insensitive comparison.
    unsigned char buffer[6];
    // Six bytes of storage hold five characters here, as the Length check below shows.
    ZoStringRef ref(sizeof buffer, buffer);
    // A byte comparison is set first so that the check below shows ToVString replacing it.
    ref.SetCompare(&ZoString::CompareBytes);
    text.ToVString(ref);
    EXPECT_EQ(ref.Length(), 5);
    EXPECT_EQ(ref.Compare(), &ZoString::CompareIgnoringCase);

    // Mac OS Roman bytes: decoded for the platform string, refused by the ASCII one.
    const Bytes roman = Hex("51 84 04 00 43 61 66 8E");  // "Caf" e-acute
    EXPECT_EQ(View(roman).ToNSString(), "Caf\xC3\xA9");
    // A byte above 0x7F leaves this string null, not empty.
    EXPECT_TRUE(View(roman).ToCFString().isNull());
    const Bytes ascii = Hex("51 84 03 00 61 62 63 00");
    EXPECT_EQ(View(ascii).ToCFString(), "abc");
    // Both stop at a NUL inside the text, as C strings do.
    const Bytes nul = Hex("51 84 03 00 61 00 63 00");
    EXPECT_EQ(View(nul).ToNSString(), "a");

    // Any other type, and the short form, give the empty text.
    const Bytes number = Hex("51 93 07 00 00 00");
    EXPECT_EQ(View(number).ToNSString(), "");
    EXPECT_EQ(View(number).ToCFString(), "");
    EXPECT_EQ(View(number).ToVString().Length(), 0);
    // The buffer starts non-empty so that the check below proves the empty text is written and not
    // skipped.
    char c[4] = "zz";
    View(number).ToCString(c, sizeof c);
    EXPECT_EQ(c[0], '\0');
}

TEST(DescConversions, PlainAndCompressedData) {
    Bytes payload(3000);
    // A repeating pattern of 0 to 6 over 3000 bytes.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i % 7);
    ZoCDescStream w(16, false);
    w.WriteCompressedData(1, payload.data(), static_cast<std::uint32_t>(payload.size()));
    const std::uint8_t raw[] = {9, 8, 7};
    // Key 2 with type 12, written uncompressed for comparison with the compressed descriptor.
    w.WriteDesc(2, 12, raw, 3);
    w.WriteKeyword(3);
    w.Terminate();
    const ZoCDesc compressed = w.GetDesc();
    // Type 25 is the compressed-data type; the descriptors built by hand in the next tests carry
    // it as type byte 0x99, which is 25 with bit 7 set.
    ASSERT_EQ(compressed.GetType(), 25);
    EXPECT_EQ(compressed.GetUncompressedLength(), 3000u);
    EXPECT_EQ(compressed.ToData(), payload);
    EXPECT_EQ(compressed.GetUncompressedData(), payload);
    EXPECT_EQ(compressed.ToHandle(), payload);
    Bytes buffer(3000);
    // Returns the number of bytes written, the full 3000 when the buffer holds them all.
    EXPECT_EQ(compressed.GetUncompressedData(buffer.data(), 3000), 3000u);
    EXPECT_EQ(buffer, payload);
    // A buffer too small for the whole is a zlib error: nothing.
    EXPECT_EQ(compressed.GetUncompressedData(buffer.data(), 100), 0u);
    EXPECT_EQ(compressed.GetData(buffer.data(), 4), 4u);
    // GetData returns the stored bytes, not the inflated ones; the first four hold the
    // uncompressed length, 0x0BB8 = 3000, little-endian.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), Hex("B8 0B 00 00"));

    const ZoCDesc plain = compressed.NextDesc(0);
    // For plain data the uncompressed length is simply the data length, and every accessor gives
    // the bytes unchanged.
    EXPECT_EQ(plain.GetUncompressedLength(), 3u);
    EXPECT_EQ(plain.ToData(), Bytes(raw, raw + 3));
    EXPECT_EQ(plain.GetUncompressedData(), Bytes(raw, raw + 3));
    EXPECT_EQ(plain.ToHandle(), Bytes(raw, raw + 3));
    // The copy is capped at the buffer's size, 2 of the 3 bytes.
    EXPECT_EQ(plain.GetData(buffer.data(), 2), 2u);

    const ZoCDesc keyword = plain.NextDesc(0);
    // A keyword holds no data: empty bytes, no handle, no uncompressed data and nothing copied.
    EXPECT_TRUE(keyword.ToData().empty());
    EXPECT_FALSE(keyword.ToHandle().has_value());
    EXPECT_FALSE(keyword.GetUncompressedData().has_value());
    EXPECT_EQ(keyword.GetData(buffer.data(), 10), 0u);
}

TEST(DescConversions, DamagedCompressedDataGivesNothing) {
    struct Case {
        const char* name;
        const char* bytes;
    };
    // zlib of 3 zero bytes is 78 9C 63 60 60 00 00 00 03 00 01.
    const Case cases[] = {
        {"stored length larger than the stream", "51 99 0F 00 04 00 00 00 78 9C 63 60 60 00 00 00 03 00 01 00"},
        {"stored length smaller than the stream", "51 99 0F 00 02 00 00 00 78 9C 63 60 60 00 00 00 03 00 01 00"},
        {"a length of 4 GB and a tiny stream", "51 99 0F 00 FF FF FF FF 78 9C 63 60 60 00 00 00 03 00 01 00"},
        {"damaged trailer", "51 99 0F 00 03 00 00 00 78 9C 63 60 60 00 00 00 03 00 02 00"},
        {"no stream at all", "51 99 04 00 03 00 00 00"},
        {"shorter than its length", "51 99 02 00 03 00"},
    };
    // Each damaged form must be refused by all three accessors, with ToData giving empty bytes
    // rather than a partial result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = Hex(c.bytes);
        EXPECT_FALSE(View(b).GetUncompressedData().has_value());
        EXPECT_FALSE(View(b).ToHandle().has_value());
        EXPECT_TRUE(View(b).ToData().empty());
    }
    // The same bytes with the right stored length of 3; the length 0x0F is the 4-byte stored
    // length plus the 11 zlib bytes.
    const Bytes good = Hex("51 99 0F 00 03 00 00 00 78 9C 63 60 60 00 00 00 03 00 01 00");
    EXPECT_EQ(View(good).ToData(), Bytes(3, 0));
    std::uint8_t buffer[8];
    // A buffer larger than needed is accepted, and the count returned is the 3 bytes written.
    EXPECT_EQ(View(good).GetUncompressedData(buffer, 8), 3u);
}

// Readers of outside data cap the uncompressed length and learn why data is refused.
TEST(DescConversions, LimitedUncompressedDataSaysWhy) {
    const struct {
        const char* name;
        const char* bytes;
        std::size_t maxLength;
        const char* says;  // empty: accepted
    } cases[] = {
        {"within the limit", "51 99 0F 00 03 00 00 00 78 9C 63 60 60 00 00 00 03 00 01 00", 3, ""},
        {"stated beyond the limit", "51 99 0F 00 03 00 00 00 78 9C 63 60 60 00 00 00 03 00 01 00", 2,
         "the compressed data states an uncompressed length of 3 bytes, more than the 2 bytes accepted here"},
        {"stream shorter than stated", "51 99 0F 00 04 00 00 00 78 9C 63 60 60 00 00 00 03 00 01 00", 100,
         "the compressed data holds 3 bytes, not the 4 it states"},
        {"plain data beyond the limit", "51 8C 03 00 09 08 07 00", 2,
         "the data is 3 bytes long, more than the 2 bytes accepted here"},
        {"a keyword", "51 80 00 00", 100, "the descriptor holds no data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = Hex(c.bytes);
        std::string error;
        // The error text is filled only when data is refused; an accepted descriptor leaves it
        // empty.
        const auto data = View(b).GetUncompressedData(c.maxLength, &error);
        // Data is present exactly when no reason is expected.
        EXPECT_EQ(data.has_value(), *c.says == '\0');
        EXPECT_EQ(error, c.says);
    }
}

TEST(DescConversions, RangeListsIntoBitSets) {
    // (1: 3, 2: 4, 1: 10) sets 3 to 6 and 10.
    const Bytes list = Hex("51 81 08 00 31 03 32 04 31 0A 00 00");
    ZoChannelBits channels;
    channels.Set(1999, true);  // cleared first
    // Returns how many numbers were set, 4 + 1 = 5; numbers are 1-based, so number n is bit n - 1.
    EXPECT_EQ(View(list).ToChannelBits(channels), 5u);
    for (int bit = 0; bit < 2000; ++bit) {
        const bool expected = (bit >= 2 && bit <= 5) || bit == 9;
        ASSERT_EQ(channels.Get(bit), expected) << bit;
    }

    std::int32_t start = -1, end = -1;
    // Reads a start and the count after it, giving end = 3 + 4 - 1 = 6, and returns the descriptor
    // after the pair.
    const ZoCDesc after = View(list).FirstItem().ToSInt32Range(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(after.ToUInt32(), 10u);
    // An item with another key leaves start and end alone.
    start = end = -1;
    View(list).FirstItem().NextDesc(0).ToSInt32Range(start, end);
    EXPECT_EQ(start, -1);

    // What the writer makes, the reader takes back, signed and unsigned runs alike.
    ZoDMXBits dmx;
    // One-based numbers, so bit n - 1 is set; the set mixes runs (1-2, 128-130) with single
    // numbers.
    for (int n : {1, 2, 128, 129, 130, 200, 512}) dmx.Set(n - 1, true);
    ZoCDescStream w(16, false);
    w.WriteDMXBits(1, dmx, false);
    w.Terminate();
    ZoDMXBits back;
    // The returned 7 is the count of numbers read back, the same as the count set.
    EXPECT_EQ(w.GetDesc().ToDMXBits(back), 7u);
    EXPECT_TRUE(back == dmx);
    ZoChannelBits notAList;
    // The first item is a number, not a list, so nothing is read.
    EXPECT_EQ(w.GetDesc().FirstItem().ToChannelBits(notAList), 0u);
}

TEST(DescConversions, RangesOutsideTheSetAreReportedOnceNotNumberByNumber) {
    // The error count is shared across calls, so it is reset before this test's errors are
    // counted.
    ZoDMXBits::ResetErrorCount();
    platform::ScopedLogCapture log;
    // Start 500 with a count of 2^31 - 1, and start -3 with a count of 5.
    const Bytes list = Hex("51 81 16 00 51 86 F4 01 00 00 52 86 FF FF FF 7F 51 86 FD FF FF FF 32 05 00 00");
    ZoDMXBits dmx;
    // 500 to 512 gives 13 numbers; -3 with a count of 5 covers -3 to 1, of which only 1 lies
    // within 1 to 512.
    EXPECT_EQ(View(list).ToDMXBits(dmx), 13u + 1u);  // 500..512 and 1
    EXPECT_EQ(dmx.CountBits(), 14);
    EXPECT_TRUE(dmx.Get(0));
    EXPECT_TRUE(dmx.Get(511));
    // Two ranges reach outside the set, so two errors are counted, not one per number.
    EXPECT_EQ(ZoDMXBits::ErrorCount(), 2u);
}
