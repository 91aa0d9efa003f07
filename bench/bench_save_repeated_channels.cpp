// Saving, opening and closing a made-up profile of n and of 2n parameters crowded onto repeated
// DMX channels (ProfileOfRepeatedChannels.h), in a document whose window panes are loaded (the
// editor's own controllers, without a window system), as the editor does. A save of such a
// profile completes it, validates it and fails with the validation error: nearly every parameter
// gives a message or a field to paint. A profile just as large that passes validation, opened
// with "Edit", is saved as the merge of its edits onto the XML it was opened from. Prints the time
// ratio of 2n against n for each (goal: at most 2.2, near-linear) and the absolute times, from the
// fastest repetitions (the least disturbed by other work) and from the medians. The work itself
// doubles with n; the ratio of times also carries the cache misses of a working set that doubles
// (about 3 kB a row, 2 kB a parameter), which a loaded machine makes worse.
//
// n is 20000 unless the command line gives --parameters=N.
#include <benchmark/benchmark.h>

#include "EditAnswers.h"
#include "ProfileOfRepeatedChannels.h"
#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/MyDocument.h"
#include "editor/ZoKemHeaderController.h"
#include "editor/ZoKemParamController.h"
#include "editor/ZoKemSideController.h"
#include "editor/ZoKemValidationError.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemProfile.h"

namespace {

// A document with its profile shown in the panes of a window.
struct OpenDocument {
    MyDocument doc;
    ZoKemHeaderController header;
    ZoKemSideController side;
    ZoKemParamController params;

    explicit OpenDocument(const std::string& xml) {
        EditAnswers alerts;
        if (!doc.loadXMLProfile(xml, alerts).ok) {
            std::fprintf(stderr, "the generated profile does not load\n");
            std::exit(1);
        }
        MyDocumentOutlets outlets;
        outlets.headerController = &header;
        outlets.sideController = &side;
        outlets.paramController = &params;
        doc.windowControllerDidLoadNib(outlets);
    }
};

// The crowded basic profile, or the one without channels made elsewhere.
enum class Kind { Crowded, WithoutChannels };

const std::string& profileOf(Kind kind, int count) {
    static std::map<std::pair<Kind, int>, std::string> made;
    auto [it, added] = made.try_emplace({kind, count});
    if (added)
        it->second = kind == Kind::Crowded ? profileXmlOfRepeatedChannels(count)
                                           : profileXmlOfRepeatedChannels(count, false, true);
    return it->second;
}

int countOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Open(benchmark::State& state) {
    const std::string& xml = profileOf(Kind::Crowded, countOf(state));
    for (auto _ : state) {
        auto opened = std::make_unique<OpenDocument>(xml);
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

void BM_Close(benchmark::State& state) {
    const std::string& xml = profileOf(Kind::Crowded, countOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = std::make_unique<OpenDocument>(xml);
        state.ResumeTiming();
        opened.reset();
    }
}

// Each save completes the profile again (one more edit record) and fails its validation.
void BM_Save(benchmark::State& state) {
    OpenDocument opened(profileOf(Kind::Crowded, countOf(state)));
    std::size_t messages = 0, fields = 0;
    for (auto _ : state) {
        std::shared_ptr<EditorError> error;
        const auto bytes = opened.doc.dataOfType(kRawProfileType, &error);
        const auto* invalid = dynamic_cast<const ZoKemValidationError*>(error.get());
        if (bytes || !invalid) {
            state.SkipWithError("the save of the crowded profile did not fail its validation");
            break;
        }
        messages = invalid->messages().size();
        fields = invalid->fields().size();
    }
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["fields"] = static_cast<double>(fields);
}

// Each save completes and validates the profile, merges its edits onto the XML as opened and
// checks that the merge holds every edit.
void BM_SaveMerged(benchmark::State& state) {
    OpenDocument opened(profileOf(Kind::WithoutChannels, countOf(state)));
    std::size_t size = 0;
    for (auto _ : state) {
        std::shared_ptr<EditorError> error;
        const auto bytes = opened.doc.dataOfType(kRawProfileType, &error);
        if (!bytes) {
            state.SkipWithError(("the save of the profile without channels failed: " +
                                 (error ? error->localizedDescription() : std::string("no error")))
                                    .c_str());
            break;
        }
        size = bytes->size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

} // namespace

int main(int argc, char** argv) {
    const int n = RatioReporter::takeParameterCount(argc, argv, 20000);
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"BM_Save", BM_Save}, {"BM_SaveMerged", BM_SaveMerged}, {"BM_Open", BM_Open}, {"BM_Close", BM_Close}};
    for (const auto& [name, function] : benchmarks)
        for (int count : {n, 2 * n})
            benchmark::RegisterBenchmark(name, function)
                ->Arg(count)
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", RatioReporter::minimum);
    if (!RatioReporter::initialize(argc, argv, "3")) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::string one = std::to_string(n), two = std::to_string(2 * n);
    std::printf("profiles of %s and %s parameters on repeated channels (%zu and %zu bytes):\n", one.c_str(), two.c_str(),
                profileOf(Kind::Crowded, n).size(), profileOf(Kind::Crowded, 2 * n).size());
    for (const auto& [what, function] : benchmarks) {
        const std::string base = std::string(what) + "/" + one, doubled = std::string(what) + "/" + two;
        const double a = reporter.fastest(base), b = reporter.fastest(doubled);
        if (a <= 0 || b <= 0) continue;
        std::printf("%s: %s parameters %.3f s, %s parameters %.3f s (fastest runs), ratio %.2f (goal <= 2.2)\n", what,
                    one.c_str(), a, two.c_str(), b, b / a);
        reporter.printRatio(doubled, base);
    }
    return 0;
}
