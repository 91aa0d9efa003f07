// The bytes a conversion writes: blob header, 3D and 2D records, extents and end marker, and
// what the devices make of lines, shells, meshes, colours, layers and circles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConversionTestSupport.h"
#include "core/ZoBlob.h"

namespace {

using namespace convtest;
using Bytes = std::vector<std::uint8_t>;

// A single red line in 3D gives, in order: a clip-mode record, a colour, one segment, the extents
// and the two-byte end marker.
TEST(ModelBlob, HeaderAndThe3DRecordsOfALine) {
    const Conversion c = convert(scripted("line 1 2 5 4 -1 5 color 1\n"));
    ASSERT_TRUE(c.blob) << c.output;
    EXPECT_EQ(c.output, "");
    const Bytes expected = {
        0xD0, 0x12, 0x1D, 0x00, 0x01, 0x00,                                      // clip mode 1
        0xD0, 0x0F, 0x0D, 0x00, 0x10, 0x00, 0x00, 0x00,                          // colour
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
        0xD0, 0x0C, 0x16, 0x00, 0x20, 0x00, 0x00, 0x00,                          // segment
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xA0, 0x40,  // 1, 2, 5
        0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0xA0, 0x40,  // 4, -1, 5
        0xD0, 0x0C, 0x18, 0x00, 0x18, 0x00, 0x00, 0x00,                          // extents
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0xA0, 0x40,  // 1, -1, 5
        0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xA0, 0x40,  // 4, 2, 5
        0x00, 0x00,
    };
    EXPECT_EQ(c.records(), expected);
    const Bytes all = c.bytes();
    // Class 0, subclass 0, version 0 written as 255, index 1, total length; stamped.
    EXPECT_EQ(Bytes(all.begin() + 2, all.begin() + 6), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(Bytes(all.begin() + 12, all.begin() + 14), Bytes({0xFF, 0x00}));
    EXPECT_EQ(Bytes(all.begin() + 16, all.begin() + 20), Bytes({0x01, 0, 0, 0}));
    // The total length is the 24-byte header plus the records. The checksum must equal
    // ComputeCheckSum over the whole blob and be non-zero, and Sanity must report 0.
    EXPECT_EQ(c.blob->GetHeader()->totalLength, 24 + expected.size());
    EXPECT_EQ(c.blob->GetHeader()->checksum, ZoBlob::ComputeCheckSum(all));
    EXPECT_NE(c.blob->GetHeader()->checksum, 0);
    EXPECT_EQ(ZoBlob::Sanity(c.blob, 0, 0, 1, all.size()), 0u);
}

// The vertices (0,0,0), (1,0,0), (0,1,0) run counter-clockwise seen from +z, so their loop normal
// is +z. The records carry it as (0,0,-1), with the indices written 2, 1, 0.
TEST(ModelBlob, TheRecordsOfATriangle) {
    const Conversion c = convert(scripted("shell 3 0 0 0 1 0 0 0 1 0 1 3 0 1 2 color 5\n"));
    ASSERT_TRUE(c.blob);
    // The vertex array's 44 bytes are an 8-byte lead plus three 12-byte vertices.
    Bytes expected = {0xD0, 0x12, 0x1D, 0x00, 0x01, 0x00,
                      0xD0, 0x0C, 0x10, 0x00, 0x2C, 0x00, 0x00, 0x00,  // vertex array, 44 bytes
                      0x21, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    putF(expected, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    put(expected, {0xD0, 0x0F, 0x0D, 0x00, 0x10, 0x00, 0x00, 0x00});
    putF(expected, {0, 0, 1, 1});  // colour 5: blue
    put(expected, {0xD0, 0x0F, 0x0F, 0x00, 0x0C, 0x00, 0x00, 0x00});
    putF(expected, {-0.0f, -0.0f, -1});  // the negated counter-clockwise normal
    put(expected, {0xD0, 0x0C, 0x12, 0x00, 0x18, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0x03, 0, 0, 0, 0x05, 0x14, 0, 0,
                   0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x00, 0, 0, 0});  // indices reversed
    put(expected, {0xD0, 0x0C, 0x18, 0x00, 0x18, 0x00, 0x00, 0x00});
    putF(expected, {0, 0, 0, 1, 1, 0});
    put(expected, {0, 0});
    EXPECT_EQ(c.records(), expected);
}

// In 2D the line (1,2)–(4,-1) becomes a two-point polyline whose box is left 1, top 2, right 4,
// bottom -1. The circle at (3,4) with radius 2 gives the box 1, 6, 5, 2. The final extents
// rectangle 1, 6, 5, -1 covers both.
TEST(ModelBlob, The2DRecordsOfALineAndACircle) {
    const Conversion c = convert(scripted("line 1 2 5 4 -1 5 color 1\ncircle 3 4 0 2 color 1 fill 1\n"), kDWGImport2D);
    ASSERT_TRUE(c.blob);
    Bytes expected = {0xD0, 0x0C, 0x0B, 0x00, 0x2C, 0x00, 0x00, 0x00};  // polyline, 28 + 2 x 8
    putF(expected, {1, 2, 4, -1});
    // Following the oracle's layout: red 0xFFFF, green 0, blue 0, not filled, and a point count of
    // 2.
    put(expected, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0});
    putF(expected, {1, 2, 4, -1});
    put(expected, {0xD0, 0x0C, 0x09, 0x00, 0x28, 0x00, 0x00, 0x00});  // circle, 40 bytes
    putF(expected, {1, 6, 5, 2});
    put(expected, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0});  // red, padding zero
    putF(expected, {3, 4});
    put(expected, {0x01, 0x00, 0x00, 0x00});  // filled, padding zero
    putF(expected, {2});
    put(expected, {0xD0, 0x0C, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00});  // extents rectangle
    putF(expected, {1, 6, 5, -1});
    put(expected, {0, 0});
    EXPECT_EQ(c.records(), expected);
}

// An empty drawing still gives an extents record. The 3D minimum stays at 1e20 above the -1e20
// maximum, while the 2D rectangle spans ±1e20.
TEST(ModelBlob, AnEmptyDrawing) {
    Bytes threeD = {0xD0, 0x0C, 0x18, 0x00, 0x18, 0x00, 0x00, 0x00};
    putF(threeD, {1e20f, 1e20f, 1e20f, -1e20f, -1e20f, -1e20f});
    put(threeD, {0, 0});
    Bytes twoD = {0xD0, 0x0C, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00};
    putF(twoD, {-1e20f, 1e20f, 1e20f, -1e20f});
    put(twoD, {0, 0});
    const std::string empty = std::string(TINDRA_TEST_DATA) + "/dwg/empty_r12.dxf";
    // Import type 7, which has no name, produces the 2D records.
    for (const auto& [type, expected] : {std::pair{kDWGImport3D, threeD}, std::pair{kDWGImport2D, twoD},
                                         std::pair{static_cast<DWGImportType>(7), twoD}}) {
        // The empty drawing is tried both as an empty script and as an empty R12 DXF read by path.
        for (const std::string& drawing : {scripted(""), std::string()}) {
            Conversion c;
            if (drawing.empty()) {
                ::testing::internal::CaptureStdout();
                c.blob = DWGToBlob(empty.c_str(), type);
                c.output = ::testing::internal::GetCapturedStdout();
            } else {
                c = convert(drawing, type);
            }
            ASSERT_TRUE(c.blob) << c.output;
            EXPECT_EQ(c.records(), expected) << type;
            EXPECT_EQ(c.blob->GetHeader()->totalLength, 24 + expected.size());
        }
    }
}

TEST(Device3D, PolylinesMeshesAndNormals) {
    {
        // Three points give two segments and one point gives none, yet each polyline writes its
        // own colour record.
        const auto r = records(convert(scripted("polyline 3 0 0 0 1 0 0 1 1 0\npolyline 1 5 5 5\n")).records());
        const auto segments = recordsOf(r, 22);
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_EQ(recordsOf(r, 13).size(), 2u);
        // The second segment runs from (1,0,0) to (1,1,0): x1 sits at float 2, y1 at 3 and y2 at
        // 6, after the two leading integers.
        EXPECT_EQ(segments[1].f(2), 1.0f);  // starts at the second point
        EXPECT_EQ(segments[1].f(3), 0.0f);
        EXPECT_EQ(segments[1].f(6), 1.0f);
    }
    {
        // A 2 by 2 mesh gives four vertices and two triangles, whose indices are (2,1,0) and
        // (1,2,3).
        const auto r = records(convert(scripted("mesh 2 2 0 0 0 1 0 0 0 1 0 1 1 0\n")).records());
        const auto arrays = recordsOf(r, 16);
        ASSERT_EQ(arrays.size(), 1u);
        EXPECT_EQ(arrays[0].data.size(), 8u + 4 * 12);
        const auto triangles = recordsOf(r, 18);
        ASSERT_EQ(triangles.size(), 2u);
        EXPECT_EQ((std::vector<std::uint32_t>{triangles[0].u(3), triangles[0].u(4), triangles[0].u(5)}),
                  (std::vector<std::uint32_t>{2, 1, 0}));
        EXPECT_EQ((std::vector<std::uint32_t>{triangles[1].u(3), triangles[1].u(4), triangles[1].u(5)}),
                  (std::vector<std::uint32_t>{1, 2, 3}));
        // colour, normal, triangle for each
        EXPECT_EQ(r[2].key, 13);
        EXPECT_EQ(r[3].key, 15);
        EXPECT_EQ(r[4].key, 18);
    }
    // A given normal against the negated loop normal is written negated; one along it as given.
    for (const char* given : {"0 0 1", "0 0 -1"}) {
        const auto r = records(
            convert(scripted(std::string("shell 3 0 0 0 1 0 0 0 1 0 1 3 0 1 2 normals ") + given + "\n")).records());
        const auto normals = recordsOf(r, 15);
        ASSERT_EQ(normals.size(), 1u) << given;
        EXPECT_EQ(normals[0].f(2), -1.0f) << given;
    }
}

// Each 8-bit channel becomes v×257/65535: 240 gives 61680, 128 gives 32896. White and the
// near-white 241/250/255 come out black, while 240/255/255 keeps its colour. Alpha is always 1.
TEST(Device3D, ColoursAndNearWhite) {
    const struct {
        const char* option;
        float r, g, b;
    } cases[] = {
        {"rgb 241 250 255", 0, 0, 0},
        {"rgb 240 255 255", static_cast<float>(61680 / 65535.0), 1, 1},
        {"rgb 255 255 255", 0, 0, 0},
        {"color 7", 0, 0, 0},
        {"color 2", 1, 1, 0},
        {"lostlayer", 0, 0, 0},  // by layer on a layer that cannot be opened: the foreground
        {"rgb 1 128 254", static_cast<float>(257 / 65535.0), static_cast<float>(32896 / 65535.0),
         static_cast<float>(65278 / 65535.0)},
    };
    for (const auto& c : cases) {
        const auto colours = recordsOf(records(convert(scripted(std::string("line 0 0 0 1 1 1 ") + c.option + "\n")).records()), 13);
        ASSERT_EQ(colours.size(), 1u) << c.option;
        EXPECT_EQ(colours[0].f(0), c.r) << c.option;
        EXPECT_EQ(colours[0].f(1), c.g) << c.option;
        EXPECT_EQ(colours[0].f(2), c.b) << c.option;
        EXPECT_EQ(colours[0].f(3), 1.0f) << c.option;
    }
}

// Expected: 1 before the first segment, 0 for layer "-a", nothing new for "-b", 1 for "c", nothing
// for the lost layer, and 0 again for "-a". So names starting with '-' select mode 0, others mode
// 1, and a record is written only when the mode changes.
TEST(Device3D, ClipModeFollowsLayerNames) {
    const auto r = records(convert(scripted("line 0 0 0 1 0 0\n"
                                            "line 0 0 0 2 0 0 layer -a\n"
                                            "line 0 0 0 3 0 0 layer -b\n"
                                            "line 0 0 0 4 0 0 layer c\n"
                                            "line 0 0 0 5 0 0 lostlayer\n"
                                            "line 0 0 0 6 0 0 layer -a\n"))
                               .records());
    std::vector<int> modes;  // mode records, and -1 for each segment
    for (const Record& rec : r) {
        if (rec.key == 29) modes.push_back(rec.data[0]);
        if (rec.key == 22) modes.push_back(-1);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, -1, 0, -1, -1, 1, -1, -1, 0, -1}));
}

TEST(Device2D, RecordsOfPolylinesCirclesAndShells) {
    {
        // The first polyline's points span a box of left 0, top 5, right 10, bottom 0. The single
        // point (7,8,9) still gives a record with a count of 1 and an all-zero box, its x 7 stored
        // after the header fields.
        const auto r = records(convert(scripted("polyline 3 0 0 0 10 0 0 10 5 0\npolyline 1 7 8 9\n"), kDWGImport2D).records());
        const auto lines = recordsOf(r, 11);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ((std::vector<float>{lines[0].f(0), lines[0].f(1), lines[0].f(2), lines[0].f(3)}),
                  (std::vector<float>{0, 5, 10, 0}));
        EXPECT_EQ((std::vector<float>{lines[1].f(0), lines[1].f(1), lines[1].f(2), lines[1].f(3)}),
                  (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(lines[1].u(6), 1u);
        EXPECT_EQ(lines[1].f(7), 7.0f);
    }
    {
        // Shells and meshes leave only the extents.
        const auto r = records(
            convert(scripted("shell 3 0 0 0 1 0 0 0 1 0 1 3 0 1 2\nmesh 2 2 0 0 0 1 0 0 0 1 0 1 1 0\n"), kDWGImport2D)
                .records());
        // Only the extents-rectangle record, key 1, is left.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].key, 1);
    }
    {
        // A circle in a tilted plane cannot be a circle record: it is tessellated.
        const auto r = records(convert(scripted("circle 0 0 0 1 normal 1 0 0\n"), kDWGImport2D).records());
        // With normal (1,0,0) the circle lies in the y-z plane, so in plan it is a 129-point
        // polyline lying on x = 0.
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].key, 11);
        EXPECT_EQ(r[0].u(6), 129u);
        EXPECT_EQ(r[0].f(0), r[0].f(2));  // a line in plan: left == right == 0
    }
}

} // namespace
