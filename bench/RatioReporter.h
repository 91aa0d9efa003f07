#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// A console reporter that keeps each benchmark's wall-clock and CPU time per iteration, so that
// a benchmark program can print its ratios against the baseline after Google Benchmark's own
// table. With repetitions it keeps the medians. A benchmark is found by its family name and
// arguments ("BM_Walk", "BM_Scaling/8") or by its whole run name ("BM_Tree/iterations:3").
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Runs every benchmark `repetitions` times, the repetitions of all benchmarks interleaved
    // in random order (so that a benchmark and its baseline meet the same load on a shared
    // machine), unless the command line names a repetition count; reports the aggregates only.
    // Call before benchmark::Initialize.
    static std::vector<char*> withRepetitions(int argc, char** argv, const char* repetitions = "5") {
        std::vector<char*> args(argv, argv + argc);
        bool given = false;
        for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        if (!given) {
            static std::string count;
            count = std::string("--benchmark_repetitions=") + repetitions;
            static char aggregates[] = "--benchmark_report_aggregates_only=true";
            static char interleaving[] = "--benchmark_enable_random_interleaving=true";
            args.push_back(count.data());
            args.push_back(aggregates);
            args.push_back(interleaving);
        }
        args.push_back(nullptr);
        return args;
    }

    // The count that the option --parameters=N gives (at least 1), or `count` without it; the
    // option is taken out of the arguments, for Google Benchmark, which does not know it.
    static int takeParameterCount(int& argc, char** argv, int count) {
        int kept = 0;
        for (int i = 0; i < argc; ++i) {
            if (i > 0 && std::strncmp(argv[i], "--parameters=", 13) == 0)
                count = std::atoi(argv[i] + 13);
            else
                argv[kept++] = argv[i];
        }
        argc = kept;
        return count < 1 ? 1 : count;
    }

    // withRepetitions, then Google Benchmark's own initialisation; false (after its message) for
    // an argument it does not know.
    static bool initialize(int argc, char** argv, const char* repetitions = "5") {
        std::vector<char*> args = withRepetitions(argc, argv, repetitions);
        int count = static_cast<int>(args.size()) - 1;
        benchmark::Initialize(&count, args.data());
        return !benchmark::ReportUnrecognizedArguments(count, args.data());
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            std::string family = r.run_name.function_name;
            if (!r.run_name.args.empty()) family += "/" + r.run_name.args;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                fastest_[family] = r.real_accumulated_time / static_cast<double>(r.iterations);
                continue;
            }
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            for (const std::string& name : {family, r.run_name.str()}) {
                Times& t = times_[name];
                // A median wins over single runs; without repetitions the last run is kept.
                if (t.median && !median) continue;
                t.median = median;
                t.real = r.real_accumulated_time / static_cast<double>(r.iterations);
                t.cpu = r.cpu_accumulated_time / static_cast<double>(r.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of a benchmark that ran (its median with repetitions), else 0.
    double seconds(const std::string& name) const {
        const auto a = times_.find(name);
        return a == times_.end() ? 0.0 : a->second.real;
    }

    // The fastest repetition's seconds per iteration, for a benchmark that computes the "min"
    // statistic (withMinimum); its median otherwise. On a loaded machine the fastest run is
    // the one least disturbed by other work.
    double fastest(const std::string& name) const {
        const auto a = fastest_.find(name);
        return a == fastest_.end() ? seconds(name) : a->second;
    }
    static double minimum(const std::vector<double>& v) {
        double m = v.empty() ? 0.0 : v.front();
        for (double x : v) m = x < m ? x : m;
        return m;
    }

    // Prints "ours / base = ratio (cpu ratio)" and the note, when both ran; returns the
    // wall-clock ratio (0 when either did not run).
    double printRatio(const std::string& ours, const std::string& base, const std::string& note = "") const {
        const auto a = times_.find(ours), b = times_.find(base);
        if (a == times_.end() || b == times_.end() || b->second.real <= 0 || b->second.cpu <= 0) return 0.0;
        const double ratio = a->second.real / b->second.real;
        std::printf("%s / %s = %.2f (cpu %.2f)%s%s\n", ours.c_str(), base.c_str(), ratio,
                    a->second.cpu / b->second.cpu, a->second.median ? ", medians" : "", note.c_str());
        return ratio;
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
        bool median = false;
    };
    std::map<std::string, Times> times_;
    std::map<std::string, double> fastest_;
};
