// The normal finder when memory runs out. This program replaces the global operator new, so it
// runs alone: the other geometry tests keep the sanitizer's own allocator checks.

// The replacement pairs malloc with free; GCC cannot see that the two replaced functions match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>
#include <vector>

#include "geometry/Zo3NormalFinder.h"
#include "NormalFinderMeshes.h"

// Allocation failure on demand: while armed, the allocation numbered `gFailAt` (counted from 0)
// throws std::bad_alloc. Unarmed, operator new is plain malloc.
namespace {
long gFailAt = -1;
long gAllocations = 0;
bool gFailed = false;
} // namespace

void* operator new(std::size_t size) {
    if (gFailAt >= 0 && gAllocations++ == gFailAt) {
        gFailed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace normalfindertest;

// Every allocation of every AddTriangle of a cube in turn fails: the call returns 0 and sets
// the status, later calls return 1 and add nothing, and the finder stays sound (ASan checks
// the links and the store).
TEST(NormalFinder, AllocationFailureStopsTheFinder) {
    const std::vector<Zo3Point3D> c = CubeCorners(2);
    const std::vector<Tri> tris = CubeTriangles();
    int failures = 0;
    for (std::size_t k = 0; k + 1 < tris.size(); ++k) {
        for (long failAt = 0;; ++failAt) {
            Zo3NormalFinder f;
            for (std::size_t i = 0; i < k; ++i) f.AddTriangle(c[tris[i][0]], c[tris[i][1]], c[tris[i][2]], kGrey);
            gAllocations = 0;
            gFailed = false;
            gFailAt = failAt;
            const std::int16_t result = f.AddTriangle(c[tris[k][0]], c[tris[k][1]], c[tris[k][2]], kGrey);
            gFailAt = -1;
            EXPECT_EQ(result, 0);
            if (!gFailed) {
                EXPECT_EQ(f.status, 0);
                EXPECT_EQ(f.triangles.size(), k + 1);
                break;
            }
            ++failures;
            EXPECT_EQ(f.status, 1) << k << " " << failAt;
            EXPECT_EQ(f.triangles.size(), k) << k << " " << failAt;
            const Tri& next = tris[k + 1];
            EXPECT_EQ(f.AddTriangle(c[next[0]], c[next[1]], c[next[2]], kGrey), 1) << k << " " << failAt;
            EXPECT_EQ(f.triangles.size(), k) << k << " " << failAt;
            // No point and no link still names the triangle that failed.
            const std::set<const Zo3NFTriangle*> alive(f.triangles.begin(), f.triangles.end());
            for (const auto& [position, point] : f.points) {
                for (const Zo3NFTriangle* t : point.triangles) EXPECT_TRUE(alive.count(t)) << k << " " << failAt;
            }
            for (const Zo3NFTriangle* t : f.triangles) {
                for (const auto& list : t->links) {
                    for (const Zo3NFLink& l : list) EXPECT_TRUE(alive.count(l.triangle)) << k << " " << failAt;
                }
            }
            f.FindNetworks();
            f.FindMeshs();
            f.FindMeshFactors();
        }
    }
    EXPECT_GT(failures, 0);
}

} // namespace
