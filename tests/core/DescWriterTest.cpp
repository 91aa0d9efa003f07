// The descriptor writer: the exact bytes of every type in normal and long mode, lists and
// their length patching, counted lists, range lists, compressed data, and failure reporting.

#include <gtest/gtest.h>

#include "core/DescTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZoCDescStream.h"
#include "core/ZoChannelBits.h"
#include "core/ZoDMXBits.h"
#include "core/ZoOBufferStream.h"
#include "platform/Text.h"

namespace {

using namespace desctest;

Bytes Written(const ZoCDescStream& w) {
    ZoOBufferStream* s = w.GetStream();
    return Bytes(s->GetBuffer(), s->GetBuffer() + s->GetPosition());
}

// Runs `write` on a fresh writer in the given mode and returns the bytes it wrote.
template <typename F>
Bytes Write(bool longMode, F write) {
    ZoCDescStream w(16, longMode);
    write(w);
    EXPECT_FALSE(w.Failed());
    return Written(w);
}

// The python3 zlib module's compress() of the bytes, as an independent check.
Bytes PythonCompress(const Bytes& data) {
    std::string hex;
    for (std::uint8_t b : data) {
        char item[3];
        std::snprintf(item, sizeof item, "%02x", b);
        hex += item;
    }
    const std::string command =
        "/usr/bin/python3 -c \"import zlib,sys;sys.stdout.write(zlib.compress(bytes.fromhex('" + hex + "')).hex())\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    Bytes result;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) result.push_back(static_cast<std::uint8_t>(std::stoi(out.substr(i, 2), nullptr, 16)));
    return result;
}

} // namespace

TEST(DescWriter, SingleValuesInBothModes) {
    struct Case {
        const char* name;
        void (*write)(ZoCDescStream&);
        const char* normal;
        const char* longMode;
    };
    const Case cases[] = {
        {"UInt32 key 1", [](ZoCDescStream& w) { w.WriteUInt32(1, 258); }, "51 93 02 01 00 00", "D0 13 01 00 02 01 00 00"},
        {"UInt32 key 0", [](ZoCDescStream& w) { w.WriteUInt32(0, 258); }, "50 93 02 01 00 00", "50 93 02 01 00 00"},
        {"UInt16", [](ZoCDescStream& w) { w.WriteUInt16(2, 0x1234); }, "52 92 34 12", "D0 12 02 00 34 12"},
        {"UInt64", [](ZoCDescStream& w) { w.WriteUInt64(4, 0x0102030405060708ull); },
         "54 9F 08 07 06 05 04 03 02 01", "D0 1F 04 00 08 07 06 05 04 03 02 01"},
        {"SInt16", [](ZoCDescStream& w) { w.WriteSInt16(5, -2); }, "55 85 FE FF", "D0 05 05 00 FE FF"},
        {"SInt32", [](ZoCDescStream& w) { w.WriteSInt32(6, -70000); }, "56 86 90 EE FE FF", "D0 06 06 00 90 EE FE FF"},
        {"SInt64", [](ZoCDescStream& w) { w.WriteSInt64(7, -5); }, "57 A0 FB FF FF FF FF FF FF FF",
         "D0 20 07 00 FB FF FF FF FF FF FF FF"},
        {"Float32", [](ZoCDescStream& w) { w.WriteFloat32(8, 2.75f); }, "58 87 00 00 30 40", "D0 07 08 00 00 00 30 40"},
        {"Float64", [](ZoCDescStream& w) { w.WriteFloat64(9, 0.1); }, "59 88 9A 99 99 99 99 99 B9 3F",
         "D0 08 09 00 9A 99 99 99 99 99 B9 3F"},
        {"2DecFixed", [](ZoCDescStream& w) { w.Write2DecFixed(10, 12345); }, "5A 8A 39 30 00 00", "D0 0A 0A 00 39 30 00 00"},
        {"3DecFixed", [](ZoCDescStream& w) { w.Write3DecFixed(11, 1500); }, "5B 9E DC 05 00 00", "D0 1E 0B 00 DC 05 00 00"},
        {"Constant", [](ZoCDescStream& w) { w.WriteConstant(12, 0x0203); }, "5C 9D 03 02", "D0 1D 0C 00 03 02"},
        {"PackedTime", [](ZoCDescStream& w) { w.WritePackedTime(13, 0x4096); }, "5D 83 96 40", "D0 03 0D 00 96 40"},
        {"UTCDateTime", [](ZoCDescStream& w) { w.WriteUTCDateTime(14, UTCDateTime{1, 0x11223344, 0x5566}); },
         "5E 9A 01 00 44 33 22 11 66 55", "D0 1A 0E 00 01 00 44 33 22 11 66 55"},
        {"FuncFilter",
         [](ZoCDescStream& w) {
             ZoFuncFilter f;
             for (int i = 0; i < 16; ++i) f.bytes[i] = static_cast<std::uint8_t>(i);
             w.WriteFuncFilter(15, f);
         },
         "5F 97 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
         "D0 17 0F 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"},
        // Keys above 15 take the 16-bit key in both modes.
        {"CueSpec key 16", [](ZoCDescStream& w) { w.WriteCueSpec(16, 0x00200096); }, "D0 9C 10 00 96 00 20 00",
         "D0 1C 10 00 96 00 20 00"},
        {"CueSpec key 149 is 2DecFixed", [](ZoCDescStream& w) { w.WriteCueSpec(149, 7); }, "D0 8A 95 00 07 00 00 00",
         "D0 0A 95 00 07 00 00 00"},
        {"CueNumber list 2 cue 1.5", [](ZoCDescStream& w) { w.WriteCueNumber(3, 2, 1.5f); }, "53 9C 96 00 20 00",
         "D0 1C 03 00 96 00 20 00"},
        {"CueNumber cue 12.34", [](ZoCDescStream& w) { w.WriteCueNumber(3, 12.34f); }, "53 9C D2 04 00 00",
         "D0 1C 03 00 D2 04 00 00"},
        {"Keyword", [](ZoCDescStream& w) { w.WriteKeyword(17); }, "90 00 11 00", "90 00 11 00"},
        {"Keyword short key", [](ZoCDescStream& w) { w.WriteKeyword(2); }, "12 00", "90 00 02 00"},
        {"Keyword 0 writes nothing", [](ZoCDescStream& w) { w.WriteKeyword(0); }, "", ""},
        {"Byte", [](ZoCDescStream& w) { w.WriteByte(1, 200); }, "31 C8", "D0 12 01 00 C8 00"},
        {"Byte key 0", [](ZoCDescStream& w) { w.WriteByte(0, 7); }, "30 07", "50 92 07 00"},
        {"Byte key 20", [](ZoCDescStream& w) { w.WriteByte(20, 7); }, "B0 07 14 00", "D0 12 14 00 07 00"},
        {"Boolean", [](ZoCDescStream& w) { w.WriteBoolean(4, true); }, "34 01", "D0 12 04 00 01 00"},
        {"Boolean false skipped", [](ZoCDescStream& w) { w.WriteBoolean(4, false, true); }, "", ""},
        {"Float32 zero skipped", [](ZoCDescStream& w) { w.WriteFloat32(4, 0.0f, true); }, "", ""},
        {"Text", [](ZoCDescStream& w) { w.WriteCString(2, "abc"); }, "52 84 03 00 61 62 63 00",
         "D0 04 02 00 03 00 00 00 61 62 63 00"},
        {"Empty text key 0", [](ZoCDescStream& w) { w.WriteCString(0, ""); }, "50 84 00 00", "50 84 00 00"},
        {"Empty text key 2 is a keyword", [](ZoCDescStream& w) { w.WriteCString(2, nullptr); }, "12 00", "90 00 02 00"},
        {"Empty text skipped", [](ZoCDescStream& w) { w.WriteCString(2, "", true); }, "", ""},
        {"Length-byte text", [](ZoCDescStream& w) {
             const std::uint8_t p[] = {2, 'h', 'i'};
             w.WritePString(3, p);
         },
         "53 84 02 00 68 69", "D0 04 03 00 02 00 00 00 68 69"},
        {"Raw data, odd length padded", [](ZoCDescStream& w) {
             const std::uint8_t raw[] = {1, 2, 3};
             w.WriteDesc(20, 12, raw, 3);
         },
         "D0 8C 14 00 03 00 01 02 03 00", "D0 0C 14 00 03 00 00 00 01 02 03 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexText(Write(false, c.write)), HexText(Hex(c.normal)));
        EXPECT_EQ(HexText(Write(true, c.write)), HexText(Hex(c.longMode)));
    }
}

TEST(DescWriter, ChoosingWritersPicksTheSmallestForm) {
    struct Case {
        const char* name;
        void (*write)(ZoCDescStream&);
        const char* bytes;
    };
    const Case cases[] = {
        {"UInt 300", [](ZoCDescStream& w) { w.WriteUInt(5, 300); }, "55 92 2C 01"},
        {"UInt 0 skipped", [](ZoCDescStream& w) { w.WriteUInt(5, 0, true); }, ""},
        {"UInt 0", [](ZoCDescStream& w) { w.WriteUInt(5, 0); }, "35 00"},
        {"UInt 255", [](ZoCDescStream& w) { w.WriteUInt(5, 255); }, "35 FF"},
        {"UInt 2^16", [](ZoCDescStream& w) { w.WriteUInt(5, 0x10000); }, "55 93 00 00 01 00"},
        {"UInt 2^32 + 1", [](ZoCDescStream& w) { w.WriteUInt(5, 0x100000001ull); }, "55 9F 01 00 00 00 01 00 00 00"},
        {"SInt -1", [](ZoCDescStream& w) { w.WriteSInt(3, -1); }, "53 85 FF FF"},
        {"SInt 100", [](ZoCDescStream& w) { w.WriteSInt(3, 100); }, "33 64"},
        {"SInt 128", [](ZoCDescStream& w) { w.WriteSInt(3, 128); }, "53 85 80 00"},
        {"SInt -40000", [](ZoCDescStream& w) { w.WriteSInt(3, -40000); }, "53 86 C0 63 FF FF"},
        {"SInt 2^31", [](ZoCDescStream& w) { w.WriteSInt(3, 0x80000000ll); }, "53 A0 00 00 00 80 00 00 00 00"},
        {"Float 3.0 is an integer", [](ZoCDescStream& w) { w.WriteFloat(3, 3.0); }, "33 03"},
        {"Float -3.0", [](ZoCDescStream& w) { w.WriteFloat(3, -3.0); }, "53 85 FD FF"},
        {"Float 2.5 fits single", [](ZoCDescStream& w) { w.WriteFloat(3, 2.5); }, "53 87 00 00 20 40"},
        {"Float 0.1 needs double", [](ZoCDescStream& w) { w.WriteFloat(3, 0.1); }, "53 88 9A 99 99 99 99 99 B9 3F"},
        {"Float 1e10 is whole but not 32-bit", [](ZoCDescStream& w) { w.WriteFloat(3, 1e10); },
         "53 87 F9 02 15 50"},
        {"Float 0 skipped", [](ZoCDescStream& w) { w.WriteFloat(3, 0.0, true); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexText(Write(false, c.write)), HexText(Hex(c.bytes)));
    }
}

TEST(DescWriter, ListsPatchTheirLength) {
    // The 32-bit placeholder shrinks to a 16-bit length in normal mode.
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) {
                  EXPECT_TRUE(w.OpenList(4));
                  w.WriteByte(1, 9);
                  w.CloseList(false);
              })),
              "54 81 04 00 31 09 00 00");
    // A long key keeps its place; an empty nested list holds only its terminator.
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) {
                  w.OpenList(300);
                  w.OpenList(0);
                  w.CloseList(false);
                  w.CloseList(false);
              })),
              "D0 81 2C 01 08 00 50 81 02 00 00 00 00 00");
    // Long mode: a counted list with a 32-bit length and the item count patched in.
    EXPECT_EQ(HexText(Write(true, [](ZoCDescStream& w) {
                  w.OpenList(4);
                  w.WriteByte(1, 9);
                  w.OpenList(0);
                  w.CloseList(false);
                  w.CloseList(false);
              })),
              "D0 09 04 00 18 00 00 00 02 00 00 00 D0 12 01 00 09 00 50 09 06 00 00 00 00 00 00 00 00 00 00 00");
    // A list longer than 0xFFFF keeps its 32-bit length field.
    ZoCDescStream big(16, false);
    big.OpenList(1);
    const Bytes blob(70000, 0x42);
    big.WriteDesc(0, 12, blob.data(), static_cast<std::uint32_t>(blob.size()));
    big.CloseList(false);
    const Bytes b = Written(big);
    EXPECT_EQ(HexText(Bytes(b.begin(), b.begin() + 12)), "51 01 78 11 01 00 50 0C 70 11 01 00");
    EXPECT_EQ(b.size(), 6u + 0x11178);
}

TEST(DescWriter, OddContentOfAnOpenDescriptorIsPaddedAndCounted) {
    ZoCDescStream w(16, false);
    ASSERT_TRUE(w.OpenDesc(7, 20));  // a UInt8 vector filled through the stream
    w.GetStream()->Write("abc", 3);
    w.CloseDesc(false);
    EXPECT_EQ(HexText(Written(w)), "57 94 04 00 61 62 63 00");
    // A fixed-size descriptor opened as a container leaves no trace when closed.
    ZoCDescStream f(16, false);
    f.WriteByte(1, 1);
    f.OpenDesc(2, 19);
    f.CloseDesc(false);
    EXPECT_EQ(HexText(Written(f)), "31 01");
}

TEST(DescWriter, DroppingEmptyListsAndTheDepthLimit) {
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) {
                  w.WriteByte(1, 1);
                  w.OpenList(2);
                  w.CloseList(true);
              })),
              "31 01");
    // In long mode the count placeholder makes a list never empty.
    EXPECT_EQ(HexText(Write(true, [](ZoCDescStream& w) {
                  w.OpenList(0);
                  w.CloseList(true);
              })),
              "50 09 06 00 00 00 00 00 00 00 00 00");
    // Only the most recently opened descriptor counts as empty: an outer list whose inner
    // list was dropped is kept.
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) {
                  w.OpenList(1);
                  w.OpenList(2);
                  w.CloseList(true);
                  w.CloseList(true);
              })),
              "51 81 02 00 00 00");
    // With no list open, CloseList appends a terminator.
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) { w.CloseList(true); })), "00 00");

    for (bool longMode : {false, true}) {
        ZoCDescStream w(16, longMode);
        for (int i = 0; i < 32; ++i) ASSERT_TRUE(w.OpenList(1));
        const std::uint32_t before = w.GetStream()->GetPosition();
        EXPECT_FALSE(w.OpenList(1));
        EXPECT_FALSE(w.OpenDesc(1, 1));
        EXPECT_EQ(w.GetStream()->GetPosition(), before);
        for (int i = 0; i < 32; ++i) w.CloseList(false);
        EXPECT_TRUE(w.Terminate());
        EXPECT_FALSE(w.GetDesc().IsNullDescriptor());
        EXPECT_EQ(w.GetDesc().ListItemCount(), 1u);
    }
}

TEST(DescWriter, RangeListsAndBitSets) {
    ZoChannelBits channels;
    for (int n : {1, 2, 3, 7}) channels.Set(n - 1, true);
    // Runs inside the list are signed, the last one unsigned.
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) { EXPECT_TRUE(w.WriteChannelBits(6, channels, false)); })),
              "56 81 08 00 31 01 32 03 31 07 00 00");
    // A run from 128 up: an SInt16 inside the list, a Byte as its last item.
    ZoDMXBits dmx;
    for (int n : {128, 129, 200}) dmx.Set(n - 1, true);
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) { w.WriteDMXBits(1, dmx, false); })),
              "51 81 0A 00 51 85 80 00 32 02 31 C8 00 00");
    // An empty set: an empty list, or nothing when dropped.
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) { w.WriteDMXBits(1, ZoDMXBits(), false); })),
              "51 81 02 00 00 00");
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) { w.WriteDMXBits(1, ZoDMXBits(), true); })), "");
    // The whole channel set is one run.
    ZoChannelBits all;
    all.SetAll();
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) { w.WriteChannelBits(2, all, false); })),
              "52 81 08 00 31 01 52 92 D0 07 00 00");
    // A falling run is written from its lowest number.
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) {
                  w.OpenRangeList(3);
                  for (int v : {9, 8, 7, 20}) w.AddRangeValue(v);
                  w.CloseRangeList(false);
              })),
              "53 81 08 00 31 07 32 03 31 14 00 00");
}

TEST(DescWriter, CompressedDataMatchesZlibOrStaysPlain) {
    const Bytes zeros(1000, 0);
    const Bytes b = Write(false, [&](ZoCDescStream& w) { w.WriteCompressedData(19, zeros.data(), 1000); });
    const Bytes zlib = PythonCompress(zeros);
    ASSERT_FALSE(zlib.empty());
    Bytes expected = Hex("D0 99 13 00");
    const std::uint32_t length = static_cast<std::uint32_t>(zlib.size() + 4);
    expected.push_back(static_cast<std::uint8_t>(length));
    expected.push_back(static_cast<std::uint8_t>(length >> 8));
    for (std::uint8_t x : Hex("E8 03 00 00")) expected.push_back(x);
    expected.insert(expected.end(), zlib.begin(), zlib.end());
    if (expected.size() % 2) expected.push_back(0);
    EXPECT_EQ(HexText(b), HexText(expected));

    // Ten bytes that zlib cannot shrink stay plain data (type 12).
    const Bytes noise = Hex("8F 13 C2 77 05 E9 3A B1 64 D0");
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) { w.WriteCompressedData(2, noise.data(), 10); })),
              "52 8C 0A 00 8F 13 C2 77 05 E9 3A B1 64 D0");
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) { w.WriteCFData(2, std::span<const std::uint8_t>()); })), "");
}

TEST(DescWriter, PlatformTextsAreWrittenOnlyInAscii) {
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) { w.WriteCFString(2, platform::Text("abc")); })),
              "52 84 03 00 61 62 63 00");
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) { w.WriteCFString(2, platform::Text("caf\xC3\xA9")); })), "");
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) { w.WriteCFString(2, platform::Text()); })), "12 00");
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) { w.WriteCFString(2, platform::Text(), true); })), "");
    EXPECT_EQ(HexText(Write(false, [](ZoCDescStream& w) { w.WriteCFString(0, platform::Text("")); })), "50 84 00 00");
}

TEST(DescWriter, CopiesWholeDescriptors) {
    const Bytes source = Hex("52 84 03 00 61 62 63 00 00 00");
    const ZoCDesc d = ZoCDesc::CreateZoCDesc(source.data(), source.size());
    EXPECT_EQ(HexText(Write(false, [&](ZoCDescStream& w) {
                  w.OpenList(1);
                  w.WriteDesc(d);
                  w.WriteDesc(d.NextDesc(0));  // a terminator copies nothing
                  w.CloseList(false);
              })),
              "51 81 0A 00 52 84 03 00 61 62 63 00 00 00");
    // A descriptor cut short by its buffer is not copied, and the writer reports it.
    ZoCDescStream w(16, false);
    w.WriteDesc(ZoCDesc::CreateZoCDesc(source.data(), 6));
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(w.GetStream()->GetPosition(), 0u);
}

TEST(DescWriter, LostBytesAreReported) {
    // A stream that refuses to grow: it does not own its buffer after a detach.
    ZoOBufferStream stream(64);
    std::free(stream.DetachBuffer());
    ZoCDescStream w(&stream, false);
    w.WriteByte(1, 1);
    EXPECT_TRUE(w.Failed());
    EXPECT_FALSE(w.Terminate());
    EXPECT_TRUE(w.GetDesc().IsNullDescriptor());

    // A list whose content was lost and that is then dropped as empty: the stream's own
    // failure flag is cleared by the rewind, but the writer still reports the loss.
    ZoOBufferStream small(8);
    std::free(small.DetachBuffer());
    ZoCDescStream v(&small, false);
    EXPECT_TRUE(v.OpenList(1));
    v.WriteUInt32(2, 5);
    v.CloseList(true);
    EXPECT_TRUE(v.Failed());
    EXPECT_FALSE(v.Terminate());

    // Bytes promised by a length but not given: nothing written, the loss reported.
    ZoCDescStream missing(16, false);
    missing.WriteDesc(1, 12, nullptr, 4);
    EXPECT_EQ(missing.GetStream()->GetPosition(), 0u);
    EXPECT_TRUE(missing.Failed());

    // A healthy writer reports success and hands out the checked stream.
    ZoCDescStream ok(16, false);
    ok.WriteUInt32(1, 258);
    EXPECT_TRUE(ok.Terminate());
    EXPECT_EQ(ok.GetDesc().ToUInt32(), 258u);
}

TEST(DescWriter, GetDescRefusesAStreamThatFailsTheCheck) {
    ZoCDescStream w(16, false);
    w.OpenList(1);
    w.WriteByte(1, 1);
    // The list is never closed: its length keeps the 0xFFFFFFFF placeholder.
    w.Terminate();
    EXPECT_TRUE(w.GetDesc().IsNullDescriptor());
}

// Counts DescDone calls, as a subclass would use the hook.
class CountingWriter : public ZoCDescStream {
public:
    CountingWriter() : ZoCDescStream(16, false) {}
    std::vector<std::uint32_t> depths;

protected:
    void DescDone(std::uint32_t depth) override { depths.push_back(depth); }
};

TEST(DescWriter, DescDoneFollowsEveryCompleteItem) {
    CountingWriter w;
    w.WriteByte(1, 1);
    w.OpenList(2);
    w.WriteUInt16(1, 300);
    w.CloseList(false);
    EXPECT_EQ(w.depths, (std::vector<std::uint32_t>{0, 1, 0, 0}));
}
