// Packing a file dictionary of about 20 MB (profile XMLs and model-sized binary files) into a
// bundle in memory and reading it back, against bare zlib compress and uncompress of the same
// bytes; and decompressing a stream of 256 MiB (the size of a hostile block that states a large
// length), against bare zlib uncompress into a buffer of the right size. Prints the ratios
// after the runs.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "RatioReporter.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "core/ZoNSDataCategory.h"
#include "platform/ArchiveValue.h"
#include "platform/SystemLog.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

constexpr std::size_t kLargeLength = 256u * 1024 * 1024;

// Model records are mostly float coordinates with some repetition; this mimics them.
ArchiveBytes modelFile(std::size_t size, std::uint32_t seed) {
    ArchiveBytes out;
    out.reserve(size);
    std::uint32_t x = seed;
    while (out.size() < size) {
        x = x * 1664525u + 1013904223u;
        const float f = static_cast<float>((x >> 12) % 2000) / 10.0f - 100.0f;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&f);
        out.insert(out.end(), p, p + 4);
    }
    out.resize(size);
    return out;
}

ArchiveBytes profileFile(int i) {
    std::ifstream in(std::string(TINDRA_TEST_DATA) + "/bundle/Basic Spot.ZoCtrl", std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = "name=\"Spot " + std::to_string(i) + "\"";
    const auto at = xml.find("name=\"Spot 1\"");
    if (at != std::string::npos) xml.replace(at, 13, name);
    return ArchiveBytes(xml.begin(), xml.end());
}

const ArchiveDictionary& resources() {
    static const ArchiveDictionary r = [] {
        ArchiveDictionary d;
        for (int i = 0; i < 40; ++i) d.set("Spot " + std::to_string(i) + ".ZoCtrl", ArchiveValue(profileFile(i)));
        for (int i = 0; i < 40; ++i) {
            d.set("models/Head " + std::to_string(i) + ".dwg", ArchiveValue(modelFile(400 * 1024, 2 * i + 1)));
            d.set("models/Whole " + std::to_string(i) + ".dwg", ArchiveValue(modelFile(100 * 1024, 2 * i + 2)));
        }
        return d;
    }();
    return r;
}

const ArchiveBytes& allBytes() {
    static const ArchiveBytes all = [] {
        ArchiveBytes out;
        for (const auto& entry : resources()) out.insert(out.end(), entry.second.data()->begin(), entry.second.data()->end());
        return out;
    }();
    return all;
}

void BM_BundlePack(benchmark::State& state) {
    for (auto _ : state) {
        auto bundle = ZoZazuduzUzovoru::bundleResourceDictionary(resources(), "Bench");
        benchmark::DoNotOptimize(bundle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(allBytes().size()));
}

void BM_ZlibCompress(benchmark::State& state) {
    const ArchiveBytes& in = allBytes();
    ArchiveBytes out(compressBound(in.size()));
    for (auto _ : state) {
        uLongf len = out.size();
        compress(out.data(), &len, in.data(), in.size());
        benchmark::DoNotOptimize(len);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

std::string bundlePath() {
    static const std::string path = [] {
        const std::string p = "/tmp/bench_bundle." + std::to_string(::getpid()) + ".ZoProf";
        const auto bytes = ZoZazuduzUzovoru::bundleResourceDictionary(resources(), "Bench");
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        return p;
    }();
    return path;
}

void BM_BundleUnpack(benchmark::State& state) {
    const std::string path = bundlePath();
    for (auto _ : state) {
        auto files = ZoZazuduzUzovoru::dictionaryFromBundle(path);
        if (!files) state.SkipWithError("the bundle did not read");
        benchmark::DoNotOptimize(files);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(allBytes().size()));
}

void BM_ZlibUncompress(benchmark::State& state) {
    const ArchiveBytes& in = allBytes();
    ArchiveBytes packed(compressBound(in.size()));
    uLongf packedLen = packed.size();
    compress(packed.data(), &packedLen, in.data(), in.size());
    ArchiveBytes out(in.size());
    for (auto _ : state) {
        uLongf len = out.size();
        uncompress(out.data(), &len, packed.data(), packedLen);
        benchmark::DoNotOptimize(len);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

// A small stream that inflates to 256 MiB, in the compressed-data layout.
const ArchiveBytes& largeStream() {
    static const ArchiveBytes packed = ZoNSDataCategory::compress(ArchiveBytes(kLargeLength, 0));
    return packed;
}

void BM_DecompressLarge(benchmark::State& state) {
    const ArchiveBytes& packed = largeStream();
    for (auto _ : state) {
        auto out = ZoNSDataCategory::decompress(packed);
        if (!out || out->size() != kLargeLength) state.SkipWithError("the stream did not decompress");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeLength));
}

void BM_ZlibUncompressLarge(benchmark::State& state) {
    const ArchiveBytes& packed = largeStream();
    for (auto _ : state) {
        ArchiveBytes out(kLargeLength);
        uLongf len = out.size();
        uncompress(out.data(), &len, packed.data() + 4, packed.size() - 4);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeLength));
}

BENCHMARK(BM_BundlePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleUnpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompressLarge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = RatioReporter::withRepetitions(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    // Bundling logs every profile XML; keep the benchmark's output to its figures.
    platform::setSystemLogSink([](std::string_view) {});
    std::printf("file dictionary: %zu files, %.1f MB\n", resources().size(), static_cast<double>(allBytes().size()) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio("BM_BundlePack", "BM_ZlibCompress", " (goal <= 1.1)");
    reporter.printRatio("BM_BundleUnpack", "BM_ZlibUncompress", " (goal <= 1.2)");
    reporter.printRatio("BM_DecompressLarge", "BM_ZlibUncompressLarge");
    std::remove(bundlePath().c_str());
    return 0;
}
