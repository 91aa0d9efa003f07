#pragma once

#include <cstdint>

// A function filter: a 128-bit mask of parameter functions, kept as its 16 bytes in memory
// order. Descriptors of type 23 carry it unchanged.
struct ZoFuncFilter {
    std::uint8_t bytes[16] = {};

    friend bool operator==(const ZoFuncFilter&, const ZoFuncFilter&) = default;
};
