// Converting a DXF drawing of 100,000 3D faces into a model blob, against the kit stand-in's
// read of the same drawing alone, and against a bare loop that writes the same number of
// triangle records (colour, normal, triangle) into a buffer. Prints the times and both ratios.
//
// Then two small drawings that expand to millions of entities: inserts nested three deep that
// expand to about 4 million entity visits (1.3 million lines), which converts as far as the visit
// budget goes, and one insert that arrays a block of 60 lines 256 x 256 times (3.9 million
// lines, 250 MB of records), which the model blob limit refuses. Prints the time, the peak
// memory and the outcome of each (goal: well under a second).
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "PeakMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dwg/DWGDirect2Blob.h"
#include "dwg/MyServices.h"
#include "dwg/kit/OdKernel.h"
#include "dwg/kit/OdServices.h"
#include "platform/Numbers.h"

namespace {

constexpr int kFaces = 100000;

void pair(std::string& s, int code, const std::string& value) {
    s += platform::formatInt(code);
    s += '\n';
    s += value;
    s += '\n';
}

const std::string& drawing() {
    static const std::string text = [] {
        std::string s;
        pair(s, 0, "SECTION");
        pair(s, 2, "ENTITIES");
        for (int i = 0; i < kFaces; ++i) {
            const int x = i % 316, y = i / 316;
            pair(s, 0, "3DFACE");
            pair(s, 8, "0");
            const double corners[3][3] = {{double(x), double(y), 0}, {x + 1.0, double(y), 0}, {x + 1.0, y + 1.0, 0.5}};
            for (int k = 0; k < 4; ++k) {
                const double* c = corners[k < 3 ? k : 2];
                for (int a = 0; a < 3; ++a) pair(s, 10 + k + 10 * a, platform::formatDouble(c[a]));
            }
        }
        pair(s, 0, "ENDSEC");
        pair(s, 0, "EOF");
        return s;
    }();
    return text;
}

std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The model blob's length; 0 when the conversion gives none.
std::size_t convert(const std::string& text) {
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    (void)out;
    TRef<ZoBlob*> blob = DWGDataToBlob(bytes(text), kDWGImport3D);
    return blob ? blob->GetHeader()->totalLength : 0;
}

std::size_t convert() { return convert(drawing()); }

std::string block(const std::string& name, const std::string& body) {
    return "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n30\n0\n" + body + "0\nENDBLK\n";
}

std::string insert(const std::string& name, int columns, int rows) {
    return "0\nINSERT\n2\n" + name + "\n10\n0\n20\n0\n30\n0\n70\n" + std::to_string(columns) + "\n71\n" +
           std::to_string(rows) + "\n44\n2\n45\n2\n";
}

std::string line(int i) {
    return "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n11\n" + std::to_string(i + 1) +
           "\n21\n1\n31\n0\n";
}

std::string blocksAndEntities(const std::string& blocks, const std::string& entities) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

// A line in block A, inserted once in block B; C arrays B 64 x 64 times and the model space
// arrays C 18 x 18 times: 1.3 million lines, each with two inserts around it.
const std::string& insertDrawing() {
    static const std::string text = blocksAndEntities(
        block("A", line(0)) + block("B", insert("A", 1, 1)) + block("C", insert("B", 64, 64)), insert("C", 18, 18));
    return text;
}

// A block of 60 lines arrayed 256 x 256 times.
const std::string& arrayDrawing() {
    static const std::string text = [] {
        std::string lines;
        for (int i = 0; i < 60; ++i) lines += line(i);
        return blocksAndEntities(block("Cell", lines), insert("Cell", 256, 256));
    }();
    return text;
}

std::size_t kitRead() {
    OdStaticRxObject<MyServices> services;
    odInitialize(&services);
    OdDbDatabasePtr db = services.readDrawing(drawing(), "bench");
    const std::size_t n = db->modelSpace()->entities().size();
    db.release();
    odUninitialize();
    return n;
}

// Colour, normal and triangle records for every face, as the device writes them.
std::size_t bareRecords() {
    std::vector<std::uint8_t> buffer;
    buffer.reserve(1u << 20);
    auto header = [&](std::uint8_t type, std::uint16_t key, std::uint32_t length) {
        const std::uint8_t h[8] = {0xD0, type, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                                   static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
        buffer.insert(buffer.end(), h, h + 8);
    };
    const float colour[4] = {0, 0, 0, 1};
    const float normal[3] = {0, 0, -1};
    const std::uint32_t triangle[6] = {4, 3, 0x1405, 2, 1, 0};
    for (int i = 0; i < kFaces; ++i) {
        header(15, 13, 16);
        buffer.insert(buffer.end(), reinterpret_cast<const std::uint8_t*>(colour), reinterpret_cast<const std::uint8_t*>(colour) + 16);
        header(15, 15, 12);
        buffer.insert(buffer.end(), reinterpret_cast<const std::uint8_t*>(normal), reinterpret_cast<const std::uint8_t*>(normal) + 12);
        header(12, 18, 24);
        buffer.insert(buffer.end(), reinterpret_cast<const std::uint8_t*>(triangle), reinterpret_cast<const std::uint8_t*>(triangle) + 24);
    }
    return buffer.size();
}

void BM_Convert(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(convert());
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond);

void BM_ConvertInsertDrawing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(convert(insertDrawing()));
}
BENCHMARK(BM_ConvertInsertDrawing)->Unit(benchmark::kMillisecond);

void BM_RefuseArrayDrawing(benchmark::State& state) {
    for (auto _ : state) {
        if (convert(arrayDrawing()) != 0) state.SkipWithError("the array drawing was not refused");
    }
}
BENCHMARK(BM_RefuseArrayDrawing)->Unit(benchmark::kMillisecond);

void BM_KitRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kitRead());
}
BENCHMARK(BM_KitRead)->Unit(benchmark::kMillisecond);

void BM_BareRecords(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareRecords());
}
BENCHMARK(BM_BareRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double conv = secondsPerRun([] { benchmark::DoNotOptimize(convert()); }, 3);
    const double read = secondsPerRun([] { benchmark::DoNotOptimize(kitRead()); }, 3);
    const double bare = secondsPerRun([] { benchmark::DoNotOptimize(bareRecords()); }, 3);
    std::fprintf(stderr,
                 "%d 3D faces (%zu bytes of DXF): convert %.1f ms, kit read %.1f ms, bare records %.1f ms; "
                 "convert/read %.1f, convert/bare %.1f\n",
                 kFaces, drawing().size(), conv * 1e3, read * 1e3, bare * 1e3, conv / read, conv / bare);
    const struct {
        const char* what;
        const std::string& text;
    } hostile[] = {{"nested inserts (4 million entity visits)", insertDrawing()},
                   {"256 x 256 array of 60 lines", arrayDrawing()}};
    for (const auto& h : hostile) {
        std::size_t blob = 0;
        const std::uint64_t peak = peakmemory::growthOf([&] { blob = convert(h.text); });
        const double seconds = secondsPerRun([&] { benchmark::DoNotOptimize(convert(h.text)); }, 3);
        std::fprintf(stderr, "%s (%zu bytes of DXF): %.0f ms, peak memory +%.1f MB, %s %.1f MB (goal: well under 1 s)\n",
                     h.what, h.text.size(), seconds * 1e3, static_cast<double>(peak) / 1e6,
                     blob ? "model blob" : "refused, no blob; limit", static_cast<double>(blob ? blob : kMaxModelBlobLength) / 1e6);
    }
    return 0;
}
