/*
 * Runs a drawing through DWGDataToBlob while gtest captures standard output, then splits the
 * resulting blob into a header and a flat list of records that tests can inspect. convert returns
 * a Conversion holding the blob and the printed text. Conversion::records drops the 24 header
 * bytes, the free records function walks the remaining bytes into Record values, and recordsOf
 * filters those by key. Record::f and Record::u read 4-byte words out of a record's data, and put
 * and putF build byte sequences to compare against.
 */
#pragma once

// Helpers of the conversion tests: a conversion with its standard output captured, and the
// records of a model blob.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/DWGDirect2Blob.h"

namespace convtest {

struct Conversion {
    TRef<ZoBlob*> blob;
    std::string output;  // what the conversion printed
    // Copies the whole blob, header included, up to the length the header reports; an absent blob
    // yields an empty vector.
    std::vector<std::uint8_t> bytes() const {
        if (!blob) return {};
        const auto* p = reinterpret_cast<const std::uint8_t*>(blob->GetHeader());
        return std::vector<std::uint8_t>(p, p + blob->GetHeader()->totalLength);
    }
    // The bytes after the header.
    std::vector<std::uint8_t> records() const {
        std::vector<std::uint8_t> b = bytes();
        // A blob of 24 bytes or fewer has no records and yields an empty vector.
        return b.size() > 24 ? std::vector<std::uint8_t>(b.begin() + 24, b.end()) : std::vector<std::uint8_t>();
    }
};

inline Conversion convert(std::string_view drawing, DWGImportType type = kDWGImport3D) {
    ::testing::internal::CaptureStdout();
    Conversion c;
    c.blob = DWGDataToBlob(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(drawing.data()),
                                                         drawing.size()),
                           type);
    // Capture began before the conversion, so everything it printed ends up here; the output is
    // collected even when the blob comes back null.
    c.output = ::testing::internal::GetCapturedStdout();
    return c;
}

// One record of a model stream.
struct Record {
    std::uint16_t key = 0;
    std::uint8_t type = 0;
    std::vector<std::uint8_t> data;
    // Reads the i-th 4-byte word of data in host byte order; memcpy avoids an unaligned load.
    float f(std::size_t i) const {
        float v;
        std::memcpy(&v, data.data() + 4 * i, 4);
        return v;
    }
    std::uint32_t u(std::size_t i) const {
        std::uint32_t v;
        std::memcpy(&v, data.data() + 4 * i, 4);
        return v;
    }
};

inline std::vector<Record> records(const std::vector<std::uint8_t>& r) {
    std::vector<Record> out;
    std::size_t at = 0;
    // The walk stops at the end of the bytes or at a pair of zero bytes. Each record starts with
    // two bytes, the second being its type, followed by a little-endian 16-bit key.
    while (at + 2 <= r.size() && !(r[at] == 0 && r[at + 1] == 0)) {
        Record rec;
        rec.type = r[at + 1];
        rec.key = static_cast<std::uint16_t>(r[at + 2] | r[at + 3] << 8);
        // Type 18 carries exactly two data bytes inline, so it occupies 6 bytes. Every other type
        // has a 4-byte length n and occupies 8 + n bytes, so n = 12 advances by 20.
        if (rec.type == 18) {
            rec.data.assign(r.begin() + static_cast<std::ptrdiff_t>(at + 4), r.begin() + static_cast<std::ptrdiff_t>(at + 6));
            at += 6;
        } else {
            std::uint32_t n;
            std::memcpy(&n, r.data() + at + 4, 4);
            rec.data.assign(r.begin() + static_cast<std::ptrdiff_t>(at + 8),
                            r.begin() + static_cast<std::ptrdiff_t>(at + 8 + n));
            at += 8 + n;
        }
        out.push_back(rec);
    }
    return out;
}

inline std::vector<Record> recordsOf(const std::vector<Record>& all, std::uint16_t key) {
    std::vector<Record> out;
    for (const Record& r : all)
        if (r.key == key) out.push_back(r);
    return out;
}

inline std::string scripted(std::string_view body) { return "#scripted-drawing\n" + std::string(body); }

// Little-endian bytes of floats and words, for literal records.
inline void put(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void putF(std::vector<std::uint8_t>& out, std::initializer_list<float> values) {
    for (float v : values) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
}

} // namespace convtest
