// Opening and saving profiles of n and of 4n parameters, each parameter with its linear range,
// a top and a bottom shortcut and an encoder with those two defaults: a basic profile (one this
// editor made, in the very bytes it writes) and a library profile (made elsewhere, opened with
// "Edit"). Opening is the document's read of the file (MyDocument::readFromPath); saving is what a
// Save in place does (determineProperSaveAction, then saveToPath) in a document just opened whose
// window panes are loaded (the editor's own controllers, without a window system), so that the
// first save pays for everything it computes once. Beside them the profile loader alone on the
// same bytes as the basic profile, which is what opening stands on, and the undo of the save's
// completion, the first Ctrl+Z after it.
//
// Prints the time ratio of 4n against n for each (goal for opening and saving: at most 4.6,
// near-linear) and the ratio of opening the basic profile to the loader alone (goal: at most
// 1.5), from the fastest of 5 interleaved repetitions (the least disturbed by other work) and from
// the medians. The work itself grows 4 times; the ratio of times also carries the cache misses of
// a working set that grows 4 times, which a loaded machine makes worse.
//
// n is 3000 unless the command line gives --parameters=N.
#include <benchmark/benchmark.h>

#include "EditAnswers.h"
#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"
#include "platform/Numbers.h"

namespace {

class NoChoice : public ProfileChooserInterface {
public:
    std::optional<std::size_t> chooseProfile(const std::vector<ProfileInfo>&) override { return std::nullopt; }
};

[[noreturn]] void failed(const std::string& what, const std::shared_ptr<EditorError>& error) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), error ? error->localizedDescription().c_str() : "no error");
    std::exit(1);
}

// The XML of a profile of `count` parameters without a channel (so that it passes validation
// however large it is), 8-bit, with short labels, each with its encoder.
std::string profileXml(int count, bool basic) {
    const auto num = [](long long v) { return platform::formatInt(v); };
    std::string xml;
    xml.reserve(static_cast<std::size_t>(count) * 520 + 2048);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<profile format=\"0.7\" type=\"moving_head\" name=\"Scale\" short_name=\"Scal\" manufacturer=\"Acme\">\n";
    if (basic) xml += "\t<profile_editor profile_type=\"Basic Profile\"/>\n";
    xml += "\t<chronicle mod_date=\"2009-03-14T15:26:53+00:00\" status=\"b\">\n"
           "\t\t<edit person=\"TND\" dts=\"2009-03-14T15:26:53+00:00\">first draft</edit>\n"
           "\t</chronicle>\n"
           "\t<patch icon=\"Spot.svg\"/>\n"
           "\t<mappings number_of_dmx_channels=\"1\">\n"
           "\t\t<param param_name=\"Intensity\" short_label=\"Ints\" dmx_channel=\"1\" home_value=\"0\" bits=\"8\">\n"
           "\t\t\t<profile_editor intensity_mode=\"0\" control_mode=\"0\"/>\n"
           "\t\t\t<linear_range id=\"IGNORE_intensity\" short_label=\"Ints\">\n"
           "\t\t\t</linear_range>\n"
           "\t\t</param>\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = num(i);
        // Appended rather than prefixed: GCC 12 at -O3 warns falsely about "text" + string.
        std::string label = "L";
        label += num(i % 100000);
        xml += "\t\t<param param_name=\"Param_" + n + "\" short_label=\"" + label +
               "\" dmx_channel=\"0\" bits=\"8\" home_value=\"0\">\n"
               "\t\t\t<linear_range id=\"IGNORE_range_" + n + "\" short_label=\"" + label + "\">\n"
               "\t\t\t\t<shortcut select=\"255\" label=\"Max\" id=\"IGNORE_top_" + n + "\"/>\n"
               "\t\t\t\t<shortcut select=\"0\" label=\"--\" id=\"IGNORE_bottom_" + n + "\"/>\n"
               "\t\t\t</linear_range>\n\t\t</param>\n";
    }
    xml += "\t</mappings>\n\t<representations>\n\t\t<encoder value_id=\"IGNORE_intensity\">\n\t\t</encoder>\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = num(i);
        xml += "\t\t<encoder value_id=\"IGNORE_range_" + n + "\" sensitivity=\"1\">\n"
               "\t\t\t<default value_id=\"IGNORE_top_" + n + "\" button=\"top\"/>\n"
               "\t\t\t<default value_id=\"IGNORE_bottom_" + n + "\" button=\"bottom\"/>\n"
               "\t\t</encoder>\n";
    }
    xml += "\t</representations>\n</profile>\n";
    return xml;
}

enum class Kind { Basic, Library };
const char* nameOf(Kind kind) { return kind == Kind::Basic ? "basic" : "library"; }

// The folder of the files opened and saved, gone at the end of the program.
struct Folder {
    std::filesystem::path path;
    Folder() {
        char pattern[] = "/tmp/bench_open_save_XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
Folder* theFolder = nullptr;

// The file of the profile, written once: the basic profile as this editor writes it (the
// generated XML loaded into a document and written by its model), the library profile as made.
struct ProfileFile {
    std::string path;
    std::string bytes;
};

const ProfileFile& fileOf(Kind kind, int count) {
    static std::map<std::pair<Kind, int>, ProfileFile> made;
    auto [it, added] = made.try_emplace({kind, count});
    if (added) {
        std::string xml = profileXml(count, kind == Kind::Basic);
        if (kind == Kind::Basic) {
            EditAnswers alerts;
            MyDocument doc;
            if (!doc.loadXMLProfile(xml, alerts).ok) failed("the generated profile does not load", nullptr);
            xml = doc.profile()->toXML(0);
        }
        it->second.path = (theFolder->path / (std::string(nameOf(kind)) + "-" + std::to_string(count) + "." +
                                              kProfileExtension))
                              .string();
        std::ofstream(it->second.path, std::ios::binary).write(xml.data(), static_cast<std::streamsize>(xml.size()));
        it->second.bytes = std::move(xml);
    }
    return it->second;
}

// A document read from the file, with its profile shown in the panes of a window.
struct OpenDocument {
    MyDocument doc;
    ZoKemHeaderController header;
    ZoKemSideController side;
    ZoKemParamController params;

    explicit OpenDocument(const ProfileFile& file, bool panes) {
        NoChoice chooser;
        EditAnswers alerts;
        std::shared_ptr<EditorError> error;
        if (!doc.readFromPath(file.path, chooser, alerts, &error)) failed("the profile does not open", error);
        if (!panes) return;
        MyDocumentOutlets outlets;
        outlets.headerController = &header;
        outlets.sideController = &side;
        outlets.paramController = &params;
        doc.windowControllerDidLoadNib(outlets);
    }
};

int countOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Open(benchmark::State& state, Kind kind) {
    const ProfileFile& file = fileOf(kind, countOf(state));
    for (auto _ : state) {
        auto opened = std::make_unique<OpenDocument>(file, false);
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

// What a Save in place does, to another file of the folder (so that every repetition opens the
// same file): false when the profile does not save in place.
bool saveInPlace(MyDocument& doc, Kind kind, const char* prefix) {
    if (doc.determineProperSaveAction() != MyDocument::SaveAction::Save) return false;
    const std::string target = (theFolder->path / (prefix + std::string(nameOf(kind)) + "." + kProfileExtension)).string();
    std::shared_ptr<EditorError> error;
    if (!doc.saveToPath(target, kRawProfileType, &error)) failed("the profile does not save", error);
    return true;
}

// A Save in place of a document just opened.
void BM_Save(benchmark::State& state, Kind kind) {
    const ProfileFile& file = fileOf(kind, countOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = std::make_unique<OpenDocument>(file, true);
        state.ResumeTiming();
        if (!saveInPlace(opened->doc, kind, "saved-")) {
            state.SkipWithError("the profile does not save in place");
            break;
        }
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

// The first Ctrl+Z after that save, which takes the save's completion back as one step: the
// parameter, encoder and button lists are put back whole.
void BM_UndoCompletion(benchmark::State& state, Kind kind) {
    const ProfileFile& file = fileOf(kind, countOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = std::make_unique<OpenDocument>(file, true);
        if (!saveInPlace(opened->doc, kind, "undone-") || !opened->doc.undoManager()->canUndo()) {
            state.SkipWithError("the profile does not save in place with a step to undo");
            break;
        }
        state.ResumeTiming();
        opened->doc.undoManager()->undo();
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

// The profile goes outside the timing, as the opened document does.
void BM_Loader(benchmark::State& state) {
    const ProfileFile& file = fileOf(Kind::Basic, countOf(state));
    for (auto _ : state) {
        auto profile = ZoKemProfileLoader::profileWithData(file.bytes);
        benchmark::DoNotOptimize(profile);
        state.PauseTiming();
        profile.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv) {
    const int n = RatioReporter::takeParameterCount(argc, argv, 3000);
    Folder folder;
    theFolder = &folder;

    const std::string one = std::to_string(n), four = std::to_string(4 * n);
    std::vector<std::string> families;
    for (Kind kind : {Kind::Basic, Kind::Library}) {
        const std::string suffix = std::string("_") + nameOf(kind);
        families.push_back("BM_Open" + suffix);
        families.push_back("BM_Save" + suffix);
        families.push_back("BM_UndoCompletion" + suffix);
        for (int count : {n, 4 * n}) {
            benchmark::RegisterBenchmark(("BM_Open" + suffix).c_str(), BM_Open, kind)
                ->Arg(count)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum);
            benchmark::RegisterBenchmark(("BM_Save" + suffix).c_str(), BM_Save, kind)
                ->Arg(count)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum);
            // A few undos a repetition: each needs an open and a save first, which take far longer.
            benchmark::RegisterBenchmark(("BM_UndoCompletion" + suffix).c_str(), BM_UndoCompletion, kind)
                ->Arg(count)->Iterations(4)->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", RatioReporter::minimum);
        }
    }
    for (int count : {n, 4 * n})
        benchmark::RegisterBenchmark("BM_Loader", BM_Loader)
            ->Arg(count)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", RatioReporter::minimum);
    if (!RatioReporter::initialize(argc, argv, "5")) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("profiles of %s and %s parameters, each with an encoder (basic: %zu and %zu bytes):\n", one.c_str(),
                four.c_str(), fileOf(Kind::Basic, n).bytes.size(), fileOf(Kind::Basic, 4 * n).bytes.size());
    for (const std::string& what : families) {
        const std::string base = what + "/" + one, quadrupled = what + "/" + four;
        const double a = reporter.fastest(base), b = reporter.fastest(quadrupled);
        if (a <= 0 || b <= 0) continue;
        // The undo takes a millisecond or so, where the cache misses of a working set 4 times as
        // large weigh more: it is read as linear against the 12.8 of a search of the list for
        // each parameter.
        const bool undo = what.starts_with("BM_UndoCompletion");
        std::printf("%s: %s parameters %.1f ms, %s parameters %.1f ms (fastest runs), ratio %.2f (%s)\n", what.c_str(),
                    one.c_str(), a * 1e3, four.c_str(), b * 1e3, b / a,
                    undo ? "linear; 12.8 when each parameter was searched in the list" : "goal <= 4.6");
        reporter.printRatio(quadrupled, base);
    }
    for (const std::string& count : {one, four}) {
        const double open = reporter.fastest("BM_Open_basic/" + count), load = reporter.fastest("BM_Loader/" + count);
        if (open <= 0 || load <= 0) continue;
        std::printf("opening the basic profile of %s parameters against the loader alone: %.1f ms / %.1f ms = %.2f "
                    "(fastest runs; goal <= 1.5)\n",
                    count.c_str(), open * 1e3, load * 1e3, open / load);
        reporter.printRatio("BM_Open_basic/" + count, "BM_Loader/" + count);
    }
    return 0;
}
