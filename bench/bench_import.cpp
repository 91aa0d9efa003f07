// Importing a folder of 200 bundles (each a profile of 64 parameters, a 200 kB icon and one
// small model drawing) into binary profiles, against reading the same bundles' blocks alone
// (the file dictionary and the bill of materials, decompressed and unarchived). The import
// runs once with a converter that returns fixed records (conversion excluded) and once with
// the build's own converter (conversion included). Prints the time per bundle and the ratios,
// and, to show where the time goes, bare zlib compression of the values a binary profile
// stores (the format stores each compressed when that is shorter, so each is compressed once).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <zlib.h>

#include "BenchTiming.h"
#include "bundle/ModelConverter.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "platform/ArchiveValue.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;
using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

// Sizes shared by the fixture and the printed summary; every per-bundle figure in main is a
// whole-folder time divided by kBundles.
constexpr int kBundles = 200;
constexpr int kParameters = 64;
constexpr std::size_t kIconSize = 200 * 1024;

// Reads the whole file through stream-buffer iterators on a binary stream, so no byte is skipped
// or translated.
ArchiveBytes readData(const std::string& name) {
    std::ifstream in(std::string(TINDRA_TEST_DATA) + "/" + name, std::ios::binary);
    return ArchiveBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Profile n differs from every other through its name and legacy name, and its icon and drawing
// paths match the names Folders stores those files under; parameter p takes DMX channel p out of
// kParameters.
std::string profileXml(int n) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"0.7\" type=\"spot\" "
                      "manufacturer=\"Bench\" name=\"Fixture " + std::to_string(n) + "\">\n"
                      "\t<chronicle mod_date=\"2009-07-20T14:05:09+00:00\" legacy_name=\"Old " + std::to_string(n) + "\"/>\n"
                      "\t<patch icon=\"icons/Fixture.png\"/>\n\t<mappings number_of_dmx_channels=\"" +
                      std::to_string(kParameters) + "\">\n";
    for (int p = 1; p <= kParameters; ++p) {
        xml += "\t\t<param param_name=\"Parameter " + std::to_string(p) + "\" short_label=\"P" + std::to_string(p) +
               "\" dmx_channel=\"" + std::to_string(p) + "\" home_value=\"0\" bits=\"8\">\n"
               "\t\t\t<linear_range dmx_low=\"0\" dmx_high=\"255\" low_value=\"0\" high_value=\"100\"/>\n\t\t</param>\n";
    }
    xml += "\t</mappings>\n\t<info_3d model_3d_head=\"models/Head.dwg\"/>\n</profile>\n";
    return xml;
}

// Image data compresses little; a linear congruential sequence stands in for it.
ArchiveBytes iconBytes(std::uint32_t seed) {
    ArchiveBytes out(kIconSize);
    std::uint32_t x = seed;
    for (std::uint8_t& b : out) {
        // A 32-bit linear congruential step, wrapping modulo 2^32 as unsigned arithmetic does;
        // only the top byte is kept, since the low bits of such a sequence repeat with short
        // periods.
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

struct Folders {
    // The process id in the folder name keeps two runs at the same time from sharing files.
    fs::path root = fs::temp_directory_path() / ("bench_import." + std::to_string(::getpid()));
    fs::path source = root / "source";
    fs::path destination = root / "destination";
    std::vector<std::string> bundles;
    // Two entries per bundle in order, the XML then the icon, so 400 for 200 bundles;
    // compressStoredValues walks all of them.
    std::vector<ArchiveBytes> storedValues;  // the profile XMLs and icons, as the binary profiles store them

    // Builds every bundle at construction; the icon is generated twice from the same seed n + 1,
    // so each stored copy holds exactly the bytes its bundle carries. The drawing is read once and
    // shared by all bundles.
    Folders() {
        fs::create_directories(source);
        const ArchiveBytes drawing = readData("import/Head.dwg");
        for (int n = 0; n < kBundles; ++n) {
            ArchiveDictionary files;
            const std::string xml = profileXml(n);
            files.set("Fixture.ZoCtrl", ArchiveValue(ArchiveBytes(xml.begin(), xml.end())));
            files.set("icons/Fixture.png", ArchiveValue(iconBytes(static_cast<std::uint32_t>(n) + 1)));
            storedValues.emplace_back(xml.begin(), xml.end());
            storedValues.push_back(iconBytes(static_cast<std::uint32_t>(n) + 1));
            files.set("models/Head.dwg", ArchiveValue(drawing));
            // The bundled archive bytes become the .ZoProf file, and bundles keeps the paths in
            // creation order for readAllBlocks and the check in main.
            const auto bytes = ZoZazuduzUzovoru::bundleResourceDictionary(files, "Bench");
            const std::string path = (source / ("Bundle " + std::to_string(n) + ".ZoProf")).string();
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
            bundles.push_back(path);
        }
    }
    // Removes root with source and destination; the error_code overload keeps a failed removal
    // from throwing out of the destructor.
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// A function-local static builds the fixture on first use and removes it at program exit, so the
// bundles are written once for every benchmark and timing.
const Folders& folders() {
    static const Folders f;
    return f;
}

// Records of a small model, without converting anything.
class FixedRecordsConverter : public ModelConverter {
public:
    // Ignores the drawing and returns a new 2048-byte block on every call; the records vector is
    // built once, so a call costs only that allocation and the ZoBlob construction.
    TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t>) override {
        static const std::vector<std::uint8_t> records(2048, 0x11);
        return TRef<ZoBlob*>(new ZoBlob(records.data(), static_cast<std::uint32_t>(records.size()), 0, 0, 1, 255, 0, false));
    }
};

// A failed import is only printed, so the timings still run and must be read with that line in
// mind.
void importAll(const ZoZazuduzUzovoru& bundler) {
    if (!bundler.importProfileBundles(folders().source.string(), folders().destination.string()))
        std::printf("the import failed\n");
}

// Each bundle's two blocks come from separate calls on its path; DoNotOptimize keeps either result
// from being discarded.
void readAllBlocks() {
    for (const std::string& path : folders().bundles) {
        auto files = ZoZazuduzUzovoru::fileDictionaryFromArchive(path);
        auto bom = ZoZazuduzUzovoru::bomDictionaryFromArchive(path);
        benchmark::DoNotOptimize(files);
        benchmark::DoNotOptimize(bom);
    }
}

void compressStoredValues() {
    // kIconSize + 1024 bytes exceed zlib's compressBound for a 200 kB input (204,875 bytes), and
    // the XMLs are far smaller.
    ArchiveBytes out(kIconSize + 1024);
    for (const ArchiveBytes& value : folders().storedValues) {
        uLongf length = value.size();
        benchmark::DoNotOptimize(compress(out.data(), &length, value.data(), value.size()));
    }
}

const ZoZazuduzUzovoru& fakeBundler() {
    // The lambda runs once to set the fixed-records converter before the static is used, so the
    // benchmark and main time the same bundler.
    static const ZoZazuduzUzovoru bundler = [] {
        ZoZazuduzUzovoru b;
        b.setModelConverter(std::make_shared<FixedRecordsConverter>());
        return b;
    }();
    return bundler;
}

void BM_ImportWithoutConversion(benchmark::State& state) {
    for (auto _ : state) importAll(fakeBundler());
}

void BM_ImportWithConversion(benchmark::State& state) {
    // Without setModelConverter the bundler keeps the build's own converter.
    const ZoZazuduzUzovoru bundler;
    for (auto _ : state) importAll(bundler);
}

void BM_ReadBlocks(benchmark::State& state) {
    for (auto _ : state) readAllBlocks();
}

// Two iterations, each importing the whole folder into the same destination.
BENCHMARK(BM_ImportWithoutConversion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportWithConversion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadBlocks)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Bundling logs every profile XML; keep the output to the figures.
    platform::setSystemLogSink([](std::string_view) {});
    // Calling folders() here builds the fixture after the log sink is silenced, and any bundle
    // that does not read stops the program before the benchmarks.
    int readable = 0;
    for (const std::string& path : folders().bundles) readable += ZoZazuduzUzovoru::fileDictionaryFromArchive(path) ? 1 : 0;
    if (readable != kBundles) {
        std::printf("only %d of the %d bundles read\n", readable, kBundles);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Each figure is secondsPerRun of the whole-folder work over 3, divided by kBundles; 0.4 s for
    // the folder prints 2 ms per bundle.
    const double read = secondsPerRun(readAllBlocks, 3) / kBundles;
    const double deflate = secondsPerRun(compressStoredValues, 3) / kBundles;
    const double withoutConversion = secondsPerRun([] { importAll(fakeBundler()); }, 3) / kBundles;
    // A bundler of its own, apart from the one BM_ImportWithConversion builds.
    const ZoZazuduzUzovoru realBundler;
    const double withConversion = secondsPerRun([&] { importAll(realBundler); }, 3) / kBundles;
    std::printf("%d bundles (profile of %d parameters, %zu kB icon, one drawing): per bundle\n", kBundles, kParameters,
                kIconSize / 1024);
    std::printf("  reading the blocks          %.3f ms\n", read * 1e3);
    std::printf("  bare zlib of stored values  %.3f ms\n", deflate * 1e3);
    // The goal is only printed; nothing fails when the ratio exceeds 3.
    std::printf("  import without conversion   %.3f ms, ratio %.2f (goal <= 3)\n", withoutConversion * 1e3,
                withoutConversion / read);
    std::printf("  import with conversion      %.3f ms, ratio %.2f (goal <= 3)\n", withConversion * 1e3,
                withConversion / read);
    // Dividing by reading plus bare compression shows what import costs beyond those two; 6 ms
    // against 1.5 ms plus 2.5 ms prints 1.50.
    std::printf("  import without conversion / (reading + bare zlib) %.2f\n", withoutConversion / (read + deflate));
    return 0;
}
