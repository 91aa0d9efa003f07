/*
 * Checks the renderer of model record streams. Streams built with a Writer go through RenderDescs
 * against a fake OpenGL that records each call as text. Each record key maps to one kind of call,
 * and lists nest and are drawn in place up to a depth bound. Records whose data does not fit their
 * key are skipped with one log line each, until a count line takes over. A vertex array record
 * stays in effect for later draws until a good array replaces it. The same streams are also read
 * for their extents into a Zo3BoundingBox.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertedDrawing.h"
#include "FakeGL.h"
#include "ModelRecordWriter.h"
#include "geometry/Zo3Object.h"
#include "platform/SystemLog.h"

namespace {

using modelrecords::Bytes;
using modelrecords::Data;
using modelrecords::Writer;
using Calls = std::vector<std::string>;

// Ends every call with a newline, so two call lists compare as one string and a failure shows both
// lists whole.
std::string Joined(const Calls& calls) {
    std::string s;
    for (const std::string& c : calls) s += c + "\n";
    return s;
}

// The calls of rendering a stream given as bytes (after the sanity check).
Calls Render(const Bytes& stream) {
    // Reset clears the calls and state left by earlier cases; without it, the expected lists would
    // have to include them. Render requires success, so it is only for streams that pass the
    // sanity check.
    fakegl::Reset();
    EXPECT_TRUE(RenderDescs(stream.data(), stream.size()));
    return fakegl::Calls();
}

// A vertex array of three vertices, then the record under test.
Writer WithArray() {
    Writer w;
    // Nine floats make three vertices of three coordinates, so draws after this array may use
    // indexes 0 to 2.
    w.vertexArray({0, 0, 0, 1, 0, 0, 0, 1, 0});
    return w;
}

// The call the three-vertex array makes; its stride is written as 0.
const char* kArray = "glInterleavedArrays(0x2A21, 0)";

TEST(ModelRecordRender, CallsOfEveryKey) {
    struct Case {
        const char* what;
        Bytes stream;
        // Each stream holds the record named in its label, and the case lists the exact calls that
        // record makes. A draw follows the array call because the array record comes first. A
        // colour record with no data makes no call, while the record after it is still drawn.
        Calls calls;
    } cases[] = {
        {"10 cull face", Writer().u32(10, 0x405).bytes(), {"glCullFace(0x405)"}},
        {"11 front face", Writer().u32(11, 0x900).bytes(), {"glFrontFace(0x900)"}},
        {"13 colour", Writer().colour(1, 0.5f, 0, 0.25f).bytes(), {"glColor4fv(1, 0.5, 0, 0.25)"}},
        {"15 normal", Writer().normal(0, 0, -1).bytes(), {"glNormal3fv(0, 0, -1)"}},
        {"16 vertex array", WithArray().bytes(), {kArray}},
        {"17 draw arrays", WithArray().data(17, Data().u32(4).s32(0).u32(3)).bytes(), {kArray, "glDrawArrays(4, 0, 3)"}},
        {"18 draw elements", WithArray().triangle(2, 1, 0).bytes(), {kArray, "glDrawElements(4, 3, 0x1405, [2 1 0])"}},
        {"18 with 16-bit indices", WithArray().data(18, Data().u32(1).u32(2).u32(0x1403).u16(0).u16(2)).bytes(),
         {kArray, "glDrawElements(1, 2, 0x1403, [0 2])"}},
        {"22 segment", Writer().segment(0, 15, 0, 20, 15, 0).bytes(),
         {"glBegin(1)", "glVertex3fv(0, 15, 0)", "glVertex3fv(20, 15, 0)", "glEnd()"}},
        {"23 line width", Writer().f32(23, 2.5f).bytes(), {"glLineWidth(2.5)"}},
        {"25 light model", Writer().data(25, Data().u32(0x0B52).s32(1)).bytes(), {"glLightModeli(0xB52, 1)"}},
        {"26 enable", Writer().u32(26, 0x0B44).bytes(), {"glEnable(0xB44)"}},
        {"27 disable", Writer().u32(27, 0x0B50).bytes(), {"glDisable(0xB50)"}},
        {"a colour record without data draws nothing", Writer().raw(13, DescType::kFloat32Vector, {}).u32(26, 1).bytes(),
         {"glEnable(0x1)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Joined(Render(c.stream)), Joined(c.calls)) << c.what;
    }
}

TEST(ModelRecordRender, RecordsThatDrawNothing) {
    Writer w;
    w.extents(0, 0, 0, 1, 1, 1).clipMode(1).clipMode(0);
    // Gives each of these keys the same data of three words; none of them makes a call.
    for (std::uint16_t key : {12, 14, 19, 20, 21, 28, 30, 100, 9, 1}) w.data(key, Data().u32(4).u32(3).u32(0x1405));
    EXPECT_EQ(Joined(Render(w.bytes())), "");

    // Only an extents record: no call at all.
    EXPECT_EQ(Joined(Render(Writer().extents(0, 0, 0, 1, 2, 3).bytes())), "");
}

TEST(ModelRecordRender, NestedListsAreDrawnInPlace) {
    Writer w;
    // Lists opened with open and ended with close are drawn where they stand, so calls inside and
    // after them keep stream order. The empty list adds nothing.
    w.colour(1, 0, 0).open(1).normal(0, 0, 1).open(2).u32(26, 0x0B71).close().close().u32(27, 0x0B71).open(3).close();
    EXPECT_EQ(Joined(Render(w.bytes())), "glColor4fv(1, 0, 0, 1)\nglNormal3fv(0, 0, 1)\nglEnable(0xB71)\n"
                                         "glDisable(0xB71)\n");

    // Lists deeper than the bound are passed over with a log line; the rest is drawn.
    Bytes level = Writer().u32(26, 7).bytes();
    // Wraps the enable record in forty nested lists, deeper than the bound, with two zero bytes
    // after each level.
    for (int i = 0; i < 40; ++i) {
        level = modelrecords::WrapInList(1, level);
        level.push_back(0);
        level.push_back(0);
    }
    Bytes stream = Writer().u32(26, 1).bytes();
    // The last two bytes of the outer stream and of the nested block are dropped, so the enable,
    // the nested block and the disable join into one stream.
    stream.resize(stream.size() - 2);
    stream.insert(stream.end(), level.begin(), level.end() - 2);
    const Bytes tail = Writer().u32(27, 2).bytes();
    stream.insert(stream.end(), tail.begin(), tail.end());
    platform::ScopedLogCapture log;
    // Only the outer enable and disable are drawn, and the nested enable of 7 is never reached.
    // The skipped list is reported once, under its key 1.
    EXPECT_EQ(Joined(Render(stream)), "glEnable(0x1)\nglDisable(0x2)\n");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Model record 1 skipped: lists nested too deep");
}

// Records that do not hold what their key needs are passed over with a log line each; the
// records around them are drawn.
TEST(ModelRecordRender, DamagedRecordsArePassedOver) {
    // Each damaged record yields one log line. With 0x40000001 indices of four bytes, the needed
    // size is 0x100000004 bytes, which wraps to 4 in 32 bits and would match the one index
    // present. A stride of 0x80000000 is one past the largest GLsizei. A draw from first 1 with
    // count 3 needs vertices 1 to 3, but the array holds 0 to 2. A segment with count 3 has only
    // two vertices of data.
    struct Case {
        const char* what;
        Bytes stream;
        Calls calls;
        const char* logged;
    } cases[] = {
        {"short colour", Writer().raw(13, 15, Data().floats({1, 0}).bytes).bytes(), {},
         "Model record 13 skipped: a colour needs four Float32"},
        {"short normal", Writer().raw(15, 15, Data().floats({1}).bytes).bytes(), {},
         "Model record 15 skipped: a normal needs three Float32"},
        {"vertex array without stride", Writer().data(16, Data().u32(0x2A21)).bytes(), {},
         "Model record 16 skipped: a vertex array needs its format and stride"},
        {"unknown vertex format", Writer().data(16, Data().u32(0x1234).u32(0).floats({1, 2, 3})).bytes(), {},
         "Model record 16 skipped: unknown vertex format or stride"},
        {"stride beyond GLsizei", Writer().data(16, Data().u32(0x2A21).u32(0x80000000u).floats({1, 2, 3})).bytes(), {},
         "Model record 16 skipped: unknown vertex format or stride"},
        {"draw before any vertex array", Writer().triangle(0, 1, 2).bytes(), {},
         "Model record 18 skipped: indices missing or of an unknown type"},
        {"index past the vertex array", WithArray().triangle(0, 1, 3).bytes(), {kArray},
         "Model record 18 skipped: index outside the vertex array"},
        {"more indices than the record holds", WithArray().data(18, Data().u32(4).u32(4).u32(0x1405).u32(0).u32(1).u32(2)).bytes(),
         {kArray}, "Model record 18 skipped: indices missing or of an unknown type"},
        {"count that overflows", WithArray().data(18, Data().u32(4).u32(0x40000001u).u32(0x1405).u32(0)).bytes(), {kArray},
         "Model record 18 skipped: indices missing or of an unknown type"},
        {"unknown index type", WithArray().data(18, Data().u32(4).u32(1).u32(0x1406).u32(0)).bytes(), {kArray},
         "Model record 18 skipped: indices missing or of an unknown type"},
        {"no primitive mode", WithArray().data(18, Data().u32(10).u32(1).u32(0x1405).u32(0)).bytes(), {kArray},
         "Model record 18 skipped: indices missing or of an unknown type"},
        {"short draw", WithArray().data(18, Data().u32(4).u32(0)).bytes(), {kArray},
         "Model record 18 skipped: a draw needs mode, count and index type"},
        {"draw arrays past the end", WithArray().data(17, Data().u32(4).s32(1).u32(3)).bytes(), {kArray},
         "Model record 17 skipped: draw outside the vertex array"},
        {"draw arrays from a negative first", WithArray().data(17, Data().u32(4).s32(-1).u32(1)).bytes(), {kArray},
         "Model record 17 skipped: draw outside the vertex array"},
        {"short draw arrays", WithArray().data(17, Data().u32(4).s32(0)).bytes(), {kArray},
         "Model record 17 skipped: a draw needs mode, first and count"},
        {"segment count past its vertices", Writer().data(22, Data().u32(1).u32(3).floats({0, 0, 0, 1, 1, 1})).bytes(), {},
         "Model record 22 skipped: vertices missing"},
        {"segment without count", Writer().data(22, Data().u32(1)).bytes(), {},
         "Model record 22 skipped: vertices need mode and count"},
        {"segment with no primitive mode", Writer().data(22, Data().u32(99).u32(1).floats({0, 0, 0})).bytes(), {},
         "Model record 22 skipped: vertices missing"},
        {"short light model", Writer().data(25, Data().u32(0x0B52)).bytes(), {},
         "Model record 25 skipped: a light model needs name and value"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so each case's single log line is counted on its own.
        platform::ScopedLogCapture log;
        EXPECT_EQ(Joined(Render(c.stream)), Joined(c.calls)) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(log.lines()[0], c.logged) << c.what;
    }
}

TEST(ModelRecordRender, VertexArrayLimitsItsDraws) {
    // Stride 16 over 40 bytes of vertices: vertices start at 0, 16 and (not whole) 32.
    Data array;
    // Format, stride 16, then ten floats, 40 bytes in all. Vertices start whole at bytes 0 and 16,
    // but only two floats remain from byte 32.
    array.u32(0x2A21).u32(16).floats({1, 2, 3, 0, 4, 5, 6, 0, 7, 8});
    const Bytes ok = Writer().data(16, array).data(17, Data().u32(0).s32(0).u32(2)).bytes();
    EXPECT_EQ(Joined(Render(ok)), "glInterleavedArrays(0x2A21, 16)\nglDrawArrays(0, 0, 2)\n");
    ASSERT_EQ(fakegl::state().drawn.size(), 2u);
    // The fake records the vertices drawn. The second starts at byte 16, whose first float is 4.
    EXPECT_EQ(fakegl::state().drawn[1].x, 4.0f);
    platform::ScopedLogCapture log;
    // Count 3 would need the incomplete vertex at byte 32, so the draw is skipped and logged while
    // the array call stays.
    const Bytes past = Writer().data(16, array).data(17, Data().u32(0).s32(0).u32(3)).bytes();
    EXPECT_EQ(Joined(Render(past)), "glInterleavedArrays(0x2A21, 16)\n");
    EXPECT_EQ(log.lines().size(), 1u);

    // A later array replaces the earlier one for the draws after it, and a damaged array
    // leaves the earlier one in place, as OpenGL does.
    const Bytes replaced = Writer()
                               .vertexArray({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3})
                               .vertexArray({9, 9, 9})
                               .triangle(0, 0, 1)
                               .data(16, Data().u32(0x1234).u32(0))
                               .triangle(0, 0, 0)
                               .bytes();
    // The second array holds one vertex, so triangle(0, 0, 1) is skipped against it. The damaged
    // array makes no call, and the one-vertex array still serves triangle(0, 0, 0).
    EXPECT_EQ(Joined(Render(replaced)), std::string(kArray) + "\n" + kArray + "\nglDrawElements(4, 3, 0x1405, [0 0 0])\n");
}

// The vertex array handed to OpenGL is the record's own bytes, not a copy.
TEST(ModelRecordRender, ArraysAreHandedOver) {
    const Bytes stream = WithArray().triangle(0, 1, 2).bytes();
    Render(stream);
    // Header of the vertex array: flags, type, key (2), length (4); then format and stride.
    EXPECT_EQ(fakegl::state().arrayPointer, stream.data() + 8 + 8);
}

TEST(ModelRecordRender, RefusesStreamsThatFailTheSanityCheck) {
    Bytes stream = Writer().colour(1, 0, 0).bytes();
    stream[4] = 0x40;  // the colour's length now runs far past the end
    platform::ScopedLogCapture log;
    fakegl::Reset();
    EXPECT_FALSE(RenderDescs(stream.data(), stream.size()));
    EXPECT_TRUE(fakegl::Calls().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind from position 0 tests only the prefix, so the rest of the message may vary.
    EXPECT_EQ(log.lines()[0].rfind("RenderDescs: model records refused", 0), 0u) << log.lines()[0];
    // A null stream of length zero is refused too.
    EXPECT_FALSE(RenderDescs(nullptr, 0));
}

// The descriptor entry takes streams nobody checked: a record whose length field claims more
// than the buffer (up to wrapping round 32 bits) has no data.
TEST(ModelRecordRender, UncheckedStreamWithALengthPastTheEnd) {
    const Bytes stream = {0xD0, 0x0C, 0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00};
    platform::ScopedLogCapture log;
    fakegl::Reset();
    // CreateZoCDesc wraps the bytes without the sanity check, so the renderer must catch the bad
    // length itself. Nothing is drawn, and one line is logged.
    RenderDescs(ZoCDesc::CreateZoCDesc(stream.data(), stream.size()));
    EXPECT_TRUE(fakegl::Calls().empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(ModelRecordRender, ManyDamagedRecordsLogOnce) {
    Writer w;
    // Forty colour records of one Float32 each, every one too short.
    for (int i = 0; i < 40; ++i) w.raw(13, 15, Data().floats({1}).bytes);
    platform::ScopedLogCapture log;
    Render(w.bytes());
    // Sixteen records are logged one by one, then one line counts the other 24, so 40 damaged
    // records give 17 lines.
    ASSERT_EQ(log.lines().size(), 17u);
    EXPECT_EQ(log.lines().back(), "Model records: 24 more records skipped");
}

// Records made by the drawing conversion from a known drawing: a red triangle and a blue line.
TEST(ModelRecordRender, ConvertedDrawing) {
    const Bytes stream = converted::Records(converted::kTriangleAndLine);
    ASSERT_FALSE(stream.empty());
    // The triangle is one indexed draw after its colour and normal, and the line is a begin-end
    // pair of two vertices.
    EXPECT_EQ(Joined(Render(stream)),
              "glInterleavedArrays(0x2A21, 0)\n"
              "glColor4fv(1, 0, 0, 1)\n"
              "glNormal3fv(-0, -0, -1)\n"
              "glDrawElements(4, 3, 0x1405, [2 1 0])\n"
              "glColor4fv(0, 0, 1, 1)\n"
              "glBegin(1)\n"
              "glVertex3fv(0, 15, 0)\n"
              "glVertex3fv(20, 15, 0)\n"
              "glEnd()\n");
    const auto& drawn = fakegl::state().drawn;
    // Five vertices are drawn: the triangle's three in index order 2, 1, 0, then the line's two.
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].y, 10.0f);  // index 2: (0, 10, 0)
    EXPECT_EQ(drawn[1].x, 10.0f);  // index 1: (10, 0, 0)

    Zo3BoundingBox box;
    // The byte-stream entry reads the extents of the whole drawing, from the origin to (20, 15,
    // 0), the far end of the line.
    EXPECT_TRUE(GetDescBoundingBox(box, stream.data(), stream.size()));
    EXPECT_EQ(box.min, (Zo3Point3D{0, 0, 0}));
    EXPECT_EQ(box.max, (Zo3Point3D{20, 15, 0}));
    EXPECT_FALSE(box.empty);
}

TEST(ModelRecordExtents, ReadsTheExtentsItemOfAList) {
    struct Case {
        const char* what;
        Bytes stream;
        bool result;
        bool touched;
        // A 28-byte extents item adds a flag word after the six floats. With 1 the box is filled
        // but marked empty and the result is false; 0x100 counts as clear. An item under 24 bytes
        // is treated like a missing one.
        bool empty;
    } cases[] = {
        {"six Float32", Writer().open(5).colour(1, 1, 1).extents(1, 2, 3, 4, 5, 6).close().bytes(), true, true, false},
        {"28 bytes, flag set", Writer().open(5).data(24, Data().floats({1, 2, 3, 4, 5, 6}).u32(1)).close().bytes(), false,
         true, true},
        {"28 bytes, flag clear", Writer().open(5).data(24, Data().floats({1, 2, 3, 4, 5, 6}).u32(0x100)).close().bytes(),
         true, true, false},
        {"no extents item", Writer().open(5).colour(1, 1, 1).close().bytes(), false, false, false},
        {"extents item under 24 bytes", Writer().open(5).data(24, Data().floats({1, 2, 3, 4, 5})).close().bytes(), false,
         false, false},
    };
    for (const Case& c : cases) {
        Zo3BoundingBox box;
        // Presetting min to -9 lets a case tell whether the reader wrote the box at all. An
        // untouched box must also still be empty.
        box.min = {-9, -9, -9};
        const bool result = GetDescBoundingBox(box, ZoCDesc::CreateZoCDesc(c.stream.data(), c.stream.size()));
        EXPECT_EQ(result, c.result) << c.what;
        if (c.touched) {
            EXPECT_EQ(box.min, (Zo3Point3D{1, 2, 3})) << c.what;
            EXPECT_EQ(box.max, (Zo3Point3D{4, 5, 6})) << c.what;
            EXPECT_EQ(box.empty, c.empty) << c.what;
        } else {
            EXPECT_EQ(box.min, (Zo3Point3D{-9, -9, -9})) << c.what;
            EXPECT_TRUE(box.empty) << c.what;
        }
    }
    // A descriptor that is not a list.
    const Bytes flat = Writer().extents(1, 2, 3, 4, 5, 6).bytes();
    Zo3BoundingBox box;
    EXPECT_FALSE(GetDescBoundingBox(box, ZoCDesc::CreateZoCDesc(flat.data(), flat.size())));
    EXPECT_TRUE(box.empty);
    // The same record at the top level of a stream of bytes.
    EXPECT_TRUE(GetDescBoundingBox(box, flat.data(), flat.size()));
    EXPECT_EQ(box.max, (Zo3Point3D{4, 5, 6}));
}

} // namespace
