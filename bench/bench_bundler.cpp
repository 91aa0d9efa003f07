// Bundling a folder tree of 2,000 files (about 100 MB) into one bundle and unbundling it again,
// against tar -czf and tar -xzf of the same tree (run from here, without a shell). Prints both
// ratios after the runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RatioReporter.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "platform/ArchiveValue.h"
#include "platform/SystemLog.h"

// The process environment, passed to posix_spawnp so that tar runs with this program's variables,
// PATH among them.
extern char** environ;

namespace fs = std::filesystem;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
// 20 folders of 100 slots make 2,000 files aimed at 100,000,000 bytes; the profile takes one slot,
// leaving 1,999 model files.
constexpr std::size_t kTotalBytes = 100u * 1000u * 1000u;

// Model-like contents: float coordinates with some repetition.
std::string modelFile(std::size_t size, std::uint32_t seed) {
    std::string out;
    out.reserve(size);
    std::uint32_t x = seed;
    while (out.size() < size) {
        x = x * 1664525u + 1013904223u;
        const float f = static_cast<float>((x >> 12) % 2000) / 10.0f - 100.0f;
        out.append(reinterpret_cast<const char*>(&f), 4);
    }
    out.resize(size);
    return out;
}

std::string profileFile() {
    std::ifstream in(std::string(TINDRA_TEST_DATA) + "/bundle/Basic Spot.ZoCtrl", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The work folder: tree/Fixtures holds the files, one profile XML at its top so that the whole
// tree becomes one bundle.
struct Work {
    fs::path root;
    fs::path tree;
    std::size_t bytes = 0;
    int files = 0;

    Work() {
        // mkdtemp rewrites the X characters in place, so it needs a writable, null-ended copy of
        // the pattern.
        std::string pattern = (fs::temp_directory_path() / "bench-bundler-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        root = ::mkdtemp(name.data());
        // tar is run from root/tree on Fixtures, so the archive holds the same folder that is
        // bundled.
        tree = root / "tree" / "Fixtures";
        fs::create_directories(tree);
        const std::string profile = profileFile();
        std::ofstream(tree / "Spot.ZoCtrl", std::ios::binary) << profile;
        bytes += profile.size();
        ++files;
        // The mean model size: with a profile of a few kilobytes, about 100,000,000 / 1999, near
        // 50,000 bytes.
        const std::size_t each = (kTotalBytes - bytes) / (kFolders * kFilesPerFolder - 1);
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = tree / ("models " + std::to_string(f));
            fs::create_directories(folder);
            // The files limit stops the last folder at 99 models, so the count ends at exactly
            // 2,000.
            for (int i = 0; i < kFilesPerFolder && files < kFolders * kFilesPerFolder; ++i) {
                // Sizes vary around the mean, as drawings do.
                const std::size_t size = each / 2 + (each * static_cast<std::size_t>((i * 37) % 100)) / 100;
                // (i * 37) % 100 takes each value 0 to 99 once per folder, so sizes run from half
                // to just under one and a half times each: with each at 50,000, i = 1 gives 25,000
                // + 18,500 = 43,500. The seed differs for every file and is never 0.
                const std::string data = modelFile(size, static_cast<std::uint32_t>(f * 1000 + i + 1));
                std::ofstream(folder / ("Part " + std::to_string(i) + ".dwg"), std::ios::binary) << data;
                bytes += data.size();
                ++files;
            }
        }
    }
    ~Work() {
        std::error_code ec;
        // The error_code form does not throw, and an exception out of a destructor would end the
        // program; the static Work is destroyed at exit, taking the tree, bundle and archive with
        // it.
        fs::remove_all(root, ec);
    }
};

Work& work() {
    // Built on first use; main calls it before the runs, so writing the 100 MB tree is not timed.
    static Work w;
    return w;
}

bool runTar(const std::vector<std::string>& args) {
    // The const_casts only meet posix_spawnp's signature, and the strings outlive the call. No
    // shell is involved, so names with spaces such as "models 0" need no quoting.
    std::vector<char*> argv{const_cast<char*>("tar")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // True only when tar was spawned, was waited for, and exited normally with status 0.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ArchiveDictionary updating() {
    ArchiveDictionary options;
    // Every timed bundling passes this option; the setup in BM_UnbundleTree passes none.
    options.set("update", ArchiveValue("YES"));
    return options;
}

void BM_BundleTree(benchmark::State& state) {
    const Work& w = work();
    const std::string bundle = (w.root / "Fixtures.ZoProf").string();
    for (auto _ : state) {
        if (!ZoZazuduzUzovoru::bundlePath(w.tree.string(), bundle, updating())) state.SkipWithError("bundling failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.bytes));
}

void BM_TarCreate(benchmark::State& state) {
    const Work& w = work();
    const std::string archive = (w.root / "Fixtures.tgz").string();
    for (auto _ : state) {
        if (!runTar({"-czf", archive, "-C", (w.root / "tree").string(), "Fixtures"})) state.SkipWithError("tar failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.bytes));
}

// Each run unpacks into a fresh folder; removing the previous one is not timed.
void BM_UnbundleTree(benchmark::State& state) {
    const Work& w = work();
    const std::string bundle = (w.root / "Fixtures.ZoProf").string();
    // Makes the bundle only when none is there, as when BM_BundleTree was filtered out.
    if (!fs::exists(bundle) && !ZoZazuduzUzovoru::bundlePath(w.tree.string(), bundle, {}))
        state.SkipWithError("bundling failed");
    const fs::path out = w.root / "unbundled";
    for (auto _ : state) {
        // The removal is left out of the time, so each run unpacks into a folder that does not yet
        // exist.
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (!ZoZazuduzUzovoru::unbundlePath(bundle, out.string(), {})) state.SkipWithError("unbundling failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.bytes));
}

void BM_TarExtract(benchmark::State& state) {
    const Work& w = work();
    const std::string archive = (w.root / "Fixtures.tgz").string();
    if (!fs::exists(archive) && !runTar({"-czf", archive, "-C", (w.root / "tree").string(), "Fixtures"}))
        state.SkipWithError("tar failed");
    const fs::path out = w.root / "extracted";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        // tar -C needs an existing folder, so it is made again after the removal, also untimed.
        fs::create_directories(out);
        state.ResumeTiming();
        if (!runTar({"-xzf", archive, "-C", out.string()})) state.SkipWithError("tar failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.bytes));
}

// Three fixed iterations and, as main calls Initialize directly, no repetitions; the run names
// therefore end in /iterations:3.
BENCHMARK(BM_BundleTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TarCreate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnbundleTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Bundling logs nothing per file, but keep the output to the figures all the same.
    platform::setSystemLogSink([](std::string_view) {});
    std::printf("tree: %d files, %.1f MB\n", work().files, static_cast<double>(work().bytes) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The names must carry the iteration suffix to match the run names, or printRatio prints
    // nothing.
    reporter.printRatio("BM_BundleTree/iterations:3", "BM_TarCreate/iterations:3", " (goal: within 1.3)");
    reporter.printRatio("BM_UnbundleTree/iterations:3", "BM_TarExtract/iterations:3", " (goal: within 1.5)");
    return 0;
}
