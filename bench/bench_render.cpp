// Rendering a model stream of about 1,000,000 triangles, laid out as the drawing conversion
// writes a shell (one vertex array, then a colour, a normal and a triangle record per
// triangle), into a fake OpenGL that only counts the calls: the records are checked and
// decoded, the arrays handed over. Against a plain pass over the same bytes. Prints both times
// and their ratio (goal: within 2x).
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "../tests/support/FakeGL.h"
#include "../tests/support/ModelRecordWriter.h"
#include "core/ZoCDesc.h"
#include "geometry/Zo3Object.h"

namespace {

constexpr int kGrid = 708;  // 2 * 707 * 707 = 999,698 triangles

const std::vector<std::uint8_t>& Model() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<float> xyz;
        xyz.reserve(static_cast<std::size_t>(kGrid) * kGrid * 3);
        for (int y = 0; y < kGrid; ++y) {
            for (int x = 0; x < kGrid; ++x) {
                xyz.push_back(static_cast<float>(x));
                xyz.push_back(static_cast<float>(y));
                xyz.push_back(static_cast<float>((x * y) % 7));
            }
        }
        modelrecords::Writer w(80u << 20);
        w.vertexArray(xyz);
        for (std::uint32_t y = 0; y + 1 < kGrid; ++y) {
            for (std::uint32_t x = 0; x + 1 < kGrid; ++x) {
                const std::uint32_t i = y * kGrid + x;
                w.colour(0.5f, 0.5f, 0.5f).normal(0, 0, 1).triangle(i + kGrid, i + 1, i);
                w.colour(0.5f, 0.5f, 0.5f).normal(0, 0, 1).triangle(i + kGrid, i + kGrid + 1, i + 1);
            }
        }
        w.extents(0, 0, 0, kGrid - 1, kGrid - 1, 6);
        return w.bytes();
    }();
    return bytes;
}

std::uint64_t Render(const std::vector<std::uint8_t>& b) {
    fakegl::Reset();
    RenderDescs(b.data(), b.size());
    return fakegl::state().callCount;
}

// The records decoded and the calls made, without the stream check first.
std::uint64_t RenderUnchecked(const std::vector<std::uint8_t>& b) {
    fakegl::Reset();
    RenderDescs(ZoCDesc::CreateZoCDesc(b.data(), b.size()));
    return fakegl::state().callCount;
}

std::uint32_t SanityCheck(const std::vector<std::uint8_t>& b) {
    return ZoCDesc::SanityCheck(b.data(), b.size(), 0xFFFF, false);
}

// Every descriptor's header read once, nothing drawn.
std::uint64_t DescriptorWalk(const std::vector<std::uint8_t>& b) {
    std::uint64_t sum = 0;
    ZoCDescInfo info;
    for (ZoCDesc d = ZoCDesc::CreateZoCDesc(b.data(), b.size()); !d.IsTerminator(); d = d.GetInfo(&info)) {
        sum += info.key;
    }
    return sum;
}

// Reads every byte once.
std::uint64_t PlainPass(const std::vector<std::uint8_t>& b) {
    std::uint64_t sum = 0;
    for (std::uint8_t byte : b) sum += byte;
    return sum;
}

void BM_RenderDescs(benchmark::State& state) {
    const auto& b = Model();
    for (auto _ : state) benchmark::DoNotOptimize(Render(b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(b.size()));
}
BENCHMARK(BM_RenderDescs)->Unit(benchmark::kMillisecond);

void BM_PlainPass(benchmark::State& state) {
    const auto& b = Model();
    for (auto _ : state) benchmark::DoNotOptimize(PlainPass(b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(b.size()));
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    fakegl::state().recording = false;
    fakegl::state().reading = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& b = Model();
    const std::uint64_t calls = Render(b);
    if (calls != 1 + 3ull * 2 * (kGrid - 1) * (kGrid - 1)) {
        std::printf("the model did not render whole (%llu calls)\n", static_cast<unsigned long long>(calls));
        return 1;
    }
    const double render = secondsPerRun([&] { benchmark::DoNotOptimize(Render(b)); }, 5);
    const double unchecked = secondsPerRun([&] { benchmark::DoNotOptimize(RenderUnchecked(b)); }, 5);
    const double check = secondsPerRun([&] { benchmark::DoNotOptimize(SanityCheck(b)); }, 5);
    const double walk = secondsPerRun([&] { benchmark::DoNotOptimize(DescriptorWalk(b)); }, 5);
    const double plain = secondsPerRun([&] { benchmark::DoNotOptimize(PlainPass(b)); }, 5);
    std::printf("model of %d triangles, %zu bytes: render %.1f ms, plain pass %.1f ms, render/plain %.2f (goal: 2)\n",
                2 * (kGrid - 1) * (kGrid - 1), b.size(), render * 1e3, plain * 1e3, render / plain);
    std::printf("of which: stream sanity check %.1f ms (%.2f of the plain pass), render without the check %.1f ms "
                "(%.2f), descriptor headers alone %.1f ms (%.2f)\n",
                check * 1e3, check / plain, unchecked * 1e3, unchecked / plain, walk * 1e3, walk / plain);
    return 0;
}
