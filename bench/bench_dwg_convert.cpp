// Converting a DXF drawing of 100,000 3D faces into a model blob, against the kit stand-in's
// read of the same drawing alone, and against a bare loop that writes the same number of
// triangle records (colour, normal, triangle) into a buffer. Prints the times and both ratios.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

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

std::span<const std::uint8_t> bytes() {
    return {reinterpret_cast<const std::uint8_t*>(drawing().data()), drawing().size()};
}

std::size_t convert() {
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    (void)out;
    TRef<ZoBlob*> blob = DWGDataToBlob(bytes(), kDWGImport3D);
    return blob ? blob->GetHeader()->totalLength : 0;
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
    return 0;
}
