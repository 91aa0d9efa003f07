// Packing a file dictionary of about 20 MB (profile XMLs and model-sized binary files) into a
// bundle in memory and reading it back, against bare zlib compress and uncompress of the same
// bytes; and decompressing a stream of 256 MiB (the size of a hostile block that states a large
// length), against bare zlib uncompress into a buffer of the right size. Prints the ratios
// after the runs.
//
// Hostile bundles: one whose file dictionary states 1 GiB of zeros in about a megabyte is refused
// on its first inflated bytes (time and peak memory printed; goal under a second and 100 MB), and
// a 256 MiB block that begins like a keyed archive ("bplist00", then zeros) costs zlib's own time
// for its length (ratio printed) with a peak of its length once (goal <= 1.1 times).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "PeakMemory.h"
#include "RatioReporter.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "core/ZoNSDataCategory.h"
#include "platform/ArchiveValue.h"
#include "platform/KeyedArchive.h"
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
        // One linear congruential step per float; (x >> 12) % 2000 is 0 to 1999, so f runs from
        // -100.0 to 99.9 in steps of 0.1 (1234 gives 23.4). Only 2000 distinct values recur, which
        // gives deflate some repetition to find.
        x = x * 1664525u + 1013904223u;
        const float f = static_cast<float>((x >> 12) % 2000) / 10.0f - 100.0f;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&f);
        // The float's four bytes go in as they lie in memory, in the machine's byte order.
        out.insert(out.end(), p, p + 4);
    }
    // Cuts the last float when size is not a multiple of 4; 400 KiB and 100 KiB both are, so
    // nothing is cut for the files made here.
    out.resize(size);
    return out;
}

ArchiveBytes profileFile(int i) {
    // An unreadable file gives an empty string, and so an empty entry in the dictionary.
    std::ifstream in(std::string(TINDRA_TEST_DATA) + "/bundle/Basic Spot.ZoCtrl", std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = "name=\"Spot " + std::to_string(i) + "\"";
    // Only the first occurrence, 13 characters long, is replaced, so the 40 profiles differ in
    // their name; without a match the XML stays as read.
    const auto at = xml.find("name=\"Spot 1\"");
    if (at != std::string::npos) xml.replace(at, 13, name);
    return ArchiveBytes(xml.begin(), xml.end());
}

const ArchiveDictionary& resources() {
    // Built once, on first use: 40 profiles, 40 head models of 400 KiB and 40 whole models of 100
    // KiB, 20,480,000 model bytes plus the profiles. Odd seeds for heads and even ones for wholes
    // make every model file different.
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
    // Every file's bytes joined in the dictionary's iteration order; the zlib baselines work on
    // this one buffer, and the pack, unpack and zlib benchmarks count its size as bytes processed,
    // so their throughputs compare.
    static const ArchiveBytes all = [] {
        ArchiveBytes out;
        for (const auto& entry : resources()) out.insert(out.end(), entry.second.data()->begin(), entry.second.data()->end());
        return out;
    }();
    return all;
}

void BM_BundlePack(benchmark::State& state) {
    for (auto _ : state) {
        // The returned bundle is dropped at the end of each iteration, so freeing it is timed too.
        auto bundle = ZoZazuduzUzovoru::bundleResourceDictionary(resources(), "Bench");
        benchmark::DoNotOptimize(bundle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(allBytes().size()));
}

void BM_ZlibCompress(benchmark::State& state) {
    const ArchiveBytes& in = allBytes();
    // compressBound is the most compress can need, so the output never runs out of room.
    ArchiveBytes out(compressBound(in.size()));
    for (auto _ : state) {
        // compress overwrites len with the packed length, so each run starts it again from the
        // buffer's full size.
        uLongf len = out.size();
        compress(out.data(), &len, in.data(), in.size());
        benchmark::DoNotOptimize(len);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

std::string bundlePath() {
    // Written once, on the first call, which BM_BundleUnpack makes before its timed loop, so
    // packing is not in the unpack figure; the process id in the name keeps two runs at once
    // apart.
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
        // Each run reads the bundle from its file, so the file read is in this figure, while the
        // zlib baseline starts from bytes in memory.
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
    // The output is exactly the original size, which is as much as uncompress needs.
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
    // Built once by the code's own compressor from 256 MiB of zeros; that buffer is a temporary
    // that goes once the stream is made.
    static const ArchiveBytes packed = ZoNSDataCategory::compress(ArchiveBytes(kLargeLength, 0));
    return packed;
}

void BM_DecompressLarge(benchmark::State& state) {
    const ArchiveBytes& packed = largeStream();
    for (auto _ : state) {
        auto out = ZoNSDataCategory::decompress(packed);
        // A result of the wrong length fails the run, so a stream cut short cannot pass for a fast
        // one.
        if (!out || out->size() != kLargeLength) state.SkipWithError("the stream did not decompress");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeLength));
}

void BM_ZlibUncompressLarge(benchmark::State& state) {
    const ArchiveBytes& packed = largeStream();
    for (auto _ : state) {
        // Allocated in the loop, as decompress returns a new buffer each run, so both sides pay
        // for 256 MiB; the 4 bytes skipped are the length that leads the compressed-data layout,
        // as zeroStream writes it.
        ArchiveBytes out(kLargeLength);
        uLongf len = out.size();
        uncompress(out.data(), &len, packed.data() + 4, packed.size() - 4);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeLength));
}

// A stream of `length` bytes, `start` followed by zeros, in the compressed-data layout; deflated
// a megabyte at a time, so that the whole is never held.
ArchiveBytes zeroStream(std::size_t length, const std::string& start) {
    ArchiveBytes out;
    // Four-byte little-endian length first: 1 << 30 gives 00 00 00 40, 256 MiB gives 00 00 00 10.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    z_stream zs{};
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    ArchiveBytes piece(1u << 20, 0);
    // Only the first megabyte carries start; the fill at the end of each pass zeroes those bytes
    // again, so every later piece is all zeros.
    std::copy(start.begin(), start.end(), piece.begin());
    ArchiveBytes room(1u << 16);
    for (std::size_t done = 0; done < length;) {
        // 1 GiB takes 1024 pieces and 256 MiB takes 256; a length that is not a whole number of
        // megabytes ends with a shorter piece.
        const std::size_t n = std::min(piece.size(), length - done);
        zs.next_in = piece.data();
        zs.avail_in = static_cast<uInt>(n);
        done += n;
        // Z_FINISH only with the last piece, so deflate closes the stream there and not before.
        const int flush = done == length ? Z_FINISH : Z_NO_FLUSH;
        // Drains the 64 KiB room until deflate leaves part of it unused, which means it has
        // nothing more to write for this input.
        do {
            zs.next_out = room.data();
            zs.avail_out = static_cast<uInt>(room.size());
            deflate(&zs, flush);
            out.insert(out.end(), room.data(), room.data() + (room.size() - zs.avail_out));
        } while (zs.avail_out == 0);
        std::fill(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(start.size()), 0);
    }
    deflateEnd(&zs);
    return out;
}

constexpr std::size_t kBombLength = std::size_t{1} << 30;

// A bundle whose file dictionary states 1 GiB of zeros.
const std::string& bombBundlePath() {
    static const std::string path = [] {
        const std::string p = "/tmp/bench_bomb." + std::to_string(::getpid()) + ".ZoProf";
        const ArchiveBytes block = zeroStream(kBombLength, "");
        // A fixed header, then the block's size as four little-endian bytes, the block itself and
        // four zero bytes.
        ArchiveBytes out = {'P', 'r', 'f', 'B', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 101, 0, 0, 0};
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(block.size() >> (8 * i)));
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), 4, 0);
        std::ofstream file(p, std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return p;
    }();
    return path;
}

std::uint64_t bombBundleFileSize() {
    // Opened at its end, so tellg is the file's size in bytes.
    std::ifstream in(bombBundlePath(), std::ios::binary | std::ios::ate);
    return static_cast<std::uint64_t>(in.tellg());
}

void BM_RefuseBombBundle(benchmark::State& state) {
    const std::string& path = bombBundlePath();
    for (auto _ : state) {
        // A refusal is success; a result that converts to true marks the run as failed. No byte
        // count is set, so only the time per run is reported.
        if (ZoZazuduzUzovoru::dictionaryFromBundle(path)) state.SkipWithError("the bomb was read");
    }
}

// 256 MiB that begin like a keyed archive.
const ArchiveBytes& archiveBomb() {
    // The magic starts the first megabyte and zeros fill the rest of the 256 MiB, deflated a piece
    // at a time like the bomb bundle.
    static const ArchiveBytes packed = zeroStream(kLargeLength, std::string(platform::kKeyedArchiveMagic));
    return packed;
}

void BM_DecompressArchiveBomb(benchmark::State& state) {
    const ArchiveBytes& packed = archiveBomb();
    for (auto _ : state) {
        // With the file dictionary's length limit and the magic passed in, the check below still
        // expects the full 256 MiB back, so these arguments must let a block this large through.
        auto out = ZoNSDataCategory::decompress(packed, ZoZazuduzUzovoru::kMaxFileDictionaryLength, nullptr,
                                                platform::kKeyedArchiveMagic);
        if (!out || out->size() != kLargeLength) state.SkipWithError("the stream did not decompress");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeLength));
}

void BM_ZlibUncompressArchiveBomb(benchmark::State& state) {
    const ArchiveBytes& packed = archiveBomb();
    for (auto _ : state) {
        // malloc rather than a vector, so the 256 MiB are not filled with zeros before uncompress
        // writes them, which would add a pass to the baseline.
        auto* out = static_cast<Bytef*>(std::malloc(kLargeLength));
        uLongf len = kLargeLength;
        uncompress(out, &len, packed.data() + 4, packed.size() - 4);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeLength));
}

BENCHMARK(BM_BundlePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleUnpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompressLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseBombBundle)->Unit(benchmark::kMillisecond);
// Only the archive-bomb pair computes the min statistic that fastest reads in main; the other
// pairs are compared by their medians.
BENCHMARK(BM_DecompressArchiveBomb)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum);
BENCHMARK(BM_ZlibUncompressArchiveBomb)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum);

} // namespace

int main(int argc, char** argv) {
    if (!RatioReporter::initialize(argc, argv)) return 1;
    // Bundling logs every profile XML; keep the benchmark's output to its figures.
    platform::setSystemLogSink([](std::string_view) {});
    // Calling resources and allBytes here builds the dictionary before any benchmark, so no
    // benchmark times its construction.
    std::printf("file dictionary: %zu files, %.1f MB\n", resources().size(), static_cast<double>(allBytes().size()) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The goals are printed beside the ratios, not checked; printRatio prints nothing when either
    // side did not run.
    reporter.printRatio("BM_BundlePack", "BM_ZlibCompress", " (goal <= 1.1)");
    reporter.printRatio("BM_BundleUnpack", "BM_ZlibUncompress", " (goal <= 1.2)");
    reporter.printRatio("BM_DecompressLarge", "BM_ZlibUncompressLarge");
    reporter.printRatio("BM_DecompressArchiveBomb", "BM_ZlibUncompressArchiveBomb", " (goal <= 1)");
    const double ours = reporter.fastest("BM_DecompressArchiveBomb"), zlib = reporter.fastest("BM_ZlibUncompressArchiveBomb");
    if (ours > 0 && zlib > 0) std::printf("fastest runs: archive bomb %.0f ms, zlib %.0f ms, ratio %.2f\n", ours * 1e3, zlib * 1e3, ours / zlib);

    std::string why;
    // Measured apart from Google Benchmark, on one more read of the bomb bundle; why receives the
    // reason for the refusal, printed at the end of the line.
    std::uint64_t peak = peakmemory::growthOf([&] { ZoZazuduzUzovoru::dictionaryFromBundle(bombBundlePath(), &why); });
    // seconds gives 0 when BM_RefuseBombBundle did not run, and the time then reads 0.0 ms.
    std::printf("1 GiB bomb bundle (%.1f MB): refused in %.1f ms, peak memory +%.1f MB (goal < 1 s, < 100 MB): %s\n",
                static_cast<double>(bombBundleFileSize()) / 1e6, reporter.seconds("BM_RefuseBombBundle") * 1e3,
                static_cast<double>(peak) / 1e6, why.c_str());
    peak = peakmemory::growthOf([] {
        // DoNotOptimize keeps the returned buffer from being dropped unused, so its 256 MiB are
        // allocated and counted; a ratio near 1.0 means the output is held once.
        benchmark::DoNotOptimize(ZoNSDataCategory::decompress(archiveBomb(), ZoZazuduzUzovoru::kMaxFileDictionaryLength,
                                                              nullptr, platform::kKeyedArchiveMagic));
    });
    std::printf("256 MiB archive bomb: peak memory %.2f times its length (goal <= 1.1)\n",
                static_cast<double>(peak) / static_cast<double>(kLargeLength));
    // Deletes both temporary files; each path was fixed on its function's first call.
    std::remove(bundlePath().c_str());
    std::remove(bombBundlePath().c_str());
    return 0;
}
