#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <malloc.h>

// How much the process's resident memory grows at its peak while a function runs. Memory that
// the heap holds free is first given back (malloc_trim), so that what the function allocates is
// counted, and the kernel's high-water mark (VmHWM) is brought down to the current resident size
// (by writing 5 to /proc/self/clear_refs), so each measurement starts afresh. Bytes; 0 where
// /proc cannot tell.
namespace peakmemory {

inline std::uint64_t statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stoull(line.substr(n + 1));
    }
    return 0;
}

template <class F>
std::uint64_t growthOf(F&& f) {
    malloc_trim(0);
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    const std::uint64_t before = statusKiB("VmRSS");
    f();
    const std::uint64_t peak = statusKiB("VmHWM");
    return peak > before ? (peak - before) * 1024 : 0;
}

} // namespace peakmemory
