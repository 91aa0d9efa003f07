#pragma once

// Byte helpers shared by the descriptor tests.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ZoCDesc.h"

namespace desctest {

using Bytes = std::vector<std::uint8_t>;

// Bytes from hexadecimal pairs; blanks and line ends are skipped.
inline Bytes Hex(const char* text) {
    Bytes out;
    for (const char* p = text; *p;) {
        if (*p == ' ' || *p == '\n') {
            ++p;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// "0A 1B ..." of the bytes, for readable comparisons.
inline std::string HexText(const Bytes& b) {
    std::string out;
    char item[4];
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::snprintf(item, sizeof item, i ? " %02X" : "%02X", b[i]);
        out += item;
    }
    return out;
}

// The first descriptor of the bytes as a stream (the bytes must outlive the view).
inline ZoCDesc View(const Bytes& b) { return ZoCDesc::CreateZoCDesc(b.data(), b.size()); }

} // namespace desctest
