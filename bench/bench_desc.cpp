// Descriptor streams: the sanity check and a full walk (every level, every value read) of a
// 16 MiB stream of mixed descriptors, against a plain byte loop over the same buffer. Prints
// the three times and the ratios of the check and the walk to the byte loop.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"

namespace {

constexpr std::uint32_t kStreamSize = 16u << 20;

// Records in the shape of the system's streams: keyed lists of numbers, texts, small nested
// lists, raw vectors and range lists, at the top level of one stream.
const std::vector<std::uint8_t>& MixedStream() {
    static const std::vector<std::uint8_t> bytes = [] {
        ZoCDescStream w(1u << 20, false);
        const float vertices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        for (std::uint32_t i = 0; w.GetStream()->GetPosition() < kStreamSize; ++i) {
            w.OpenList(static_cast<std::uint16_t>(1 + i % 40));
            w.WriteUInt32(1, i);
            w.WriteByte(2, static_cast<std::uint8_t>(i));
            w.WriteSInt16(3, static_cast<std::int16_t>(-static_cast<int>(i % 1000)));
            w.WriteFloat32(4, static_cast<float>(i) * 0.5f);
            w.WriteCString(5, i % 2 ? "Spot" : "Wash 575");
            w.OpenList(6);
            for (int k = 0; k < 4; ++k) w.WriteUInt(static_cast<std::uint16_t>(1 + k), i + k);
            w.CloseList(false);
            w.WriteDesc(300, 15, vertices, sizeof vertices);
            w.OpenRangeList(7);
            for (std::int32_t n : {1, 2, 3, 10, 11, 40}) w.AddRangeValue(n);
            w.CloseRangeList(false);
            w.CloseList(false);
        }
        w.Terminate();
        ZoOBufferStream* s = w.GetStream();
        return std::vector<std::uint8_t>(s->GetBuffer(), s->GetBuffer() + s->GetPosition());
    }();
    return bytes;
}

std::uint32_t Check(const std::vector<std::uint8_t>& b) {
    return ZoCDesc::SanityCheck(b.data(), b.size(), 0xFFFF, false);
}

// Visits every descriptor of every level and reads each value.
std::uint64_t Walk(const std::vector<std::uint8_t>& b) {
    std::uint64_t sum = 0;
    std::vector<ZoCDesc> levels{ZoCDesc::CreateZoCDesc(b.data(), b.size())};
    while (!levels.empty()) {
        ZoCDesc d = levels.back();
        levels.pop_back();
        for (; !d.IsTerminator(); d = d.NextDesc(0)) {
            if (d.IsList()) {
                levels.push_back(d.FirstItem());
            } else {
                sum += d.GetKey() + d.ToUInt32();
            }
        }
    }
    return sum;
}

std::uint64_t ByteLoop(const std::vector<std::uint8_t>& b) {
    std::uint64_t sum = 0;
    for (std::uint8_t byte : b) sum += byte;
    return sum;
}

void BM_SanityCheck(benchmark::State& state) {
    const auto& b = MixedStream();
    for (auto _ : state) benchmark::DoNotOptimize(Check(b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(b.size()));
}
BENCHMARK(BM_SanityCheck)->Unit(benchmark::kMillisecond);

void BM_Walk(benchmark::State& state) {
    const auto& b = MixedStream();
    for (auto _ : state) benchmark::DoNotOptimize(Walk(b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(b.size()));
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

void BM_ByteLoop(benchmark::State& state) {
    const auto& b = MixedStream();
    for (auto _ : state) benchmark::DoNotOptimize(ByteLoop(b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(b.size()));
}
BENCHMARK(BM_ByteLoop)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& b = MixedStream();
    if (Check(b) != 0) {
        std::printf("the benchmark stream does not pass the sanity check\n");
        return 1;
    }
    const double check = secondsPerRun([&] { benchmark::DoNotOptimize(Check(b)); }, 5);
    const double walk = secondsPerRun([&] { benchmark::DoNotOptimize(Walk(b)); }, 5);
    const double loop = secondsPerRun([&] { benchmark::DoNotOptimize(ByteLoop(b)); }, 5);
    std::printf("mixed descriptor stream of %zu bytes: sanity check %.2f ms, walk %.2f ms, byte loop %.2f ms; "
                "check/loop %.1f, walk/loop %.1f\n",
                b.size(), check * 1e3, walk * 1e3, loop * 1e3, check / loop, walk / loop);
    return 0;
}
