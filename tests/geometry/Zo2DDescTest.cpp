/*
 * Drives the 2D record reader through a delegate that turns each drawing callback into one text
 * line, then compares the joined lines with the expected text. Streams come either from the
 * drawing conversion or from the record writer. Damaged streams are checked for what still gets
 * drawn and for the single log line they produce. findBB is checked for the extents it returns
 * from key-1 records, including nested levels and the descriptor entry point.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConvertedDrawing.h"
#include "ModelRecordWriter.h"
#include "geometry/Zo2DDesc.h"
#include "platform/SystemLog.h"

namespace {

using modelrecords::Bytes;
using modelrecords::Data;
using modelrecords::Writer;

// Copies the bytes instead of casting the pointer, so a float at any offset can be read without
// alignment or aliasing trouble.
float F32(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// %g drops trailing zeros, so 2.0f prints as "2" and -1.0f as "-1", which keeps the expected
// strings short.
std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Records what it is asked to draw, reading each record within the length it is given.
class RecordingDelegate : public Zo2DDescDrawProtocol {
public:
    // One entry per callback, in the order the reader made the calls.
    std::vector<std::string> lines;

    // The converted-drawing test expects a 255 in the source text to arrive here as 65535.
    void setForegroundColor(std::uint16_t r, std::uint16_t g, std::uint16_t b) override {
        lines.push_back("colour " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    // Text, arc and line record only their length, so those cases check only the length the reader
    // passes on.
    void draw2DText(const std::uint8_t*, std::uint32_t length) override { lines.push_back("text " + std::to_string(length)); }
    void draw2DArc(const std::uint8_t*, std::uint32_t length) override { lines.push_back("arc " + std::to_string(length)); }
    void draw2DLine(const std::uint8_t*, std::uint32_t length) override { lines.push_back("line " + std::to_string(length)); }
    // Bounds sit at 0 to 15, the centre at 24 and 28 and the radius at 36, so the radius ends at
    // byte 40; the check makes sure the reader never hands over a shorter circle.
    void draw2DCircle(const std::uint8_t* d, std::uint32_t length) override {
        EXPECT_GE(length, 40u);
        lines.push_back("circle " + Bounds(d) + " centre " + Num(F32(d + 24)) + " " + Num(F32(d + 28)) + " radius " +
                        Num(F32(d + 36)));
    }
    // The point count is at 24, followed by count pairs of floats from 28, 8 bytes a pair; for
    // example 3 points need 28 + 24 = 52 bytes, and the check makes sure the reader never hands
    // over fewer.
    void draw2DPolyLine(const std::uint8_t* d, std::uint32_t length) override {
        std::int32_t n;
        std::memcpy(&n, d + 24, sizeof n);
        EXPECT_LE(28u + 8u * static_cast<std::uint32_t>(n), length);
        std::string text = "polyline " + Bounds(d) + " points";
        for (std::int32_t i = 0; i < n; ++i) text += " " + Num(F32(d + 28 + 8 * i)) + "," + Num(F32(d + 32 + 8 * i));
        lines.push_back(text);
    }

private:
    // Prints the four bound floats in stored order; for the circle at (3, 4) with radius 2 that is
    // [1 6 5 2], that is left, top, right, bottom.
    static std::string Bounds(const std::uint8_t* d) {
        return "[" + Num(F32(d)) + " " + Num(F32(d + 4)) + " " + Num(F32(d + 8)) + " " + Num(F32(d + 12)) + "]";
    }
};

// Every line ends in a newline, so an empty list joins to "", which the cases use for "nothing
// drawn".
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Expects drawDesc to succeed; streams meant to fail call drawDesc directly instead.
std::string Draw(const Bytes& stream) {
    RecordingDelegate d;
    Zo2DDesc reader(&d);
    EXPECT_TRUE(reader.drawDesc(stream.data(), stream.size()));
    return Joined(d.lines);
}

// 2D records made by the drawing conversion: a red line, a green circle and a black polyline.
TEST(Zo2DDesc, DrawsConvertedRecords) {
    // The converted line comes back as a two-point polyline, and the circle's bounds are its
    // centre plus or minus its radius.
    const Bytes stream = converted::Records("line 1 2 5 4 -1 5 rgb 255 0 0\n"
                                            "circle 3 4 0 2 rgb 0 255 0\n"
                                            "polyline 3 0 0 0 10 0 0 10 5 0 rgb 0 0 0\n",
                                            kDWGImport2D);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(Draw(stream), "colour 65535 0 0\n"
                            "polyline [1 2 4 -1] points 1,2 4,-1\n"
                            "colour 0 65535 0\n"
                            "circle [1 6 5 2] centre 3 4 radius 2\n"
                            "colour 0 0 0\n"
                            "polyline [0 5 10 0] points 0,0 10,0 10,5\n");
    // The expected rectangle spans every drawn record: x from 0 to 10, and y from -1 at the line's
    // end to 6 at the circle's top.
    const NSRect bb = Zo2DDesc::findBB(stream.data(), stream.size());
    EXPECT_EQ(bb.origin.x, 0.0f);
    EXPECT_EQ(bb.origin.y, -1.0f);
    EXPECT_EQ(bb.size.width, 10.0f);
    EXPECT_EQ(bb.size.height, 7.0f);
}

// Each case pairs a written stream with the exact callback text it must produce, covering nesting,
// skipped records and colour-only keys.
TEST(Zo2DDesc, WhatIsColouredAndDrawn) {
    struct Case {
        const char* what;
        Bytes stream;
        const char* drawn;
    } cases[] = {
        {"nested lists in stream order, each once",
         Writer()
             .circle(0, 0, 1, 1, 1, 1)
             .open(2)
             .circle(0, 0, 2, 2, 2, 2)
             .open(3)
             .circle(0, 0, 3, 3, 3, 3)
             .close()
             .close()
             .circle(0, 0, 4, 4, 4, 4)
             .bytes(),
         "colour 1 1 1\ncircle [-1 1 1 -1] centre 0 0 radius 1\ncolour 2 2 2\ncircle [-2 2 2 -2] centre 0 0 radius 2\n"
         "colour 3 3 3\ncircle [-3 3 3 -3] centre 0 0 radius 3\ncolour 4 4 4\ncircle [-4 4 4 -4] centre 0 0 radius 4\n"},
        {"a polyline with all-zero bounds is neither coloured nor drawn",
         Writer().polyLine({0, 0, 0, 0}, 9, 9, 9, 0, {1, 1}).bytes(), ""},
        {"keys 6 and 10 set the colour and are not drawn",
         Writer().data(6, Data().floats({1, 2, 3, 4}).u16(5).u16(6).u16(7)).data(10, Data().floats({1, 2, 3, 4}).u16(8).u16(9).u16(10)).bytes(),
         "colour 5 6 7\ncolour 8 9 10\n"},
        {"a record of only its bounds is not coloured", Writer().data(8, Data().floats({1, 2, 3, 4})).bytes(), ""},
        {"text, arc and line", Writer()
                                   .data(5, Data().floats({1, 2, 3, 4}).u16(1).u16(2).u16(3))
                                   .data(7, Data().floats({1, 2, 3, 4}).u16(1).u16(2).u16(3).u32(0))
                                   .data(8, Data().floats({1, 2, 3, 4}).u16(1).u16(2).u16(3).u32(0).u32(0))
                                   .bytes(),
         "colour 1 2 3\ntext 22\ncolour 1 2 3\narc 26\ncolour 1 2 3\nline 30\n"},
        {"the extents are not drawn", Writer().rect2D(1, 1, 2, 3, 4).bytes(), ""},
    };
    // Each case goes through Draw, so each must also return true.
    for (const Case& c : cases) {
        EXPECT_EQ(Draw(c.stream), c.drawn) << c.what;
    }

    // Without a delegate nothing happens.
    const Bytes s = Writer().circle(0, 0, 1, 1, 1, 1).bytes();
    // With a null delegate, drawDesc still reads the whole stream and reports success.
    Zo2DDesc none(nullptr);
    EXPECT_TRUE(none.drawDesc(s.data(), s.size()));
}

// In each damaged case exactly one line is logged. The colour may already be set before the record
// is skipped.
TEST(Zo2DDesc, DamagedRecordsArePassedOver) {
    struct Case {
        const char* what;
        Bytes stream;
        const char* drawn;
        const char* logged;
    } cases[] = {
        {"more points than the record holds",
         Writer().data(11, Data().floats({0, 1, 1, 0}).u16(1).u16(2).u16(3).u16(0).s32(3).floats({0, 0, 1, 1})).bytes(),
         "colour 1 2 3\n", "Model record 11 skipped: polyline points missing"},
        {"a negative point count",
         Writer().data(11, Data().floats({0, 1, 1, 0}).u16(1).u16(2).u16(3).u16(0).s32(-1)).bytes(), "colour 1 2 3\n",
         "Model record 11 skipped: polyline points missing"},
        {"a polyline without its count", Writer().data(11, Data().floats({0, 1, 1, 0}).u16(1).u16(2).u16(3)).bytes(),
         "colour 1 2 3\n", "Model record 11 skipped: polyline points missing"},
        {"a short circle", Writer().data(9, Data().floats({0, 1, 1, 0}).u16(1).u16(2).u16(3).u16(0).floats({1, 1})).bytes(),
         "colour 1 2 3\n", "Model record 9 skipped: a circle needs 40 bytes"},
        {"a record without whole bounds", Writer().data(11, Data().floats({0, 1, 1})).bytes(), "",
         "Model record 11 skipped: a 2D record needs its bounds"},
        {"a line without its colour", Writer().data(8, Data().floats({0, 1, 1, 0}).u16(1)).bytes(), "",
         "Model record 8 skipped: a 2D record needs its bounds and colour"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps one case's log lines out of the next case's count.
        platform::ScopedLogCapture log;
        EXPECT_EQ(Draw(c.stream), c.drawn) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(log.lines()[0], c.logged) << c.what;
    }

    // Through the descriptor entry, which nobody checked: a length field that wraps round
    // 32 bits gives the record no data.
    const Bytes wraps = {0xD0, 0x0C, 0x0B, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00};
    {
        RecordingDelegate d;
        platform::ScopedLogCapture log;
        // Only two things are checked: nothing reaches the delegate and one line is logged. The
        // call's result is not.
        Zo2DDesc(&d).drawDesc(ZoCDesc::CreateZoCDesc(wraps.data(), wraps.size()));
        EXPECT_TRUE(d.lines.empty());
        EXPECT_EQ(log.lines().size(), 1u);
    }

    Bytes bad = Writer().circle(0, 0, 1, 1, 1, 1).bytes();
    bad[5] = 0x7F;  // a length far past the end
    RecordingDelegate d;
    platform::ScopedLogCapture log;
    // A length that runs past the end makes the whole stream fail. Nothing is drawn, and findBB on
    // the same bytes gives zero width.
    EXPECT_FALSE(Zo2DDesc(&d).drawDesc(bad.data(), bad.size()));
    EXPECT_TRUE(d.lines.empty());
    const NSRect none = Zo2DDesc::findBB(bad.data(), bad.size());
    EXPECT_EQ(none.size.width, 0.0f);
}

// Expected values are traced from rect2D's arguments. For example, (1, 10, 20.9, 30.5, 5) gives x
// 10, y 5, width 30.5 - 10 = 20.5 and height 20.9 - 5 = 15.9, cut to 15.
TEST(Zo2DDesc, FindsTheExtents) {
    struct Case {
        const char* what;
        Bytes stream;
        float x, y, width, height;
    } cases[] = {
        {"height cut to a whole number, width not", Writer().rect2D(1, 10, 20.9f, 30.5f, 5).bytes(), 10, 5, 20.5f, 15},
        {"no key-1 descriptor", Writer().circle(0, 0, 1, 1, 1, 1).bytes(), 0, 0, 0, 0},
        {"the last key-1 descriptor of the level wins",
         Writer().rect2D(1, 0, 1, 1, 0).circle(0, 0, 1, 1, 1, 1).rect2D(1, 2, 8, 6, 4).bytes(), 2, 4, 4, 4},
        {"a nested level with extents is returned at once",
         Writer().open(2).rect2D(1, -1, 3, 5, 1).close().rect2D(1, 0, 100, 100, 0).bytes(), -1, 1, 6, 2},
        {"a nested level without extents is not",
         Writer().open(2).circle(0, 0, 1, 1, 1, 1).close().rect2D(1, 0, 100, 100, 0).bytes(), 0, 0, 100, 100},
        {"top below bottom gives a positive height", Writer().rect2D(1, 0, -3.5f, 2, 5).bytes(), 0, 5, 2, 8},
    };
    // EXPECT_FLOAT_EQ allows a few units of rounding, which the subtractions behind the widths can
    // introduce.
    for (const Case& c : cases) {
        const NSRect r = Zo2DDesc::findBB(c.stream.data(), c.stream.size());
        EXPECT_FLOAT_EQ(r.origin.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(r.origin.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(r.size.width, c.width) << c.what;
        EXPECT_FLOAT_EQ(r.size.height, c.height) << c.what;
    }
    // The descriptor entry reads the same stream.
    const Bytes s = Writer().rect2D(1, 10, 20.9f, 30, 5).bytes();
    // With the right edge at 30 instead of 30.5, the width is 20 and the height is still 15, the
    // same as when reading raw bytes.
    const NSRect r = Zo2DDesc::findBB(ZoCDesc::CreateZoCDesc(s.data(), s.size()));
    EXPECT_EQ(r.size.width, 20.0f);
    EXPECT_EQ(r.size.height, 15.0f);

    // An extents record holding only three floats yields a zero width and exactly one log line.
    platform::ScopedLogCapture log;
    const Bytes shortRect = Writer().data(1, Data().floats({1, 2, 3})).bytes();
    EXPECT_EQ(Zo2DDesc::findBB(shortRect.data(), shortRect.size()).size.width, 0.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Model record 1 skipped: extents need four Float32");
}

} // namespace
