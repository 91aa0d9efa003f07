// Reads arbitrary bytes as a bundle file: both blocks the editor and the import read, through
// the block reader, decompression and the keyed-archive reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "bundle/ZoZazuduzUzovoru.h"

namespace {

std::string scratchPath() {
    static const std::string path = "/tmp/fuzz_bundle_reader." + std::to_string(::getpid()) + ".ZoProf";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!ok) return 0;
    // Every refusal says why.
    std::string error;
    if (!ZoZazuduzUzovoru::dictionaryFromBundle(path, &error) && error.empty()) std::abort();
    error.clear();
    if (!ZoZazuduzUzovoru::bomFromBundle(path, &error) && error.empty()) std::abort();
    return 0;
}
