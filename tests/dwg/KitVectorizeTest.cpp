// The kit stand-in's vectorisation: traits, transforms, tessellation, shells and meshes as the
// device receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "KitTestSupport.h"
#include "PythonOracle.h"

namespace {

using kittest::KitSession;
using kittest::Piece;

constexpr double kPi = 3.141592653589793;

void expectPoint(const OdGePoint3d& got, double x, double y, double z, const char* what = "") {
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
    EXPECT_NEAR(got.z, z, 1e-9) << what;
}

// ezdxf prints the RGB of each colour index from 1 to 255; each row must match OdCmColor, and a
// count of 255 shows the script printed the whole table. The light palette maps 7 to black and 1
// to red.
TEST(ColorIndexTable, EqualsTheStandardTable) {
    oracle::TempDir dir;
    const oracle::PythonResult r = oracle::runPython(
        dir, "from ezdxf import colors\nfor i in range(1, 256): print(i, *colors.aci2rgb(i))\n");
    ASSERT_EQ(r.status, 0);
    std::istringstream in(r.output);
    int index = 0, red = 0, green = 0, blue = 0, rows = 0;
    while (in >> index >> red >> green >> blue) {
        OdCmColor c;
        c.setColorIndex(static_cast<std::uint16_t>(index));
        EXPECT_EQ(c.red(), red) << index;
        EXPECT_EQ(c.green(), green) << index;
        EXPECT_EQ(c.blue(), blue) << index;
        ++rows;
    }
    EXPECT_EQ(rows, 255);
    EXPECT_EQ(odcmAcadLightPalette()[7], ODRGB(0, 0, 0));
    EXPECT_EQ(odcmAcadLightPalette()[1], ODRGB(255, 0, 0));
}

// Normals are unit vectors by the right-hand rule: the square counter-clockwise from +z gives +z,
// clockwise -z, collinear points the zero vector, and the triangle in the yz plane (0,1,0)×(0,0,1)
// = +x.
TEST(FaceNormal, NewellRightHandRule) {
    const OdGePoint3d square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const OdGePoint3d clockwise[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const OdGePoint3d line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    const OdGePoint3d tilted[3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::int32_t idx[4] = {0, 1, 2, 3};
    const struct {
        const OdGePoint3d* points;
        int n;
        OdGeVector3d normal;
    } cases[] = {{square, 4, {0, 0, 1}}, {clockwise, 4, {0, 0, -1}}, {line, 3, {0, 0, 0}}, {tilted, 3, {1, 0, 0}}};
    for (const auto& c : cases) {
        const OdGeVector3d n = odgiFaceNormal(c.n, idx, c.points);
        EXPECT_NEAR(n.x, c.normal.x, 1e-12);
        EXPECT_NEAR(n.y, c.normal.y, 1e-12);
        EXPECT_NEAR(n.z, c.normal.z, 1e-12);
    }
}

// A full circle is one closed polyline of segments + 1 points. The count is capped at 128 for
// radii 1 and 1000 and floored at 8 for 1e-7; a zero, negative, NaN or infinite radius draws
// nothing.
TEST(Tessellation, EightToOneTwentyEightSegmentsPerTurnOnTheCircle) {
    const struct {
        double radius;
        int segments;  // 0: nothing drawn
    } cases[] = {{1, 128},     {1000, 128}, {1e-7, 8}, {0, 0}, {-2, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0},  {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases) {
        KitSession kit;
        std::ostringstream script;
        script << "circle 2 3 4 " << c.radius << " normal 0 1 1\n";
        OdDbDatabasePtr db = kit.read(kittest::scripted(script.str()));
        const auto device = kittest::drawDatabase(db.get());
        if (c.segments == 0) {
            EXPECT_TRUE(device->pieces.empty()) << c.radius;
            continue;
        }
        ASSERT_EQ(device->pieces.size(), 1u) << c.radius;
        const std::vector<OdGePoint3d>& p = device->pieces[0].points;
        ASSERT_EQ(p.size(), static_cast<std::size_t>(c.segments) + 1) << c.radius;
        EXPECT_EQ(p.front(), p.back());
        // Each point must lie at the radius from (2, 3, 4) and in the plane normal to (0, 1, 1),
        // within a tolerance scaled by the radius.
        const OdGeVector3d n = OdGeVector3d(0, 1, 1).normal();
        for (const OdGePoint3d& q : p) {
            const OdGeVector3d d = q - OdGePoint3d(2, 3, 4);
            EXPECT_NEAR(d.length(), c.radius, 1e-9 * std::max(1.0, c.radius));
            EXPECT_NEAR(d.dotProduct(n), 0, 1e-9 * std::max(1.0, c.radius));
        }
    }
    // Between the caps the count keeps the chord within the deviation of 1e-6.
    for (double r : {1e-4, 1e-3}) {
        // A chord over 2π/n leaves a gap of r(1 - cos(π/n)); n must meet the deviation and n - 1
        // must not. For r = 1e-3, 70 segments leave about 1.007e-6 and 71 about 9.79e-7, so n is
        // 71.
        const int n = odgiSegmentsPerTurn(r, 1e-6);
        EXPECT_GT(n, 8);
        EXPECT_LT(n, 128);
        EXPECT_LE(r * (1 - std::cos(kPi / n)), 1e-6);
        EXPECT_GT(r * (1 - std::cos(kPi / (n - 1))), 1e-6);
    }
}

TEST(Tessellation, ArcsTakeTheirShareOfATurn) {
    KitSession kit;
    // The quarter arc gets 128 / 4 = 32 segments, 33 points from (2, 0, 0) to (0, 2, 0); the
    // 0.001-degree arc, whose share is far below one segment, still gets one, so two points.
    OdDbDatabasePtr db = kit.read(kittest::scripted("arc 0 0 0 2 0 90\narc 0 0 0 2 10 10.001\n"));
    const auto device = kittest::drawDatabase(db.get());
    ASSERT_EQ(device->pieces.size(), 2u);
    ASSERT_EQ(device->pieces[0].points.size(), 33u);
    expectPoint(device->pieces[0].points.front(), 2, 0, 0);
    expectPoint(device->pieces[0].points.back(), 0, 2, 0);
    EXPECT_EQ(device->pieces[1].points.size(), 2u);
}

TEST(Simplifier, ShellFacesSplitAsFansThatKeepTheirWinding) {
    KitSession kit;
    // A pentagon (counter-clockwise seen from +z) and a triangle; a face with an index of
    // another shell's size is impossible to script, so the reader's check stands for it.
    OdDbDatabasePtr db = kit.read(kittest::scripted(
        "shell 6 0 0 0 2 0 0 3 1 0 1 3 0 -1 1 0 9 9 9 2 5 0 1 2 3 4 3 5 1 0\n"));
    const auto device = kittest::drawDatabase(db.get());
    const std::vector<Piece> t = device->of(Piece::kTriangle);
    // The pentagon is fanned from its first vertex into 5 - 2 = 3 triangles, each with the face's
    // +z normal; the triangle face keeps its own order 5, 1, 0.
    ASSERT_EQ(t.size(), 4u);
    const std::int32_t expected[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {5, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(t[static_cast<std::size_t>(i)].indices[k], expected[i][k]) << i;
        const std::int32_t idx[3] = {0, 1, 2};
        const OdGeVector3d n = odgiFaceNormal(3, idx, t[static_cast<std::size_t>(i)].points.data());
        if (i < 3) {
            EXPECT_NEAR(n.z, 1, 1e-12) << i;
        }
    }
}

TEST(Simplifier, MeshesSplitIntoQuadsRowByRow) {
    KitSession kit;
    OdDbDatabasePtr db = kit.read(kittest::scripted("mesh 2 3 0 0 0 1 0 0 2 0 0 0 1 0 1 1 0 2 1 0\n"));
    const auto device = kittest::drawDatabase(db.get());
    const std::vector<Piece> t = device->of(Piece::kTriangle);
    // Quads (0, 1, 3, 4) and (1, 2, 4, 5), each as two triangles over the loop i0 i1 i3 i2.
    const std::int32_t expected[4][3] = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
    // Vertices are numbered row by row, row × 3 + column, so 2 rows of 3 give 1 × 2 = 2 quads and
    // 4 triangles.
    ASSERT_EQ(t.size(), 4u);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(t[static_cast<std::size_t>(i)].indices[k], expected[i][k]) << i;
}

TEST(Traits, ByLayerByBlockAndLayerZeroInBlocks) {
    KitSession kit;
    OdDbDatabasePtr db = kit.read(kittest::scripted(
        "layer Red 1\n"
        "layer Teal 4 rgb 0 128 128\n"
        "block B 0 0 0\n"
        "line 0 0 0 1 0 0 color 0\n"            // by block
        "line 0 0 0 2 0 0\n"                    // by layer, on layer 0: the insert's layer
        "line 0 0 0 3 0 0 layer Teal color 3\n" // its own colour
        "endblock\n"
        "insert B 0 0 0 layer Red color 5\n"
        "insert B 0 0 0 layer Teal\n"           // by layer: the block's by-block line is teal
        "line 0 0 0 4 0 0 color 0\n"            // by block at the top: the foreground
        "line 0 0 0 5 0 0 layer Teal\n"
        "line 0 0 0 6 0 0 lostlayer\n"
        "line 0 0 0 7 0 0 rgb 1 2 3\n"));
    const auto device = kittest::drawDatabase(db.get());
    const std::vector<Piece> p = device->of(Piece::kPolyline);
    const OdCmEntityColor teal = OdCmEntityColor::byRGB(0, 128, 128);
    // Each insert draws the block's three lines: the first insert gives its colour 5, Red's 1 and
    // the line's own 3; the second gives teal twice, then 3. At the top, by block and lostlayer
    // give 7.
    const OdCmEntityColor expected[] = {
        OdCmEntityColor::byIndex(5), OdCmEntityColor::byIndex(1), OdCmEntityColor::byIndex(3),
        teal, teal, OdCmEntityColor::byIndex(3),
        OdCmEntityColor::byIndex(7), teal, OdCmEntityColor::byIndex(7), OdCmEntityColor::byRGB(1, 2, 3)};
    ASSERT_EQ(p.size(), std::size(expected));
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].color.color(), expected[i].color()) << i;
    // The layer-0 line of the first insert is recorded on the insert's layer, Red.
    EXPECT_EQ(p[1].layer, static_cast<OdDbStub*>(db->findLayer("Red")));
}

TEST(Transforms, InsertsPlaceTheBlockBasePointAtTheInsertionPoint) {
    KitSession kit;
    OdDbDatabasePtr db = kit.read(kittest::scripted(
        "block B 1 0 0\nline 1 0 0 2 0 0\nendblock\ninsert B 10 0 0 rotate 90 scale 2\n"));
    const auto device = kittest::drawDatabase(db.get());
    ASSERT_EQ(device->pieces.size(), 1u);
    // Relative to the base point (1, 0, 0) the line spans 0 to 1 along x; scaled by 2 and rotated
    // 90 degrees it spans (0, 0, 0) to (0, 2, 0), then moves to (10, 0, 0).
    expectPoint(device->pieces[0].points[0], 10, 0, 0);
    expectPoint(device->pieces[0].points[1], 10, 2, 0);
}

TEST(Transforms, EyeToOutputStartsAsTheFieldOnTheDevice) {
    KitSession kit;
    OdDbDatabasePtr db = kit.read(kittest::scripted("view 1 1 1 2 3 4 30\nline 1 2 3 4 -1 5\n"));
    // Views are set up by hand, not through drawDatabase, so the eye-to-output transform stays the
    // kit's own.
    OdSmartPtr<kittest::RecordingDevice> device = odrxCreate<kittest::RecordingDevice>();
    OdGiContextForDbDatabasePtr context = OdGiContextForDbDatabase::createObject();
    context->setDatabase(db.get());
    OdGsDevicePtr layout = OdDbGsManager::setupActiveLayoutViews(device.get(), context.get());
    layout->onSize({{0, 0}, {640, 480}});
    auto* view = static_cast<OdGsBaseVectorizeView*>(device->viewAt(0));
    EXPECT_FALSE(view->getWorldToEyeTransform().isIdentity());
    EXPECT_FALSE(view->eyeToOutputTransform().isIdentity());
    EXPECT_FALSE((view->eyeToOutputTransform() * view->getWorldToEyeTransform()).isIdentity(1e-6));
    // The target is the eye's origin, which lands at the device's centre.
    const OdGePoint3d centre = (view->eyeToOutputTransform() * view->getWorldToEyeTransform()).transform(view->target());
    expectPoint(centre, 320, 240, 0);
    layout->update();
    ASSERT_EQ(device->pieces.size(), 1u);
    // Under the kit's own transforms the first point is no longer (1, 2).
    EXPECT_GT(std::fabs(device->pieces[0].points[0].x - 1) + std::fabs(device->pieces[0].points[0].y - 2), 1e-3);

    // Undoing world to eye delivers world coordinates again.
    device->pieces.clear();
    view->setEyeToOutputTransform(view->getWorldToEyeTransform().inverse());
    // update appends to the list cleared above, so only this draw's pieces are checked.
    layout->update();
    ASSERT_EQ(device->pieces.size(), 1u);
    expectPoint(device->pieces[0].points[0], 1, 2, 3);
    expectPoint(device->pieces[0].points[1], 4, -1, 5);
}

TEST(Transforms, CirclesStayCirclesUnderSimilarTransformsOnly) {
    KitSession kit;
    OdDbDatabasePtr db = kit.read(kittest::scripted(
        "block B 0 0 0\ncircle 1 0 0 1\nendblock\ninsert B 5 5 0 scale 3\ncircle 0 0 0 2 normal 1 0 0\n"));
    // Circles arrive whole: the block circle at (1, 0, 0), radius 1, under an insert at (5, 5, 0)
    // scaled by 3 lands at (8, 5, 0) with radius 3; the top-level one keeps its normal along x.
    const auto device = kittest::drawDatabase(db.get(), true);
    const std::vector<Piece> c = device->of(Piece::kCircle);
    ASSERT_EQ(c.size(), 2u);
    expectPoint(c[0].points[0], 8, 5, 0);
    EXPECT_NEAR(c[0].radius, 3, 1e-9);
    EXPECT_NEAR(c[0].normal.z, 1, 1e-9);
    EXPECT_NEAR(c[1].normal.x, 1, 1e-9);
}

TEST(Model, PaperSpaceEntitiesAreNotDrawn) {
    KitSession kit;
    // Group 67 with value 1 puts the first line in paper space; it is counted as skipped and only
    // the second line is drawn.
    OdDbDatabasePtr db = kit.read(
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n67\n1\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(db->skippedPaperSpaceEntities(), 1u);
    EXPECT_EQ(kittest::drawDatabase(db.get())->pieces.size(), 1u);
}

} // namespace
