// Loading a profile of 512 parameters, against a bare expat parse of the same bytes with empty
// callbacks. Prints both and their ratio; the goal is a loader within 4x of the bare parse.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "ProfileOfParameters.h"

#include <expat.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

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


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string& xml = profileOf512Parameters();
    double loader = secondsPerRun([&] { benchmark::DoNotOptimize(ZoKemProfileLoader::profileWithData(xml)); }, 20);
    double bare = secondsPerRun([&] { bareParse(xml); }, 20);
    std::printf("profile of 512 parameters (%zu bytes): loader %.3f ms, bare expat %.3f ms, ratio %.2f (goal <= 4)\n",
                xml.size(), loader * 1e3, bare * 1e3, loader / bare);
    return 0;
}
