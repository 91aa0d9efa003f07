// Drawings read by the kit stand-in: DXF drawings made by ezdxf read as ezdxf reads them, bad
// drawings refused or thinned with warnings, the scripted test form.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <cmath>
#include <clocale>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConversionTestSupport.h"
#include "DxfOracle.h"
#include "KitTestSupport.h"
#include "PythonOracle.h"
#include "dwg/kit/OdDbEntities.h"

namespace {

using kittest::KitSession;

// Test drawings live in the dwg subfolder of the directory that TINDRA_TEST_DATA names.
std::string dataFile(const char* name) { return std::string(TINDRA_TEST_DATA) + "/dwg/" + name; }

// Counts model-space entities by DXF type name, which are the same keys the ezdxf script prints,
// so the two maps compare directly.
std::map<std::string, int> countKinds(const OdDbDatabase& db) {
    std::map<std::string, int> counts;
    for (const OdDbEntityPtr& e : db.modelSpace()->entities()) ++counts[e->dxfName()];
    return counts;
}

// Produces the same "rgb R G B" or "aci N" text that DxfOracle stores per layer, so colours are
// compared as strings.
std::string colourText(const OdCmEntityColor& c) {
    if (c.isByColor()) {
        return "rgb " + std::to_string(c.red()) + " " + std::to_string(c.green()) + " " + std::to_string(c.blue());
    }
    return "aci " + std::to_string(c.colorIndex());
}

class EzdxfDrawings : public ::testing::TestWithParam<const char*> {};

// Each file is read by both ezdxf and the kit. Drawn kinds must match in count, every other kind
// ezdxf reports must have produced a "<KIND> is not drawn" warning, and the kit may hold no kind
// that ezdxf did not count.
TEST_P(EzdxfDrawings, ReadAsEzdxfReadsThem) {
    const std::string path = dataFile(GetParam());
    const dxforacle::Reading expected = dxforacle::read(path);
    ASSERT_TRUE(expected.ok) << "ezdxf could not read " << path;

    KitSession kit;
    OdDbDatabasePtr db = kit.services.readFile(path.c_str());
    ASSERT_TRUE(db);

    const std::map<std::string, int> got = countKinds(*db);
    // Matches the DRAWN set in DxfOracle's script.
    const std::set<std::string> drawn = {"LINE", "POLYLINE", "LWPOLYLINE", "CIRCLE", "ARC",
                                         "ELLIPSE", "3DFACE", "SOLID", "TRACE", "INSERT"};
    for (const auto& [kind, n] : expected.counts) {
        if (drawn.count(kind)) {
            EXPECT_EQ(got.count(kind) ? got.at(kind) : 0, n) << kind;
        } else {
            EXPECT_TRUE(kit.services.warned(kind + " is not drawn")) << kind;
        }
    }
    for (const auto& [kind, n] : got) EXPECT_TRUE(expected.counts.count(kind)) << kind << " " << n;

    // The oracle upper-cases layer names, and the kit's layer lookup is given those names as they
    // are.
    for (const auto& [name, colour] : expected.layers) {
        OdSmartPtr<OdDbLayerTableRecord> layer = odrxCast<OdDbLayerTableRecord>(db->findLayer(name.c_str()).openObject());
        ASSERT_TRUE(layer) << name;
        EXPECT_EQ(colourText(layer->color()), colour) << name;
    }

    ASSERT_TRUE(expected.hasExtents);
    OdGeExtents3d box;
    // getGeomExtents must succeed; its box is then flattened into the oracle's min-then-max order.
    EXPECT_EQ(db->modelSpace()->getGeomExtents(box), eOk);
    const double got6[6] = {box.minPoint().x, box.minPoint().y, box.minPoint().z,
                            box.maxPoint().x, box.maxPoint().y, box.maxPoint().z};
    // The tolerance scales with the largest extent span but never drops below a span of 1. A
    // drawing 50 units wide gets 0.05, and one 0.2 units wide still gets 0.001.
    double size = 1;
    for (int i = 0; i < 3; ++i) size = std::max(size, expected.extents[i + 3] - expected.extents[i]);
    // ezdxf measures curves on their cubic Bezier form, a few 1e-4 of a radius off the circle.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got6[i], expected.extents[i], 1e-3 * size) << i;
    // Files whose name contains "_all" have exactly one paper-space entity skipped;
    // rotated_view.dxf has none.
    EXPECT_EQ(db->skippedPaperSpaceEntities(), std::string(GetParam()).find("_all") != std::string::npos ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, EzdxfDrawings, ::testing::Values("r12_all.dxf", "r2000_all.dxf", "rotated_view.dxf"),
                         [](const auto& info) { return oracle::testName(info.param); });

TEST(DxfReader, ActiveViewportAndInsertedBlocks) {
    KitSession kit;
    OdDbDatabasePtr db = kit.services.readFile(dataFile("rotated_view.dxf").c_str());
    OdDbViewportTableRecord* vp = db->activeViewport();
    const OdGeVector3d d = vp->viewDirection().normal();
    // A direction along (1, 1, 1) normalises to 1/sqrt(3) in each component, and the 30 degree
    // twist is compared in radians.
    EXPECT_NEAR(d.x, 1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(d.z, 1 / std::sqrt(3.0), 1e-12);
    EXPECT_EQ(vp->target(), OdGePoint3d(2, 3, 4));
    EXPECT_NEAR(vp->viewTwist(), 30 * 3.141592653589793 / 180, 1e-12);

    db = kit.services.readFile(dataFile("r2000_all.dxf").c_str());
    // Block lookup is expected to ignore case: the same block is found both as "inner" and as
    // "Inner".
    ASSERT_TRUE(db->findBlock("inner"));
    EXPECT_EQ(db->findBlock("Inner")->origin(), OdGePoint3d(1, 0, 0));
    EXPECT_EQ(db->findBlock("Inner")->entities().size(), 2u);
    int arrays = 0;
    for (const OdDbEntityPtr& e : db->modelSpace()->entities()) {
        // Exactly one insert in r2000_all.dxf must be an array whose copies() is 6.
        if (auto* ref = dynamic_cast<OdDbBlockReferenceEntity*>(e.get()); ref && ref->copies() == 6) ++arrays;
    }
    EXPECT_EQ(arrays, 1);
}

// --- Bad drawings -----------------------------------------------------------------------------

std::string entities(const std::string& body) {
    // DXF is a sequence of group-code and value line pairs. These helpers wrap a body in an
    // ENTITIES section, optionally preceded by a BLOCKS section, and end the file with EOF.
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}
std::string blocksAndEntities(const std::string& blocks, const std::string& body) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n" + entities(body);
}
std::string block(const std::string& name, const std::string& body) {
    // Every block has its base at the origin, while insert places its copy at (x, 0, 0) so that
    // copies can differ in position.
    return "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n30\n0\n" + body + "0\nENDBLK\n";
}
std::string insert(const std::string& name, int x = 0) {
    return "0\nINSERT\n2\n" + name + "\n10\n" + std::to_string(x) + "\n20\n0\n30\n0\n";
}
// A line on layer 0 from (0, 0, 0) to (1, 1, 0), used as a marker that must survive around bad
// input.
const std::string kLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";

TEST(DxfReader, BrokenStructureIsAKitErrorNamingTheLine) {
    // The truncated case keeps 60 of 62 bytes (21 for the section header plus 41 for kLine), so
    // the file ends right after the last group code with its value missing.
    const struct {
        const char* what;
        std::string bytes;
        OdResult code;
        const char* text;
    } cases[] = {
        {"one byte", "0", eInvalidDxf, "line 1"},
        {"no number as group code", "0\nSECTION\n2\nENTITIES\nabc\nLINE\n", eInvalidDxf, "line 5: a group code is no number"},
        {"group code out of range", "0\nSECTION\n2\nENTITIES\n5000\nLINE\n", eInvalidDxf, "out of range"},
        {"truncated in an entity", entities(kLine).substr(0, 60), eInvalidDxf, "ends"},
        {"no ENDSEC", "0\nSECTION\n2\nENTITIES\n" + kLine, eInvalidDxf, "ends inside the ENTITIES"},
        {"record without code 0", "999\nnote\n1\nX\n", eInvalidDxf, "line 3: a record must start"},
        {"no section", "0\nEOF\n", eInvalidDxf, "no section"},
        {"unknown top record", "0\nLINE\n", eInvalidDxf, "SECTION expected"},
        {"block inside entities", entities("0\nBLOCK\n"), eInvalidDxf, "inside a list"},
        {"binary DWG", std::string("AC1015\0\0\0\0\0\x01", 12), eDwgNotReadable, "DWG drawings cannot be read by this build"},
        {"one other byte", "A", eUnknownDrawingFormat, "is not a drawing"},
        {"text", "hello world\n", eUnknownDrawingFormat, "is not a drawing"},
    };
    // Every case must throw an OdError, so a successful read is a failure. The description must
    // contain the given fragment, and some fragments name the offending line.
    for (const auto& c : cases) {
        KitSession kit;
        try {
            kit.read(c.bytes);
            ADD_FAILURE() << c.what << ": read";
        } catch (const OdError& e) {
            EXPECT_EQ(e.code(), c.code) << c.what;
            EXPECT_NE(e.description().str().find(c.text), std::string::npos) << c.what << ": " << e.description().str();
        }
    }
}

// Both files go through readFile from disk: an empty file must fail with eEndOfFile and a missing
// one with eCantOpenFile.
TEST(DxfReader, EmptyAndMissingFilesAreKitErrors) {
    oracle::TempDir dir;
    oracle::writeFile(dir.file("empty.dxf"), std::string());
    KitSession kit;
    for (const auto& [path, code] : {std::pair{dir.file("empty.dxf"), eEndOfFile},
                                     std::pair{dir.file("missing.dxf"), eCantOpenFile}}) {
        try {
            kit.services.readFile(path.c_str());
            ADD_FAILURE() << path;
        } catch (const OdError& e) {
            EXPECT_EQ(e.code(), code) << path;
        }
    }
}

TEST(DxfReader, BadEntitiesAreLeftOutWithAWarning) {
    // A polyface (flag 64) with three vertices and one face whose third index, 9, lies past them.
    const std::string polyfaceBadIndex =
        "0\nPOLYLINE\n70\n64\n71\n3\n72\n1\n"
        "0\nVERTEX\n70\n192\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n70\n192\n10\n1\n20\n0\n30\n0\n"
        "0\nVERTEX\n70\n192\n10\n0\n20\n1\n30\n0\n0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n9\n0\nSEQEND\n";
    // A 3 by 3 mesh (flag 16) needs nine vertices but gives only one.
    const std::string meshBadCount =
        "0\nPOLYLINE\n70\n16\n71\n3\n72\n3\n0\nVERTEX\n70\n64\n10\n0\n20\n0\n30\n0\n0\nSEQEND\n";
    const struct {
        const char* what;
        std::string entity;
        const char* warning;
    } cases[] = {
        {"NaN coordinate", "0\nLINE\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n", "LINE left out"},
        {"text as coordinate", "0\nLINE\n10\n1,5\n20\n0\n", "a number cannot be read"},
        {"huge coordinate", "0\nLINE\n10\n1e300\n20\n0\n30\n0\n", "out of range"},
        {"infinite radius", "0\nCIRCLE\n10\n0\n20\n0\n40\ninf\n", "CIRCLE left out"},
        {"face index out of range", polyfaceBadIndex, "face index is out of range"},
        {"mesh count", meshBadCount, "does not match"},
        // 2^62 + 2^32 + 1 by 2^63 - 2^33 + 2 wraps round to the two vertices given.
        {"mesh size wrapping round", "0\nPOLYLINE\n70\n17\n71\n4611686022722355201\n72\n9223372028264841218\n"
                                     "0\nVERTEX\n10\n0\n0\nVERTEX\n10\n1\n0\nSEQEND\n", "the mesh's size is out of range"},
        {"mesh size beyond 16 bits", "0\nPOLYLINE\n70\n16\n71\n32768\n72\n1\n0\nVERTEX\n10\n0\n0\nSEQEND\n",
         "the mesh's size is out of range"},
        {"mesh size above the vertices", "0\nPOLYLINE\n70\n16\n71\n2\n72\n1\n0\nVERTEX\n10\n0\n0\nSEQEND\n",
         "does not match"},
        {"face index of the least 64-bit number",
         "0\nPOLYLINE\n70\n64\n0\nVERTEX\n70\n192\n10\n0\n0\nVERTEX\n70\n192\n10\n1\n0\nVERTEX\n70\n192\n20\n1\n"
         "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n-9223372036854775808\n0\nSEQEND\n",
         "face index is out of range"},
        {"array too large", "0\nINSERT\n2\nB\n70\n100000\n71\n100000\n", "array is too large"},
        {"huge scale", "0\nINSERT\n2\nB\n41\n1e200\n", "scale factor"},
        {"degenerate ellipse", "0\nELLIPSE\n10\n0\n20\n0\n11\n0\n21\n0\n40\n0.5\n", "degenerate"},
        {"stray vertex", "0\nVERTEX\n10\n0\n", "outside a polyline"},
    };
    // Each bad entity sits between two marker lines, so the reader must drop exactly that entity
    // and carry on. Both markers, and nothing else, must remain, and the expected warning must be
    // among those raised.
    for (const auto& c : cases) {
        KitSession kit;
        OdDbDatabasePtr db = kit.read(entities(kLine + c.entity + kLine));
        ASSERT_TRUE(db) << c.what;
        EXPECT_EQ(countKinds(*db)["LINE"], 2) << c.what;
        EXPECT_EQ(db->modelSpace()->entities().size(), 2u) << c.what;
        EXPECT_TRUE(kit.services.warned(c.warning)) << c.what << ": " << ::testing::PrintToString(kit.services.warnings);
    }
}

// A layer colour may hold any 64-bit number: its sign is dropped only within the colour numbers.
TEST(DxfReader, LayerColoursOfAnyNumber) {
    // A negative layer colour means the layer is off. The least 64-bit number has no positive
    // counterpart, and both it and the greatest are expected to read as colour 7; -1 reads as an
    // off layer of colour 1.
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                               "0\nLAYER\n2\nMin\n62\n-9223372036854775808\n"
                               "0\nLAYER\n2\nMax\n62\n9223372036854775807\n"
                               "0\nLAYER\n2\nOffRed\n62\n-1\n"
                               "0\nENDTAB\n0\nENDSEC\n";
    KitSession kit;
    OdDbDatabasePtr db = kit.read(tables + entities(kLine));
    const struct {
        const char* name;
        bool off;
        const char* colour;
    } layers[] = {{"Min", true, "aci 7"}, {"Max", false, "aci 7"}, {"OffRed", true, "aci 1"}};
    for (const auto& l : layers) {
        OdSmartPtr<OdDbLayerTableRecord> layer = odrxCast<OdDbLayerTableRecord>(db->findLayer(l.name).openObject());
        ASSERT_TRUE(layer) << l.name;
        EXPECT_EQ(layer->isOff(), l.off) << l.name;
        EXPECT_EQ(colourText(layer->color()), l.colour) << l.name;
    }
}

// The project's own hostile drawings, which also seed the DXF reader's fuzz target: counts and
// indices that overflow or wrap round, arrays and nestings beyond their bounds, numbers beyond
// every range. Each bad entity is left out with a warning; the two marker lines and whatever
// else is sound are read, drawn and converted.
TEST(DxfReader, HostileDrawingsKeepTheirSoundEntities) {
    // kept is checked right after reading. leftOut is compared with the number of warnings
    // containing " left out: ", one per dropped entity.
    const struct {
        const char* file;
        std::size_t kept;      // entities in model space, the two marker lines among them
        std::size_t leftOut;   // entities left out as they were read
        std::vector<const char*> warnings;
    } cases[] = {
        {"mesh_size_wraps.dxf", 2, 1, {"POLYLINE left out: the mesh's size is out of range"}},
        {"mesh_sizes.dxf", 2, 8, {"the mesh's size is out of range", "the mesh's vertex count does not match its size"}},
        {"polyface_indices.dxf", 2, 4, {"POLYLINE left out: a face index is out of range"}},
        {"insert_arrays.dxf", 4, 5,
         {"the insert's array is too large", "a coordinate is out of range", "a scale factor is out of range",
          "into itself", "does not define (Nowhere)"}},
        {"huge_numbers.dxf", 6, 4,
         {"a coordinate is out of range", "a number cannot be read", "a whole number cannot be read",
          "LAYER table entry"}},
    };
    for (const auto& c : cases) {
        const std::string path = dataFile((std::string("hostile/") + c.file).c_str());
        KitSession kit;
        OdDbDatabasePtr db = kit.services.readFile(path.c_str());
        ASSERT_TRUE(db) << c.file;
        EXPECT_EQ(db->modelSpace()->entities().size(), c.kept) << c.file;
        std::size_t leftOut = 0;
        for (const std::string& w : kit.services.warnings) leftOut += w.find(" left out: ") != std::string::npos;
        EXPECT_EQ(leftOut, c.leftOut) << c.file << ": " << ::testing::PrintToString(kit.services.warnings);

        // The visit budget bounds how much the drawing walk does, so nested and arrayed inserts in
        // these files finish quickly.
        db->setVisitBudget(20000);
        const auto device = kittest::drawDatabase(db.get());
        for (const char* w : c.warnings) {
            EXPECT_TRUE(kit.services.warned(w)) << c.file << ": " << w << " in " << ::testing::PrintToString(kit.services.warnings);
        }
        int markers = 0;
        for (const kittest::Piece& p : device->of(kittest::Piece::kPolyline)) {
            // A marker is a two-point polyline equal to one of the two marker lines, and at least
            // two such polylines must be drawn.
            markers += p.points == std::vector<OdGePoint3d>{{0, 0, 0}, {1, 1, 0}} ||
                       p.points == std::vector<OdGePoint3d>{{2, 0, 0}, {3, 1, 0}};
        }
        EXPECT_GE(markers, 2) << c.file;

        // The whole file also goes through the full conversion, which must produce a blob; what
        // the conversion printed is shown on failure.
        const convtest::Conversion converted = convtest::convert(oracle::readText(path));
        EXPECT_TRUE(converted.blob) << c.file << ": " << converted.output;
    }
}

TEST(DxfReader, ToleratedForms) {
    // Each variant must still yield a LINE and raise no warning at all. In the "no EOF" case,
    // cutting the last 6 characters removes the final "0\nEOF\n" pair, which leaves ENDSEC as the
    // last record.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"lone CR at the end", entities(kLine) + "\r"},
        {"CR LF lines", [] {
             std::string s = entities(kLine), out;
             for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         }()},
        {"no EOF", entities(kLine).substr(0, entities(kLine).size() - 6)},
        {"byte-order mark and comments", "\xEF\xBB\xBF" "999\nmade by hand\n" + entities(kLine)},
        {"blank lines and padded codes", "  0\nSECTION\n\n  2\nENTITIES\n" + kLine + "0\nENDSEC\n0\nEOF\n"},
        {"polyline without SEQEND", entities("0\nPOLYLINE\n70\n8\n0\nVERTEX\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n10\n1\n20\n"
                                             "1\n30\n1\n" + kLine)},
    };
    for (const auto& c : cases) {
        KitSession kit;
        OdDbDatabasePtr db = kit.read(c.bytes);
        ASSERT_TRUE(db) << c.what;
        EXPECT_GE(countKinds(*db)["LINE"], 1) << c.what;
        EXPECT_TRUE(kit.services.warnings.empty()) << c.what;
    }
}

TEST(DxfReader, InsertCyclesAndDepthAreBounded) {
    // A inserts B, B inserts A.
    const std::string cycle = blocksAndEntities(block("A", kLine + insert("B")) + block("B", kLine + insert("A", 5)),
                                                insert("A"));
    // A chain of 20 blocks, each inserting the next.
    std::string chain;
    // Each Ci holds a marker line and, except C19, an insert of C(i+1) at x = 1, so the nesting
    // goes 20 deep.
    for (int i = 0; i < 20; ++i) chain += block("C" + std::to_string(i), kLine + (i < 19 ? insert("C" + std::to_string(i + 1), 1) : ""));
    // Ten levels, each inserting the one below ten times: 10^10 lines.
    std::string fan;
    for (int i = 0; i < 10; ++i) {
        std::string body = i == 0 ? kLine : "";
        if (i > 0)
            for (int k = 0; k < 10; ++k) body += insert("F" + std::to_string(i - 1), k);
        fan += block("F" + std::to_string(i), body);
    }
    const struct {
        const char* what;
        std::string bytes;
        const char* warning;
    } cases[] = {
        {"cycle", cycle, "into itself"},
        {"chain", blocksAndEntities(chain, insert("C0")), "deeper than 16"},
        {"fan-out", blocksAndEntities(fan, insert("F9")), "too many entities"},
        {"missing block", entities(insert("Nowhere")), "does not define (Nowhere)"},
        {"arrays of an empty block", blocksAndEntities(block("E", ""), [] {
             std::string many;
             // 200 inserts of a 256 by 256 array, that is 65,536 copies each and about 13 million
             // in all, of a block that holds nothing.
             for (int i = 0; i < 200; ++i) many += "0\nINSERT\n2\nE\n70\n256\n71\n256\n";
             return many;
         }()), "too many entities"},
    };
    // Each case gets a 20,000-visit budget. Computing the extents and drawing together must take
    // under 5 seconds, produce at most 20,000 pieces and raise the expected warning.
    for (const auto& c : cases) {
        KitSession kit;
        OdDbDatabasePtr db = kit.read(c.bytes);
        ASSERT_TRUE(db) << c.what;
        db->setVisitBudget(20000);
        const auto start = std::chrono::steady_clock::now();
        OdGeExtents3d box;
        db->modelSpace()->getGeomExtents(box);
        const auto device = kittest::drawDatabase(db.get());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        EXPECT_LE(device->pieces.size(), 20000u) << c.what;
        EXPECT_TRUE(kit.services.warned(c.warning)) << c.what << ": " << ::testing::PrintToString(kit.services.warnings);
    }
}

// An entity of many points costs a walk as many visits as its points make: arrays of a long
// polyline, of bulged segments or of circles stop after the points of the budget, in the drawing
// and in the extents, not after as many entities.
TEST(DxfReader, EntitiesOfManyPointsSpendTheBudgetByTheirPoints) {
    std::string longLine = "0\nLWPOLYLINE\n8\n0\n90\n1000\n";
    // 1000 vertices whose x cycles through 0 to 9 and whose y cycles through 0 to 6, so one copy
    // stays within a 10 by 7 box.
    for (int i = 0; i < 1000; ++i) longLine += "10\n" + std::to_string(i % 10) + "\n20\n" + std::to_string(i % 7) + "\n";
    std::string bulged = "0\nLWPOLYLINE\n8\n0\n90\n10\n";
    // Ten vertices alternating between x = 0 and x = 1, each with bulge 0.9, so every segment is
    // an arc rather than a straight step.
    for (int i = 0; i < 10; ++i) bulged += "10\n" + std::to_string(i % 2) + "\n20\n0\n42\n0.9\n";
    const std::string circle = "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n";
    // 10,000 copies, one every 10 units along x.
    const std::string array = "0\nINSERT\n2\nB\n10\n0\n20\n0\n30\n0\n70\n100\n71\n100\n44\n10\n45\n10\n";
    const std::uint64_t budget = 20000;
    for (const std::string& entity : {longLine, bulged, circle}) {
        KitSession kit;
        OdDbDatabasePtr db = kit.read(blocksAndEntities(block("B", entity), array));
        ASSERT_TRUE(db);
        db->setVisitBudget(budget);
        OdGeExtents3d box;
        db->modelSpace()->getGeomExtents(box);
        const auto device = kittest::drawDatabase(db.get());
        std::uint64_t points = 0;
        for (const auto& piece : device->pieces) points += piece.points.size();
        // The drawn points must fall between half the budget and twice the budget plus some slack.
        // Charging per entity instead of per point would let 10,000 copies of many points each far
        // exceed that.
        EXPECT_GT(points, budget / 2) << entity.substr(0, 20);
        EXPECT_LE(points, 2 * budget + 200) << entity.substr(0, 20);
        // The extents end among the first rows of copies, as the drawing does.
        EXPECT_LT(box.maxPoint().y, 200) << entity.substr(0, 20);
        EXPECT_TRUE(kit.services.warned("too many entities")) << entity.substr(0, 20);
    }
}

TEST(DxfReader, ANestingOfSixteenInsertsIsDrawn) {
    std::string chain;
    // Seventeen blocks, each holding a marker line plus an insert of the next block; the last
    // block holds only its line.
    for (int i = 0; i < 17; ++i) chain += block("C" + std::to_string(i), kLine + (i < 16 ? insert("C" + std::to_string(i + 1), 1) : ""));
    KitSession kit;
    OdDbDatabasePtr db = kit.read(blocksAndEntities(chain, insert("C0")));
    const auto device = kittest::drawDatabase(db.get());
    // C0 at depth 1 ... C15 at depth 16; C16 would be the 17th.
    EXPECT_EQ(device->pieces.size(), 16u);
    EXPECT_TRUE(kit.services.warned("deeper than 16"));
}

TEST(DxfReader, NumbersReadTheSameUnderAnyLocale) {
    const std::string text = entities("0\nCIRCLE\n10\n1.5\n20\n-2.25\n30\n0\n40\n0.75\n");
    // de_DE uses a decimal comma, so a reader that followed the current locale would misread
    // "1.5".
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // The text that setlocale returns can be overwritten by the next call, so it is copied
        // before the locale is switched.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        // A locale the system lacks is skipped rather than failed.
        if (!std::setlocale(LC_ALL, locale)) continue;
        KitSession kit;
        OdDbDatabasePtr db = kit.read(text);
        // The locale is restored right after reading, before any assertion can return early from
        // the test.
        std::setlocale(LC_ALL, previous.c_str());
        auto* circle = dynamic_cast<OdDbCircleEntity*>(db->modelSpace()->entities().at(0).get());
        ASSERT_TRUE(circle) << locale;
        EXPECT_EQ(circle->center, OdGePoint3d(1.5, -2.25, 0)) << locale;
        EXPECT_EQ(circle->radius, 0.75) << locale;
    }
}

TEST(DxfReader, DecimalsReadExactlyAsFromChars) {
    // Short plain decimals take a quick path; every value must equal from_chars' reading.
    std::vector<std::string> texts = {"0", "-0", "1.", ".5", "-.25", "+3.5", "123456789012345", "0.000000000000001",
                                      "9999999.99999999", "1234567890123456", "1e3", "-2.5E-3", "0.1", "0.3",
                                      "12345678.12345678901"};
    // A fixed-seed xorshift generator adds 300 more decimals that are the same on every run.
    std::uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 300; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // digits runs from 1 to 15 and point from 0 to digits; a point at 0 or at digits adds no
        // ".". For example, state % 15 == 4 gives five digits.
        const int digits = 1 + static_cast<int>(state % 15), point = static_cast<int>((state >> 8) % (digits + 1));
        // Bit 20 picks the sign, and digit d takes the state shifted right by 24 + 2d, mod 10.
        std::string t = (state >> 20) & 1 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0) t += '.';
            t += static_cast<char>('0' + (state >> (24 + d * 2)) % 10);
        }
        texts.push_back(t);
    }
    std::string body;
    for (const std::string& t : texts) body += "0\nCIRCLE\n10\n" + t + "\n20\n0\n30\n0\n40\n1\n";
    KitSession kit;
    OdDbDatabasePtr db = kit.read(entities(body));
    ASSERT_EQ(db->modelSpace()->entities().size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        double expected = 0;
        // from_chars rejects a leading "+", so it is skipped to get the reference value.
        const char* first = t.data() + (t[0] == '+' ? 1 : 0);
        std::from_chars(first, t.data() + t.size(), expected);
        const auto* circle = dynamic_cast<OdDbCircleEntity*>(db->modelSpace()->entities()[i].get());
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->center.x, expected) << t;  // exact (a -0 comes out of the plane transform as 0)
    }
}

// --- The scripted form ---------------------------------------------------------------------------

int gAssertions = 0;
// Installed as the assertion handler so that the test can count the assertions the scripted reader
// raises.
void countAssertion(const char*, const char*, int) { ++gAssertions; }

TEST(ScriptedDrawing, FailuresAtReadTime) {
    KitSession kit;
    try {
        // "fail read" makes the scripted reader fail in a chosen way: it throws an OdError, an int
        // or a std::runtime_error, or it returns no database even after a valid statement.
        kit.read(kittest::scripted("fail read kiterror\n"));
        ADD_FAILURE();
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eScriptedFailure);
        EXPECT_EQ(e.description().str(), "Scripted kit error at read time");
    }
    EXPECT_THROW(kit.read(kittest::scripted("fail read int\n")), int);
    EXPECT_THROW(kit.read(kittest::scripted("fail read std\n")), std::runtime_error);
    EXPECT_FALSE(kit.read(kittest::scripted("line 0 0 0 1 1 1\nfail read nodb\n")));

    gAssertions = 0;
    odSetAssertFunc(&countAssertion);
    // "fail read assert" raises one assertion, and reading then continues, so the line statement
    // after it is still read.
    OdDbDatabasePtr db = kit.read(kittest::scripted("fail read assert\nline 0 0 0 1 1 1\n"));
    // The handler is reset before the checks so that a failing ASSERT cannot leave it installed.
    odSetAssertFunc(nullptr);
    EXPECT_EQ(gAssertions, 1);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->modelSpace()->entities().size(), 1u);
}

TEST(ScriptedDrawing, StatementsThatCannotBeReadNameTheLine) {
    // Each body is malformed in some way, such as too few coordinates, a word where a number
    // belongs, an unknown statement or an out-of-range colour. Each must be refused with
    // eInvalidScript and a description that names a line.
    for (const char* body : {"line 0 0 0 1 1\n", "circle 0 0 0 x\n", "shell 3 0 0 0 1 0 0 0 1 0 1 3 0 1 5\n",
                             "bogus\n", "line 0 0 0 1 1 1 color 300\n", "block B 0 0 0\n", "fail draw nodb\n"}) {
        KitSession kit;
        try {
            kit.read(kittest::scripted(body));
            ADD_FAILURE() << body;
        } catch (const OdError& e) {
            EXPECT_EQ(e.code(), eInvalidScript) << body;
            EXPECT_NE(e.description().str().find("line "), std::string::npos) << body;
        }
    }
}

} // namespace
