#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geometry/Zo3NormalFinder.h"
#include "NormalFinderMeshes.h"

namespace {

using namespace normalfindertest;

// The tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), counter-clockwise seen from outside.
const std::vector<Zo3Point3D> kTetraCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
std::vector<Tri> TetraTriangles(int offset = 0) {
    return {{0 + offset, 2 + offset, 1 + offset},
            {0 + offset, 1 + offset, 3 + offset},
            {0 + offset, 3 + offset, 2 + offset},
            {1 + offset, 2 + offset, 3 + offset}};
}

std::vector<Tri> Reversed(std::vector<Tri> tris) {
    for (Tri& t : tris) std::swap(t[1], t[2]);
    return tris;
}

Zo3NFMeshMetrics Metrics(std::initializer_list<std::uint32_t> counts) {
    Zo3NFMeshMetrics m;
    int i = 0;
    for (std::uint32_t c : counts) m.counts[i++] = c;
    return m;
}

std::string Text(const Zo3NFMeshMetrics& m) {
    std::string s;
    for (std::uint32_t c : m.counts) s += std::to_string(c) + " ";
    return s;
}

void ExpectMetrics(const Zo3NFMeshMetrics& actual, const Zo3NFMeshMetrics& expected, const std::string& what) {
    EXPECT_EQ(Text(actual), Text(expected)) << what;
}

TEST(NormalFinder, WeldsCornersOnTheGrid) {
    Zo3NormalFinder f;
    EXPECT_EQ(f.grid, 1e-8f);
    EXPECT_TRUE(f.bounds.empty);
    Zo3NFPoint* origin = f.FindPoint({0, 0, 0});
    EXPECT_TRUE(f.bounds.empty == false);
    EXPECT_EQ(f.FindPoint({4e-9f, 0, 0}), origin);
    EXPECT_NE(f.FindPoint({6e-9f, 0, 0}), origin);
    EXPECT_EQ(f.RoundPoint({6e-9f, -6e-9f, 0}).x, 1e-8f);
    EXPECT_EQ(f.RoundPoint({6e-9f, -6e-9f, 0}).y, -1e-8f);
    EXPECT_EQ(f.RoundPoint({5e-9f, 0, 0}).x, 1e-8f);  // halfway rounds away from zero
    EXPECT_EQ(f.points.size(), 2u);
    EXPECT_EQ(origin->id, 1u);
    EXPECT_EQ(f.nextPointID, 3u);

    Zo3NormalFinder g;
    EXPECT_EQ(g.AddTriangle({1, 2, 3}, {4, -5, 6}, {0, 0, 9}, kGrey), 0);
    EXPECT_FALSE(g.bounds.empty);
    EXPECT_EQ(g.bounds.min, (Zo3Point3D{0, -5, 3}));
    EXPECT_EQ(g.bounds.max, (Zo3Point3D{4, 2, 9}));
}

TEST(NormalFinder, LinksAcrossASharedEdge) {
    const std::vector<Zo3Point3D> c = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};  // a b c d
    struct Case {
        const char* what;
        Tri second;
        bool agree;
        std::uint8_t firstEdge, secondEdge;
    } cases[] = {
        {"(a, b, c) and (c, b, d): opposite directions", {2, 1, 3}, true, 1, 0},
        {"(a, b, c) and (b, c, d): the same direction", {1, 2, 3}, false, 1, 0},
        {"(a, b, c) and (d, c, b): edge 1 of the second", {3, 2, 1}, true, 1, 1},
    };
    for (const Case& k : cases) {
        Mesh m(c, {{0, 1, 2}, k.second});
        Zo3NFTriangle& t1 = m.tri(0);
        Zo3NFTriangle& t2 = m.tri(1);
        ASSERT_EQ(t1.links[k.firstEdge].size(), 1u) << k.what;
        ASSERT_EQ(t2.links[k.secondEdge].size(), 1u) << k.what;
        EXPECT_EQ(t1.links[k.firstEdge][0].triangle, &t2) << k.what;
        EXPECT_EQ(t1.links[k.firstEdge][0].edge, k.secondEdge) << k.what;
        EXPECT_EQ(t1.links[k.firstEdge][0].agree, k.agree) << k.what;
        EXPECT_EQ(t2.links[k.secondEdge][0].edge, k.firstEdge) << k.what;
        EXPECT_EQ(t2.links[k.secondEdge][0].agree, k.agree) << k.what;
        EXPECT_TRUE(t1.IsLinked(&t2) && t2.IsLinked(&t1)) << k.what;

        EXPECT_TRUE(t1.orientation) << k.what;
        EXPECT_EQ(t2.orientation, k.agree) << k.what;
        EXPECT_EQ(t2.netID, t1.id) << k.what;
        EXPECT_EQ(m.finder.networks.size(), 1u) << k.what;
        const Zo3Vector3D raw = Zo3Math::GetNormal(t2.points[0]->position, t2.points[1]->position,
                                                   t2.points[2]->position);
        const Zo3Vector3D n = t2.GetNormal();
        EXPECT_EQ(n.z, k.agree ? raw.z : -raw.z) << k.what;
    }
}

TEST(NormalFinder, DropsDuplicatesAndCornersThatAreNotFinite) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Zo3Point3D a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 1};
    Zo3NormalFinder f;
    EXPECT_EQ(f.AddTriangle(b, c, a, kGrey), 0);
    EXPECT_EQ(f.AddTriangle(a, b, c, kGrey), 0);  // the same three corners
    EXPECT_EQ(f.AddTriangle(c, a, b, kGrey), 0);
    EXPECT_EQ(f.AddTriangle({nan, 0, 0}, b, c, kGrey), 0);
    EXPECT_EQ(f.AddTriangle(a, {0, inf, 0}, c, kGrey), 0);
    EXPECT_EQ(f.AddTriangle(a, b, {0, 0, -inf}, kGrey), 0);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.triangles.size(), 1u);
    EXPECT_EQ(f.points.size(), 3u);  // nothing was made for the refused corners
    for (const auto& [position, point] : f.points) EXPECT_EQ(point.triangles.size(), 1u);
    EXPECT_TRUE(f.triangles[0]->links[0].empty() && f.triangles[0]->links[1].empty());

    EXPECT_EQ(f.AddTriangle(c, b, d, kGrey), 0);
    ASSERT_EQ(f.triangles.size(), 2u);
    EXPECT_EQ(f.triangles[1]->id, 4u);  // dropped duplicates still used their IDs
    EXPECT_EQ(f.nextTriangleID, 5u);
}

// A triangle with a repeated corner links to a neighbour without the neighbour linking back.
// When that neighbour is then dropped as a duplicate, no link to it may stay behind.
TEST(NormalFinder, DroppedTriangleLeavesNoOneSidedLink) {
    const std::vector<Zo3Point3D> c = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // a b c d
    Mesh m(c, {{0, 0, 3}, {0, 1, 2}, {1, 2, 0}}, false);
    ASSERT_EQ(m.finder.triangles.size(), 2u);
    std::set<const Zo3NFTriangle*> alive;
    for (const Zo3NFTriangle* t : m.finder.triangles) alive.insert(t);
    for (const auto& t : m.finder.triangles) {
        for (const auto& list : t->links) {
            for (const Zo3NFLink& l : list) EXPECT_TRUE(alive.count(l.triangle)) << "triangle " << t->id;
        }
    }
    m.finder.FindNetworks();
    m.finder.FindMeshs();
    m.finder.FindMeshFactors();
    // The one-sided link still joins the two into one mesh.
    EXPECT_EQ(m.finder.edgeMeshes.size(), 1u);
    EXPECT_TRUE(m.finder.closedMeshes.empty());
}

TEST(NormalFinder, ClosedTetrahedron) {
    Mesh m(kTetraCorners, TetraTriangles());
    for (const auto& t : m.finder.triangles) {
        EXPECT_FALSE(t->IsEdge());
        EXPECT_FALSE(t->HasComplexEdge());
        EXPECT_TRUE(t->orientation);
        EXPECT_EQ(t->visited, 2u);
    }
    EXPECT_TRUE(m.finder.edgeMeshes.empty());
    ASSERT_EQ(m.finder.closedMeshes.size(), 1u);
    const Zo3NFMeshInfo& info = m.finder.closedMeshes[0];
    EXPECT_EQ(info.id, 1u);
    EXPECT_EQ(info.first, &m.tri(0));
    ExpectMetrics(info.metrics, Metrics({0, 12}), "tetrahedron");
    EXPECT_NEAR(info.factor, 1.0f, 1e-6f);  // six times the volume 1/6
    // The computed normal of a triangle wound counter-clockwise from outside points inward.
    const Zo3Vector3D n = m.tri(3).GetNormal();
    EXPECT_NEAR(n.x, -1 / std::sqrt(3.0f), 1e-6f);
}

// Exact factors: six times the enclosed volume, signed by the winding of each mesh's first
// triangle, whatever the other triangles' windings.
TEST(NormalFinder, MeshFactors) {
    std::vector<Tri> flipped = CubeTriangles();
    std::swap(flipped[5][1], flipped[5][2]);
    std::vector<Zo3Point3D> twoMeshes = kTetraCorners;
    for (const Zo3Point3D& p : CubeCorners(2, {10, 10, 10})) twoMeshes.push_back(p);
    std::vector<Tri> twoMeshTris = TetraTriangles();
    for (const Tri& t : CubeTriangles(4)) twoMeshTris.push_back(t);
    const std::vector<Zo3Point3D> strip = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};

    struct Case {
        const char* what;
        std::vector<Zo3Point3D> corners;
        std::vector<Tri> tris;
        std::vector<float> edgeFactors;
        std::vector<float> closedFactors;
    } cases[] = {
        {"cube of 12 triangles", CubeCorners(2), CubeTriangles(), {}, {48}},
        {"cube wound the other way", CubeCorners(2), Reversed(CubeTriangles()), {}, {-48}},
        {"cube with one flipped triangle", CubeCorners(2), flipped, {}, {48}},
        {"tetrahedron and a separate cube", twoMeshes, twoMeshTris, {}, {1, 48}},
        // The centroid stays the cube's centre: 6 * (8 - the pyramid 4/3 under the missing lid).
        {"open box", CubeCorners(2), CubeTriangles(0, false), {40}, {}},
        {"open flat strip", strip, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}}, {0}, {}},
    };
    for (const Case& c : cases) {
        Mesh m(c.corners, c.tris);
        ASSERT_EQ(m.finder.edgeMeshes.size(), c.edgeFactors.size()) << c.what;
        ASSERT_EQ(m.finder.closedMeshes.size(), c.closedFactors.size()) << c.what;
        for (std::size_t i = 0; i < c.edgeFactors.size(); ++i) {
            EXPECT_NEAR(m.finder.edgeMeshes[i].factor, c.edgeFactors[i], 1e-4f) << c.what;
        }
        for (std::size_t i = 0; i < c.closedFactors.size(); ++i) {
            EXPECT_NEAR(m.finder.closedMeshes[i].factor, c.closedFactors[i], 1e-4f) << c.what;
            // One mesh measured alone gives the same factor.
            Zo3NFMeshInfo alone = m.finder.closedMeshes[i];
            alone.factor = 0;
            m.finder.FindMeshFactor(alone);
            EXPECT_EQ(alone.factor, m.finder.closedMeshes[i].factor) << c.what;
        }
    }
}

TEST(NormalFinder, FlippedTriangleIsReoriented) {
    std::vector<Tri> tris = CubeTriangles();
    std::swap(tris[5][1], tris[5][2]);
    Mesh m(CubeCorners(2), tris);
    for (std::size_t i = 0; i < tris.size(); ++i) {
        Zo3NFTriangle& t = m.tri(i);
        EXPECT_EQ(t.orientation, i != 5) << i;
        // Every normal now points the same way: into the cube.
        const Zo3Point3D p = t.points[0]->position;
        const Zo3Point3D q = t.points[1]->position;
        const Zo3Point3D r = t.points[2]->position;
        const Zo3Vector3D toCentre = Zo3Point3D{1, 1, 1} - Zo3Point3D{(p.x + q.x + r.x) / 3, (p.y + q.y + r.y) / 3,
                                                                      (p.z + q.z + r.z) / 3};
        EXPECT_GT(t.GetNormal().Dot(toCentre), 0.0f) << i;
    }
    ExpectMetrics(m.finder.closedMeshes.at(0).metrics, Metrics({0, 36}), "cube");
}

TEST(NormalFinder, MeshPassesAndMetrics) {
    {
        Mesh m(CubeCorners(2), CubeTriangles(0, false));
        ASSERT_EQ(m.finder.edgeMeshes.size(), 1u);
        // The first triangle with a free edge: the second of the front face, under the lid.
        EXPECT_EQ(m.finder.edgeMeshes[0].first, &m.tri(3));
        ExpectMetrics(m.finder.edgeMeshes[0].metrics, Metrics({4, 26}), "open box");
        for (const auto& t : m.finder.triangles) EXPECT_EQ(t->visited, 1u);
    }
    {
        // Three triangles on one edge: two links on each of their edges there, so every
        // triangle has a complex edge. The edge pass starts at each and takes none; the closed
        // pass takes each alone.
        const std::vector<Zo3Point3D> c = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
        Mesh m(c, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
        for (const auto& t : m.finder.triangles) {
            EXPECT_TRUE(t->HasComplexEdge());
            EXPECT_EQ(t->links[0].size(), 2u);
        }
        ASSERT_EQ(m.finder.edgeMeshes.size(), 3u);
        for (const Zo3NFMeshInfo& info : m.finder.edgeMeshes) ExpectMetrics(info.metrics, Metrics({}), "edge record");
        ASSERT_EQ(m.finder.closedMeshes.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(m.finder.closedMeshes[i].id, 4 + i);
            EXPECT_EQ(m.tri(i).meshID, 4 + i);
            ExpectMetrics(m.finder.closedMeshes[i].metrics, Metrics({2, 0, 1}), "book page");
        }
    }
    {
        // Seven triangles on one edge: six links each there, all in counter 6.
        std::vector<Zo3Point3D> c = {{0, 0, 0}, {0, 0, 1}};
        std::vector<Tri> tris;
        for (int i = 0; i < 7; ++i) {
            c.push_back({std::cos(i * 0.9f), std::sin(i * 0.9f), 0.5f});
            tris.push_back({0, 1, i + 2});
        }
        Mesh m(c, tris);
        Zo3NFMeshMetrics total;
        for (const Zo3NFMeshInfo& info : m.finder.closedMeshes) {
            for (int k = 0; k < 7; ++k) total.counts[k] += info.metrics.counts[k];
        }
        ExpectMetrics(total, Metrics({14, 0, 0, 0, 0, 0, 7}), "fan of seven");
    }
}

// A triangle with a repeated corner links to its neighbours without them linking back; the
// orientation pass must still take every triangle once and end.
TEST(NormalFinder, RepeatedCornerDoesNotHoldTheOrientationPass) {
    const std::vector<Zo3Point3D> c = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};  // p q r s x
    Mesh m(c, {{0, 1, 2}, {1, 0, 3}, {0, 0, 4}}, false);
    ASSERT_EQ(m.finder.triangles.size(), 3u);
    EXPECT_TRUE(m.tri(2).IsLinked(&m.tri(0)) && m.tri(2).IsLinked(&m.tri(1)));
    EXPECT_FALSE(m.tri(0).IsLinked(&m.tri(2)) || m.tri(1).IsLinked(&m.tri(2)));
    m.finder.FindNetworks();
    // The two real triangles keep their network and their agreeing windings.
    EXPECT_EQ(m.tri(1).netID, m.tri(0).id);
    EXPECT_TRUE(m.tri(0).orientation && m.tri(1).orientation);
    EXPECT_EQ(m.tri(2).netID, m.tri(2).id);
    EXPECT_EQ(m.finder.networks, (std::vector<Zo3NFTriangle*>{&m.tri(0), &m.tri(2)}));
    m.finder.FindMeshs();
    m.finder.FindMeshFactors();
    for (const auto& t : m.finder.triangles) EXPECT_NE(t->visited, 0u);
}

// Random soups over a few points: repeated corners, duplicates in any winding, edges shared by up
// to a dozen triangles. Every pass ends; every triangle lies in one listed network, shared with
// every triangle it links to both ways, and in one mesh.
TEST(NormalFinder, RandomSoupsFinish) {
    std::mt19937 rng(30);
    std::size_t mostLinks = 0;
    for (int soup = 0; soup < 40; ++soup) {
        const int pool = 4 + soup % 11;
        std::vector<Zo3Point3D> corners;
        std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
        for (int i = 0; i < pool; ++i) corners.push_back({coordinate(rng), coordinate(rng), coordinate(rng)});
        std::uniform_int_distribution<int> corner(0, pool - 1);
        // First a book: every other corner on the edge of corners 0 and 1, in either direction.
        std::vector<Tri> tris;
        for (int k = 2; k < pool; ++k) tris.push_back(rng() % 2 ? Tri{0, 1, k} : Tri{1, 0, k});
        for (int i = 0; i < 150; ++i) {
            Tri t{corner(rng), corner(rng), corner(rng)};
            if (i % 5 == 0) t[1] = t[0];  // a repeated corner at least every fifth time
            if (i % 7 == 0 && !tris.empty()) t = tris[rng() % tris.size()];  // a duplicate
            tris.push_back(t);
        }
        Mesh m(corners, tris);
        std::set<std::uint32_t> starts;
        for (const Zo3NFTriangle* t : m.finder.networks) {
            EXPECT_EQ(t->netID, t->id) << soup;
            starts.insert(t->id);
        }
        EXPECT_EQ(starts.size(), m.finder.networks.size()) << soup;
        for (const Zo3NFTriangle* t : m.finder.triangles) {
            EXPECT_TRUE(starts.count(t->netID)) << soup << " triangle " << t->id;
            EXPECT_NE(t->meshID, 0u) << soup << " triangle " << t->id;
            const bool real = t->points[0] != t->points[1] && t->points[1] != t->points[2] && t->points[2] != t->points[0];
            for (const auto& list : t->links) {
                if (real) mostLinks = std::max(mostLinks, list.size());
                for (const Zo3NFLink& l : list) {
                    if (l.triangle->IsLinked(t)) {
                        EXPECT_EQ(l.triangle->netID, t->netID) << soup << " triangle " << t->id;
                    }
                }
            }
        }
    }
    EXPECT_GE(mostLinks, 11u);  // some edge is shared by twelve triangles
}

// A closed cube shuffled, partly turned over and mixed with triangles that repeat a corner of it
// or lie on one of its edges (linking to it one way; a real face that follows one is kept) and
// duplicates of its own triangles: its windings come out consistent
// and its one closed mesh measures six times its volume, signed by the side its normals face.
TEST(NormalFinder, ClosedMeshKeepsOrientationAndVolumeAmidJunk) {
    const std::vector<Tri> cube = CubeTriangles();
    std::vector<Zo3Point3D> corners = CubeCorners(2);
    corners.push_back({5, 7, 9});  // index 8: off the cube
    std::mt19937 rng(31);
    for (int round = 0; round < 30; ++round) {
        std::vector<Tri> tris;
        for (Tri t : cube) {
            if (rng() % 3 == 0) std::swap(t[1], t[2]);
            tris.push_back(t);
        }
        std::shuffle(tris.begin(), tris.end(), rng);
        std::vector<Tri> mixed;
        for (const Tri& t : tris) {
            if (rng() % 2 == 0) {
                const int k = static_cast<int>(rng() % 3);
                const int p = t[k], q = t[(k + 1) % 3];
                const Tri junk[] = {{p, p, 8}, {p, 8, p}, {8, p, p}, {p, p, q}, {q, p, q}, {p, q, q}};
                mixed.push_back(junk[rng() % 6]);
            }
            mixed.push_back(t);
            if (rng() % 3 == 0) mixed.push_back({t[1], t[2], t[0]});
        }
        Mesh m(corners, mixed);
        std::vector<const Zo3NFTriangle*> faces;
        for (const Zo3NFTriangle* t : m.finder.triangles) {
            const bool junk = t->points[0] == t->points[1] || t->points[1] == t->points[2] ||
                              t->points[2] == t->points[0];
            if (!junk) faces.push_back(t);
        }
        ASSERT_EQ(faces.size(), 12u) << round;
        int inward = 0;
        for (const Zo3NFTriangle* t : faces) {
            const Zo3Point3D p = t->points[0]->position, q = t->points[1]->position, r = t->points[2]->position;
            const Zo3Vector3D toCentre = Zo3Point3D{1, 1, 1} - Zo3Point3D{(p.x + q.x + r.x) / 3, (p.y + q.y + r.y) / 3,
                                                                          (p.z + q.z + r.z) / 3};
            inward += t->GetNormal().Dot(toCentre) > 0;
            EXPECT_EQ(t->meshID, faces[0]->meshID) << round;
        }
        EXPECT_TRUE(inward == 0 || inward == 12) << round << ": " << inward << " of 12 face inward";
        const auto record = std::find_if(m.finder.closedMeshes.begin(), m.finder.closedMeshes.end(),
                                         [&](const Zo3NFMeshInfo& info) { return info.id == faces[0]->meshID; });
        ASSERT_NE(record, m.finder.closedMeshes.end()) << round;
        EXPECT_NEAR(record->factor, inward == 12 ? 48.0f : -48.0f, 1e-4f) << round;
        ExpectMetrics(record->metrics, Metrics({0, 36}), "cube amid junk");
    }
}

TEST(NormalFinder, DeleteLinksDissolvesTheNetwork) {
    Mesh m(kTetraCorners, TetraTriangles(), false);
    EXPECT_EQ(m.tri(0).FindPointIndex(m.tri(1).points[0]), 0);
    EXPECT_EQ(m.tri(0).FindPointIndex(m.tri(1).points[2]), -1);
    m.finder.DeleteLinks();
    for (const auto& t : m.finder.triangles) {
        EXPECT_TRUE(t->IsEdge());
        EXPECT_FALSE(t->IsLinked(m.finder.triangles[0]));
    }
    for (const auto& [position, point] : m.finder.points) {
        EXPECT_TRUE(point.triangles.empty());
        EXPECT_FALSE(point.IsPointInMesh(0));
    }
    EXPECT_EQ(m.finder.triangles.size(), 4u);
    EXPECT_EQ(m.finder.GetVisitedID(), 1u);
}


} // namespace
