// Reading a 10 MB ASCII DXF drawing (3D faces and polylines) through the kit stand-in into its
// database, against a bare pass that reads the same file and only splits its bytes into group
// code / value pairs. Prints both times (medians of five runs) and the ratio (goal: within 3x).
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "dwg/MyServices.h"
#include "dwg/kit/OdKernel.h"
#include "dwg/kit/OdServices.h"
#include "platform/Numbers.h"

namespace {

// The generator loop stops only after the text reaches this size, so the file ends up slightly
// larger, by at most one entity's bytes.
constexpr std::size_t kTargetSize = 10u << 20;

void pair(std::string& s, int code, const std::string& value) {
    s += platform::formatInt(code);
    s += '\n';
    s += value;
    s += '\n';
}
void coordinate(std::string& s, int code, double v) { pair(s, code, platform::formatFixed(v, 6)); }

// The drawing, written once into a temporary file.
const std::string& drawingPath() {
    static const std::string path = [] {
        std::string s;
        pair(s, 0, "SECTION");
        pair(s, 2, "ENTITIES");
        // Every fourth entity (i % 4 == 3) is a closed four-point LWPOLYLINE and the rest are
        // 3DFACEs. x runs 0 to 999, and y steps up by one every 1000 entities.
        for (int i = 0; s.size() < kTargetSize; ++i) {
            const double x = i % 1000, y = i / 1000;
            if (i % 4 == 3) {
                pair(s, 0, "LWPOLYLINE");
                pair(s, 8, "Outline");
                pair(s, 90, "4");
                pair(s, 70, "1");
                for (int k = 0; k < 4; ++k) {
                    // The corners for k = 0..3 are (x, y), (x+1, y), (x+1, y+1) and (x, y+1): k 1
                    // and 2 add 1 to x, and k 2 and 3 add 1 to y.
                    coordinate(s, 10, x + (k == 1 || k == 2));
                    coordinate(s, 20, y + (k >= 2));
                }
            } else {
                pair(s, 0, "3DFACE");
                pair(s, 8, "Faces");
                pair(s, 62, "3");
                for (int k = 0; k < 4; ++k) {
                    // Each corner has its own group codes, 10+k, 20+k and 30+k, and its z is 0,
                    // 0.25, 0.5 and 0.75 in turn.
                    coordinate(s, 10 + k, x + (k == 1 || k == 2));
                    coordinate(s, 20 + k, y + (k >= 2));
                    coordinate(s, 30 + k, 0.25 * k);
                }
            }
        }
        pair(s, 0, "ENDSEC");
        pair(s, 0, "EOF");
        // mkstemp replaces the XXXXXX in place, so name becomes the path that is returned. A
        // failed create or a short write aborts, so nothing is ever timed on a partial file.
        char name[] = "/tmp/bench-dxf-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0 || write(fd, s.data(), s.size()) != static_cast<ssize_t>(s.size())) std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

// Each call initializes the kit, reads the file, and releases the database before uninitializing.
// The timing therefore includes kit setup and teardown as well as the parse.
std::size_t kitRead() {
    OdStaticRxObject<MyServices> services;
    odInitialize(&services);
    OdDbDatabasePtr db = services.readFile(drawingPath().c_str());
    const std::size_t n = db->modelSpace()->entities().size();
    db.release();
    odUninitialize();
    return n;
}

std::uint64_t bareSplit() {
    std::FILE* f = std::fopen(drawingPath().c_str(), "rb");
    // The file is at most one entity over kTargetSize, so 1 MiB of slack holds all of it. n is the
    // number of bytes actually read.
    std::vector<char> bytes(kTargetSize + (1 << 20));
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string_view data(bytes.data(), n);
    std::uint64_t sum = 0;
    std::size_t pos = 0;
    // Each call returns the text up to the next newline and moves pos past that newline. A final
    // line with no newline is taken whole.
    auto line = [&](std::string_view& out) {
        const char* start = data.data() + pos;
        const void* nl = std::memchr(start, '\n', data.size() - pos);
        const std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : data.size() - pos;
        pos += len + 1;
        out = std::string_view(start, len);
    };
    while (pos < data.size()) {
        std::string_view code, value;
        line(code);
        line(value);
        int c = 0;
        // An unparseable code leaves c at 0. Adding code and value length into sum keeps the split
        // from being optimized away.
        std::from_chars(code.data(), code.data() + code.size(), c);
        sum += static_cast<std::uint64_t>(c) + value.size();
    }
    return sum;
}

void BM_KitRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kitRead());
}
BENCHMARK(BM_KitRead)->Unit(benchmark::kMillisecond);

void BM_BareSplit(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareSplit());
}
BENCHMARK(BM_BareSplit)->Unit(benchmark::kMillisecond);

// The medians of five runs of each, taken in turns so that a change in the machine's load falls
// on both alike.
void printRatio() {
    constexpr int kRuns = 5;
    std::vector<double> kit, bare;
    for (int i = 0; i < kRuns; ++i) {
        kit.push_back(secondsPerRun([] { benchmark::DoNotOptimize(kitRead()); }, 1));
        bare.push_back(secondsPerRun([] { benchmark::DoNotOptimize(bareSplit()); }, 1));
    }
    std::sort(kit.begin(), kit.end());
    std::sort(bare.begin(), bare.end());
    // With five sorted values, index kRuns / 2 = 2 is the median.
    const double k = kit[kRuns / 2], b = bare[kRuns / 2];
    // kitRead runs once more here, outside any timing, only to report the entity count.
    std::printf("DXF of %zu bytes, %zu entities: kit read %.2f ms, bare group split %.2f ms (medians of %d); "
                "kit/bare %.2f (goal 3)\n",
                kTargetSize, kitRead(), k * 1e3, b * 1e3, kRuns, k / b);
}

} // namespace

int main(int argc, char** argv) {
    // Writing the file here keeps its creation out of the first timed kit read.
    drawingPath();  // written before any timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    // Deletes the temporary drawing that mkstemp created.
    std::remove(drawingPath().c_str());
    return 0;
}
