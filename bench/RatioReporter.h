#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// A console reporter that keeps each run's wall-clock time per iteration, so that a benchmark
// program can print its ratios against the baseline after Google Benchmark's own table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "ours / base = ratio" and the note, when both ran.
    void printRatio(const std::string& ours, const std::string& base, const std::string& note = "") const {
        const auto a = seconds_.find(ours), b = seconds_.find(base);
        if (a != seconds_.end() && b != seconds_.end() && b->second > 0)
            std::printf("%s / %s = %.2f%s\n", ours.c_str(), base.c_str(), a->second / b->second, note.c_str());
    }

private:
    std::map<std::string, double> seconds_;
};
