// One stream of every type the writer writes, pinned as literal bytes (normal mode, long mode,
// and the same stream in big-endian form) and as the literal text of its dump.

#include <gtest/gtest.h>

#include "core/DescTestSupport.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZoCDescStream.h"
#include "core/ZoChannelBits.h"
#include "core/ZoOBufferStream.h"

namespace {

using namespace desctest;

// Every kind of descriptor the writer makes, keys 1 to 22 (so keys 16 and up are 16-bit).
Bytes WriteEveryType(bool longMode) {
    // Keys 1 to 15 fit in the first byte of a normal-mode descriptor, so in kNormal key 1 with a
    // Byte is just "31 C8"; from key 16 on, the header is "D0", a type byte and a 16-bit key, as
    // in "D0 9C 10 00".
    ZoCDescStream w(64, longMode);
    w.WriteByte(1, 200);
    w.WriteUInt16(2, 0x1234);
    w.WriteUInt32(3, 0x89ABCDEF);
    w.WriteUInt64(4, 0x0102030405060708ull);
    w.WriteSInt16(5, -2);
    w.WriteSInt32(6, -70000);
    w.WriteSInt64(7, -5);
    w.WriteFloat32(8, 2.75f);
    w.WriteFloat64(9, 0.1);
    w.Write2DecFixed(10, 12345);
    w.Write3DecFixed(11, 1500);
    w.WriteConstant(12, 0x0203);
    w.WritePackedTime(13, 0x4096);
    w.WriteUTCDateTime(14, UTCDateTime{1, 0x11223344, 0x5566});
    ZoFuncFilter filter;
    for (int i = 0; i < 16; ++i) filter.bytes[i] = static_cast<std::uint8_t>(i);
    w.WriteFuncFilter(15, filter);
    // The cue number is written as a cue spec (type byte 9C) holding the same 8 bytes "96 00 20
    // 00" in both modes; only the key layout differs.
    w.WriteCueNumber(16, 2, 1.5f);
    w.WriteKeyword(17);
    w.WriteCString(18, "abc");
    const Bytes zeros(1000, 0);
    // The 1000 zeros compress to 17 zlib bytes. With the 4-byte uncompressed length "E8 03 00 00"
    // in front, the data is 21 bytes long (0x15), which is odd, so one zero byte pads it. The dump
    // shows "Length: 21".
    w.WriteCompressedData(19, zeros.data(), 1000);
    const std::uint8_t raw[] = {1, 2, 3};
    // Three raw bytes of type 12 are odd in length, so a zero follows them: "03 00 01 02 03 00".
    w.WriteDesc(20, 12, raw, 3);
    ZoChannelBits channels;
    // Channel n is bit n-1. The set is written as a list: start 1 with key 1, then 3 with key 2
    // for the run 1–3, then the lone 7 with key 1.
    for (int n : {1, 2, 3, 7}) channels.Set(n - 1, true);
    w.WriteChannelBits(21, channels, false);
    // List 22 holds a byte and an empty list. In normal mode its length is 10: "31 09" is 2 bytes,
    // the nested list with its terminator is 6, and its own terminator is 2.
    w.OpenList(22);
    w.WriteByte(1, 9);
    w.OpenList(0);
    w.CloseList(false);
    w.CloseList(false);
    // Adds the final top-level terminator. This is why every expected stream ends in one more "00
    // 00" after the list terminators.
    EXPECT_TRUE(w.Terminate());
    ZoOBufferStream* s = w.GetStream();
    // Only bytes up to the write position are part of the stream, not the whole buffer.
    return Bytes(s->GetBuffer(), s->GetBuffer() + s->GetPosition());
}

const char* const kNormal =
    "31 C8 52 92 34 12 53 93 EF CD AB 89 54 9F 08 07 06 05 04 03 02 01 55 85 FE FF 56 86 90 EE FE FF\n"
    "57 A0 FB FF FF FF FF FF FF FF 58 87 00 00 30 40 59 88 9A 99 99 99 99 99 B9 3F 5A 8A 39 30 00 00\n"
    "5B 9E DC 05 00 00 5C 9D 03 02 5D 83 96 40 5E 9A 01 00 44 33 22 11 66 55 5F 97 00 01 02 03 04 05\n"
    "06 07 08 09 0A 0B 0C 0D 0E 0F D0 9C 10 00 96 00 20 00 90 00 11 00 D0 84 12 00 03 00 61 62 63 00\n"
    "D0 99 13 00 15 00 E8 03 00 00 78 9C 63 60 18 05 A3 60 14 0C 77 00 00 03 E8 00 01 00 D0 8C 14 00\n"
    "03 00 01 02 03 00 D0 81 15 00 08 00 31 01 32 03 31 07 00 00 D0 81 16 00 0A 00 31 09 50 81 02 00\n"
    "00 00 00 00 00 00";

// The same stream with every key, length and number big-endian (flags bit 4 clear). Texts,
// raw and compressed bytes and the function filter are byte strings and stay as they are;
// the date-time is reversed as one 8-byte value.
const char* const kBigEndian =
    "21 C8 42 92 12 34 43 93 89 AB CD EF 44 9F 01 02 03 04 05 06 07 08 45 85 FF FE 46 86 FF FE EE 90\n"
    "47 A0 FF FF FF FF FF FF FF FB 48 87 40 30 00 00 49 88 3F B9 99 99 99 99 99 9A 4A 8A 00 00 30 39\n"
    "4B 9E 00 00 05 DC 4C 9D 02 03 4D 83 40 96 4E 9A 55 66 11 22 33 44 00 01 4F 97 00 01 02 03 04 05\n"
    "06 07 08 09 0A 0B 0C 0D 0E 0F C0 9C 00 10 00 20 00 96 80 00 00 11 C0 84 00 12 00 03 61 62 63 00\n"
    "C0 99 00 13 00 15 E8 03 00 00 78 9C 63 60 18 05 A3 60 14 0C 77 00 00 03 E8 00 01 00 C0 8C 00 14\n"
    "00 03 01 02 03 00 C0 81 00 15 00 08 21 01 22 03 21 07 00 00 C0 81 00 16 00 0A 21 09 40 81 00 02\n"
    "00 00 00 00 00 00";

// Long mode gives every descriptor a 16-bit key and widens bytes to UInt16 ("D0 12 01 00 C8 00").
// Texts and raw data get a 32-bit length. Lists get a 32-bit length and then an item count, e.g.
// 0x18 bytes and 3 items for key 21. This brings the stream to 270 bytes.
const char* const kLong =
    "D0 12 01 00 C8 00 D0 12 02 00 34 12 D0 13 03 00 EF CD AB 89 D0 1F 04 00 08 07 06 05 04 03 02 01\n"
    "D0 05 05 00 FE FF D0 06 06 00 90 EE FE FF D0 20 07 00 FB FF FF FF FF FF FF FF D0 07 08 00 00 00\n"
    "30 40 D0 08 09 00 9A 99 99 99 99 99 B9 3F D0 0A 0A 00 39 30 00 00 D0 1E 0B 00 DC 05 00 00 D0 1D\n"
    "0C 00 03 02 D0 03 0D 00 96 40 D0 1A 0E 00 01 00 44 33 22 11 66 55 D0 17 0F 00 00 01 02 03 04 05\n"
    "06 07 08 09 0A 0B 0C 0D 0E 0F D0 1C 10 00 96 00 20 00 90 00 11 00 D0 04 12 00 03 00 00 00 61 62\n"
    "63 00 D0 19 13 00 15 00 00 00 E8 03 00 00 78 9C 63 60 18 05 A3 60 14 0C 77 00 00 03 E8 00 01 00\n"
    "D0 0C 14 00 03 00 00 00 01 02 03 00 D0 09 15 00 18 00 00 00 03 00 00 00 D0 12 01 00 01 00 D0 12\n"
    "02 00 03 00 D0 12 01 00 07 00 00 00 D0 09 16 00 18 00 00 00 02 00 00 00 D0 12 01 00 09 00 50 09\n"
    "06 00 00 00 00 00 00 00 00 00 00 00 00 00";

// The dump lines of the values, after the opening banner; byte values are Bytes in normal
// mode and UInt16 values in long mode.
std::string DumpBody(const char* byteLabel) {
    // In long mode bytes come back as UInt16 values, so the dump label of each byte line is passed
    // in; every other line is the same in both modes.
    const std::string b = byteLabel;
    return b + "200  Key: 1\n"
               "UInt16:        4660  Key: 2\n"
               "UInt32:        2309737967  Key: 3\n"
               "UInt64:                       72623859790382856  Key: 4\n"
               "SInt16:        -2  Key: 5\n"
               "SInt32:        -70000  Key: 6\n"
               "SInt64:                       -5  Key: 7\n"
               "Float32:       2.75  Key: 8\n"
               "Float64:       0.1  Key: 9\n"
               "2DecimalFixed: 123.45  Key: 10\n"
               "3DecimalFixed: 1.5  Key: 11\n"
               "Constant:      515  Key: 12\n"
               "PackedTime: 1.5  Key: 13\n"
               "UTCDateTime      Key: 14\n"
               "FunctionFilter   Key: 15\n"
               "CueSpec:         Key: 16\n"
               "Null             Key: 17\n"
               "String:        abc  Key: 18\n"
               "Data.  Length: 21  Uncompressed Length: 1000  Key: 19\n"
               "Data.  Length: 3  Key: 20\n"
               "List Key Value: 21\n"
               "   " + b + "1  Key: 1\n"
               "   " + b + "3  Key: 2\n"
               "   " + b + "7  Key: 1\n"
               "End List\n"
               "List Key Value: 22\n"
               "   " + b + "9  Key: 1\n"
               "   List\n"
               "   End List\n"
               "End List\n";
}

std::string Dump(const Bytes& b) {
    std::ostringstream out;
    // The third argument appears in the banner as "Max Key Size: 65535". The check must return 0
    // for each stream here, and its text output is the dump being compared.
    EXPECT_EQ(ZoCDesc::SanityCheck(b.data(), b.size(), 0xFFFF, true, out), 0u);
    return out.str();
}

// The length shown is the byte count of the whole stream, terminator included: 198 in normal mode
// and 270 in long mode.
std::string Banner(std::size_t length) {
    return "-----------------------------------\n"
           "         ZoCDesc Dump Start         \n"
           "\n"
           "Total Desc Length: " + std::to_string(length) + "  Max Key Size: 65535\n"
           "\n";
}

const char* const kClosing =
    "\n"
    "         ZoCDesc Dump End         \n"
    "-----------------------------------\n"
    "\n";

} // namespace

TEST(DescStream, EveryTypeInNormalMode) {
    const Bytes b = WriteEveryType(false);
    EXPECT_EQ(b, Hex(kNormal));
    // Both the exact bytes and the dump are pinned, so a change in layout or in dump text each
    // fails on its own.
    EXPECT_EQ(Dump(b), Banner(198) + DumpBody("Byte:          ") + kClosing);
}

TEST(DescStream, EveryTypeInLongMode) {
    const Bytes b = WriteEveryType(true);
    EXPECT_EQ(b, Hex(kLong));
    EXPECT_EQ(Dump(b), Banner(270) + DumpBody("UInt16:        ") + kClosing);
}

TEST(DescStream, TheBigEndianFormReadsAndDumpsTheSame) {
    const Bytes le = Hex(kNormal);
    const Bytes be = Hex(kBigEndian);
    // The big-endian bytes must dump exactly like the little-endian ones.
    EXPECT_EQ(Dump(be), Banner(198) + DumpBody("Byte:          ") + kClosing);

    // Walk both streams side by side, into the lists too.
    std::vector<std::pair<ZoCDesc, ZoCDesc>> levels{
        {ZoCDesc::CreateZoCDesc(le.data(), le.size()), ZoCDesc::CreateZoCDesc(be.data(), be.size())}};
    // Counts descriptors visited at every depth, to show the walk entered both lists.
    int compared = 0;
    while (!levels.empty()) {
        // Each stack entry holds a little-endian view and its big-endian twin at the same depth;
        // popping gives a depth-first walk.
        auto [a, b] = levels.back();
        levels.pop_back();
        // NextDesc(0) steps both views forward together, so a length misread in either stream puts
        // them out of step.
        for (; !a.IsTerminator(); a = a.NextDesc(0), b = b.NextDesc(0)) {
            SCOPED_TRACE(a.GetKey());
            // Stops this level if the big-endian stream ends before the little-endian one.
            ASSERT_FALSE(b.IsTerminator());
            EXPECT_TRUE(b.IsOtherEndian());
            EXPECT_EQ(a.GetKey(), b.GetKey());
            EXPECT_EQ(a.GetType(), b.GetType());
            EXPECT_EQ(a.GetDataLength(), b.GetDataLength());
            EXPECT_EQ(a.GetDescLength(), b.GetDescLength());
            EXPECT_EQ(a.ToUInt64(), b.ToUInt64());
            EXPECT_EQ(a.ToSInt64(), b.ToSInt64());
            EXPECT_DOUBLE_EQ(a.ToDouble(), b.ToDouble());
            EXPECT_EQ(a.ToUTCDateTime(), b.ToUTCDateTime());
            EXPECT_EQ(a.ToFuncFilter(), b.ToFuncFilter());
            EXPECT_EQ(a.ToConstant(), b.ToConstant());
            EXPECT_EQ(a.ToPackedTime(), b.ToPackedTime());
            EXPECT_EQ(a.ToCueSpec(), b.ToCueSpec());
            EXPECT_EQ(a.ToNSString(), b.ToNSString());
            // Raw bytes are the same where the type is a byte string.
            const std::uint8_t type = a.GetType();
            // Types 4, 12, 23 and 25 are text, raw data, the function filter and compressed data
            // (type bytes 84, 8C, 97 and 99). Only these are byte strings, so their raw bytes
            // match; the raw bytes of numbers differ in order.
            if (type == 4 || type == 12 || type == 23 || type == 25) {
                EXPECT_EQ(a.ToData(), b.ToData());
            }
            EXPECT_EQ(a.ListItemCount(), b.ListItemCount());
            // Nested lists are pushed and walked after this level ends.
            if (a.IsList()) levels.push_back({a.FirstItem(), b.FirstItem()});
            ++compared;
        }
        // Both streams must end at the same point on each level.
        EXPECT_TRUE(b.IsTerminator());
    }
    // 22 top-level descriptors, plus 3 items in the channel list, plus 2 items (a byte and an
    // empty list) in list 22.
    EXPECT_EQ(compared, 22 + 3 + 2);
    // NextDesc(19) reaches the compressed descriptor, and its decoded data must be the 1000 zeros,
    // so decompression also works from the big-endian form.
    EXPECT_EQ(ZoCDesc::CreateZoCDesc(be.data(), be.size()).NextDesc(19).ToData(), Bytes(1000, 0));
}
