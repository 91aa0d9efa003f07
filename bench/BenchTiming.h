#pragma once

#include <chrono>

// Mean wall-clock seconds of one run of f over the given number of runs, for the ratio lines
// the benchmark programs print after Google Benchmark's own table.
template <class F>
double secondsPerRun(F f, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}
