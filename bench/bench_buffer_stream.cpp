// Writing 256 MiB and 512 MiB into an output stream (the drawing conversion's: a 1 MiB first
// buffer and step), in 64-byte pieces as model records arrive, against one memcpy of the same
// bytes into a buffer reserved up front. The stream grows geometrically, so its time follows the
// bytes written: prints the ratio to the memcpy (goal <= 2) and the ratio of the doubled size
// (goal <= 2.2).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RatioReporter.h"
#include "core/ZoOBufferStream.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::uint32_t kPiece = 64;

const std::vector<std::uint8_t>& source() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(512 * kMiB);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
        return b;
    }();
    return bytes;
}

void BM_StreamWrite(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    const std::uint8_t* from = source().data();
    for (auto _ : state) {
        ZoOBufferStream stream(1u << 20, true);
        for (std::size_t at = 0; at < length; at += kPiece) stream.Write(from + at, kPiece);
        if (stream.GetPosition() != length) state.SkipWithError("the stream lost bytes");
        std::uint8_t* bytes = stream.DetachBuffer();
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * length));
}

void BM_MemcpyReserved(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    for (auto _ : state) {
        auto* bytes = static_cast<std::uint8_t*>(std::malloc(length));
        std::memcpy(bytes, source().data(), length);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * length));
}

BENCHMARK(BM_StreamWrite)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum);
BENCHMARK(BM_MemcpyReserved)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum);

} // namespace

int main(int argc, char** argv) {
    if (!RatioReporter::initialize(argc, argv)) return 1;
    source();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio("BM_StreamWrite/256", "BM_MemcpyReserved/256", " (goal <= 2)");
    reporter.printRatio("BM_StreamWrite/512", "BM_StreamWrite/256", " (goal <= 2.2)");
    const double s256 = reporter.fastest("BM_StreamWrite/256"), m256 = reporter.fastest("BM_MemcpyReserved/256");
    const double s512 = reporter.fastest("BM_StreamWrite/512");
    if (s256 > 0 && m256 > 0)
        std::printf("fastest runs: stream 256 MiB %.0f ms, memcpy %.0f ms, ratio %.2f; stream 512 MiB %.0f ms, ratio %.2f\n",
                    s256 * 1e3, m256 * 1e3, s256 / m256, s512 * 1e3, s512 / s256);
    return 0;
}
