// Normal finder over a closed tessellated sphere of about 200,000 triangles (add every
// triangle, then the orientation, mesh and factor passes) against building a plain hash map of
// the sphere's welded corners. Prints both times, their ratio, the finder's peak memory per
// triangle, and the time ratio of twice the triangles (the finder must stay O(n log n): at
// most 2.3).
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <unordered_map>
#include <vector>

#include <malloc.h>

#include "geometry/Zo3NormalFinder.h"

// Live and peak bytes while tracking is on, for the peak memory of one finder (nothing that
// lives before is freed while tracking).
namespace {
bool gTrack = false;
std::size_t gLive = 0;
std::size_t gPeak = 0;
} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (gTrack) {
        gLive += malloc_usable_size(p);
        if (gLive > gPeak) gPeak = gLive;
    }
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
    if (!p) return;
    if (gTrack) gLive -= malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

struct Triangle {
    Zo3Point3D a, b, c;
};

// A closed geodesic sphere of radius 10: each face of an octahedron cut into n * n triangles,
// the grid points pushed out onto the sphere; 8 n^2 triangles, wound counter-clockwise seen
// from outside, no corner carrying more than six triangles. Grid points are integer triples
// with |x| + |y| + |z| = n, so a point on an edge of two faces is computed identically by both.
std::vector<Triangle> Sphere(int n) {
    auto at = [](int x, int y, int z) -> Zo3Point3D {
        const double len = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
        return {static_cast<float>(10 * x / len), static_cast<float>(10 * y / len), static_cast<float>(10 * z / len)};
    };
    std::vector<Triangle> tris;
    tris.reserve(static_cast<std::size_t>(8) * n * n);
    for (int octant = 0; octant < 8; ++octant) {
        const int sx = (octant & 1) ? -1 : 1;
        const int sy = (octant & 2) ? -1 : 1;
        const int sz = (octant & 4) ? -1 : 1;
        // Point (i, j): i steps towards the x corner, j towards the y corner, the rest to z.
        auto p = [&](int i, int j) { return at(sx * i, sy * j, sz * (n - i - j)); };
        const bool outward = sx * sy * sz > 0;
        auto add = [&](const Zo3Point3D& a, const Zo3Point3D& b, const Zo3Point3D& c) {
            tris.push_back(outward ? Triangle{a, b, c} : Triangle{a, c, b});
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; i + j < n; ++j) {
                add(p(i, j), p(i + 1, j), p(i, j + 1));
                if (i + j < n - 1) add(p(i + 1, j), p(i + 1, j + 1), p(i, j + 1));
            }
        }
    }
    return tris;
}

const std::vector<Triangle>& Sphere200k() {
    static const std::vector<Triangle> tris = Sphere(158);  // 199,712 triangles
    return tris;
}

const std::vector<Triangle>& Sphere400k() {
    static const std::vector<Triangle> tris = Sphere(224);  // 401,408 triangles
    return tris;
}

// The whole analysis; returns the closed mesh's factor, which must be positive.
float RunFinder(const std::vector<Triangle>& tris) {
    Zo3NormalFinder f;
    const Zo3ColorRGBFloat32 colour{1, 1, 1};
    for (const Triangle& t : tris) f.AddTriangle(t.a, t.b, t.c, colour);
    f.FindNetworks();
    f.FindMeshs();
    f.FindMeshFactors();
    return f.closedMeshes.empty() ? 0.0f : f.closedMeshes[0].factor;
}

struct CornerHash {
    std::size_t operator()(const Zo3Point3D& p) const {
        std::uint32_t bits[3];
        static_assert(sizeof bits == sizeof p);
        std::memcpy(bits, &p, sizeof bits);
        return (static_cast<std::size_t>(bits[0]) * 0x9E3779B97F4A7C15ull) ^ (bits[1] * 0xC2B2AE3D27D4EB4Full) ^
               (bits[2] * 0x165667B19E3779F9ull);
    }
};

// The baseline: every corner welded onto the same grid and entered into a hash map.
std::size_t RunHashMap(const std::vector<Triangle>& tris) {
    const Zo3NormalFinder rounding;
    std::unordered_map<Zo3Point3D, std::uint32_t, CornerHash> corners;
    corners.reserve(tris.size());
    for (const Triangle& t : tris) {
        for (const Zo3Point3D& p : {t.a, t.b, t.c}) {
            corners.try_emplace(rounding.RoundPoint(p), static_cast<std::uint32_t>(corners.size()));
        }
    }
    return corners.size();
}

template <class F>
double fastestRun(F f, int runs) {
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        const double t = secondsPerRun(f, 1);
        if (i == 0 || t < best) best = t;
    }
    return best;
}

void BM_NormalFinder(benchmark::State& state) {
    const auto& tris = Sphere200k();
    for (auto _ : state) benchmark::DoNotOptimize(RunFinder(tris));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(tris.size()));
}
BENCHMARK(BM_NormalFinder)->Unit(benchmark::kMillisecond);

void BM_CornerHashMap(benchmark::State& state) {
    const auto& tris = Sphere200k();
    for (auto _ : state) benchmark::DoNotOptimize(RunHashMap(tris));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(tris.size()));
}
BENCHMARK(BM_CornerHashMap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the program between runs, so that every run after the first
    // measures the work and not the operating system handing out fresh pages again.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& small = Sphere200k();
    const auto& large = Sphere400k();
    const float factor = RunFinder(small);
    if (!(factor > 0)) {
        std::printf("the sphere did not measure as one closed mesh wound outward (factor %g)\n", factor);
        return 1;
    }
    gTrack = true;
    RunFinder(small);
    gTrack = false;
    const double peakPerTriangle = static_cast<double>(gPeak) / static_cast<double>(small.size());

    // The fastest of several runs: the machine's other work only ever adds time.
    const double finder = fastestRun([&] { benchmark::DoNotOptimize(RunFinder(small)); }, 7);
    const double hashMap = fastestRun([&] { benchmark::DoNotOptimize(RunHashMap(small)); }, 7);
    const double finderLarge = fastestRun([&] { benchmark::DoNotOptimize(RunFinder(large)); }, 7);
    const double growth = finderLarge / finder;
    std::printf("sphere of %zu triangles (%zu corners): normal finder %.1f ms, corner hash map %.1f ms, "
                "finder/hash map %.1f; peak memory %.0f bytes per triangle\n",
                small.size(), RunHashMap(small), finder * 1e3, hashMap * 1e3, finder / hashMap, peakPerTriangle);
    std::printf("sphere of %zu triangles: normal finder %.1f ms, %.2fx the time of %zu triangles (at most 2.3: %s)\n",
                large.size(), finderLarge * 1e3, growth, small.size(), growth <= 2.3 ? "met" : "NOT met");
    return 0;
}
