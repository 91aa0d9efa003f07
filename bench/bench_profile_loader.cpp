// Loading a profile of 512 parameters, against a bare expat parse of the same bytes with empty
// callbacks; and the peak memory of loading a profile of about 10 MB, against the file's size.
// After Google Benchmark's table it prints both ratios: the time as the median of 5 interleaved
// measurements (goal: at most 2x the bare parse), the memory as the highest number of bytes
// allocated at once during the load, the loaded profile included (goal: at most 4x the file).
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "ProfileOfParameters.h"

#include <expat.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

// The peak is counted by wrapping the C allocator, which expat and operator new both use. The
// sanitizers bring their own allocator, so a sanitized build only measures the time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TINDRA_COUNT_ALLOCATIONS 0
#else
#define TINDRA_COUNT_ALLOCATIONS 1
#endif

#if TINDRA_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

// Only the measuring code switches counting on; the program is single-threaded while it does.
bool counting = false;
long long liveBytes = 0;
long long peakBytes = 0;

void counted(void* p) {
    if (!counting || !p) return;
    liveBytes += static_cast<long long>(malloc_usable_size(p));
    if (liveBytes > peakBytes) peakBytes = liveBytes;
}

void uncounted(void* p) {
    if (counting && p) liveBytes -= static_cast<long long>(malloc_usable_size(p));
}

} // namespace

extern "C" {
void* malloc(std::size_t size) noexcept {
    void* p = __libc_malloc(size);
    counted(p);
    return p;
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    void* p = __libc_calloc(count, size);
    counted(p);
    return p;
}
void* realloc(void* old, std::size_t size) noexcept {
    uncounted(old);
    void* p = __libc_realloc(old, size);
    // A failed realloc leaves the old block in place.
    counted(p ? p : (size ? old : nullptr));
    return p;
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    counted(p);
    return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    void* p = memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) noexcept {
    uncounted(p);
    __libc_free(p);
}
}
#endif

namespace {

const std::string& profileOf512Parameters() {
    static const std::string xml = profileXmlOfParameters(512, [](int i) {
        // Appended rather than prefixed: GCC 12 at -O3 warns falsely about "text" + string.
        std::string name = "Param_";
        name += platform::formatInt(i);
        return platform::Text(name);
    });
    return xml;
}

// A profile of at least `bytes` bytes in the shape the editor saves: parameters with a linear
// range and two shortcuts each, and an encoder per parameter with its top and bottom defaults.
// Written directly: building such a model first would take minutes.
[[maybe_unused]] std::string largeProfile(std::size_t bytes) {
    std::string params, encoders;
    const auto append = [](std::string& out, std::initializer_list<std::string_view> parts) {
        for (std::string_view part : parts) out += part;
    };
    for (int i = 0; params.size() + encoders.size() < bytes; ++i) {
        const std::string n = platform::formatInt(i);
        const std::string channel = platform::formatInt(i % 512 + 1);
        append(params, {"\t\t<param param_name=\"Param_", n, "\" short_label=\"P", n, "\" dmx_channel=\"", channel,
                        "\" bits=\"8\" home_value=\"0\">\n\t\t\t<linear_range id=\"IGNORE_R", n,
                        "\">\n\t\t\t\t<shortcut select=\"0\" label=\"--\" id=\"IGNORE_T", n,
                        "\"/>\n\t\t\t\t<shortcut select=\"255\" label=\"--\" id=\"IGNORE_B", n,
                        "\"/>\n\t\t\t</linear_range>\n\t\t</param>\n"});
        append(encoders, {"\t\t<encoder value_id=\"IGNORE_R", n,
                          "\" sensitivity=\"1\">\n\t\t\t<invert_sensitivity/>\n\t\t\t<default value_id=\"IGNORE_T", n,
                          "\" button=\"top\"/>\n\t\t\t<default value_id=\"IGNORE_B", n,
                          "\" button=\"bottom\"/>\n\t\t</encoder>\n"});
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<profile format=\"0.7\" type=\"moving_head\" name=\"Large\" short_name=\"Large\" "
                      "manufacturer=\"Basic Profile\">\n"
                      "\t<profile_editor profile_type=\"Basic Profile\"/>\n"
                      "\t<mappings number_of_dmx_channels=\"512\">\n";
    xml += params;
    xml += "\t</mappings>\n\t<representations>\n";
    xml += encoders;
    xml += "\t</representations>\n</profile>\n";
    return xml;
}

void bareParse(const std::string& xml) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
    XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    XML_ParserFree(parser);
}

void BM_ProfileLoader(benchmark::State& state) {
    const std::string& xml = profileOf512Parameters();
    for (auto _ : state) benchmark::DoNotOptimize(ZoKemProfileLoader::profileWithData(xml));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_ProfileLoader)->Unit(benchmark::kMillisecond);

void BM_BareExpat(benchmark::State& state) {
    const std::string& xml = profileOf512Parameters();
    for (auto _ : state) bareParse(xml);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_BareExpat)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printTimeRatio() {
    const std::string& xml = profileOf512Parameters();
    std::vector<double> loader, bare;
    for (int rep = 0; rep < 5; ++rep) {
        loader.push_back(secondsPerRun([&] { benchmark::DoNotOptimize(ZoKemProfileLoader::profileWithData(xml)); }, 20));
        bare.push_back(secondsPerRun([&] { bareParse(xml); }, 20));
    }
    const double l = median(loader), b = median(bare);
    std::printf("profile of 512 parameters (%zu bytes), medians of 5: loader %.3f ms, bare expat %.3f ms, "
                "ratio %.2f (goal <= 2)\n",
                xml.size(), l * 1e3, b * 1e3, l / b);
}

void printMemoryRatio() {
#if TINDRA_COUNT_ALLOCATIONS
    const std::string xml = largeProfile(10u * 1000 * 1000);
    std::vector<double> ratios;
    long long kept = 0;
    for (int rep = 0; rep < 5; ++rep) {
        liveBytes = peakBytes = 0;
        counting = true;
        {
            auto profile = ZoKemProfileLoader::profileWithData(xml);
            benchmark::DoNotOptimize(profile);
            kept = liveBytes;
        }
        counting = false;
        ratios.push_back(static_cast<double>(peakBytes) / static_cast<double>(xml.size()));
    }
    std::printf("profile of %zu bytes: peak memory of the load %.1f MB (the loaded profile %.1f MB), ratio %.2f "
                "to the file (goal <= 4)\n",
                xml.size(), median(ratios) * static_cast<double>(xml.size()) / 1e6, static_cast<double>(kept) / 1e6,
                median(ratios));
#else
    std::printf("peak memory is not measured in a sanitized build\n");
#endif
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTimeRatio();
    printMemoryRatio();
    return 0;
}
