#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ArchiveValue.h"
#include "platform/Clock.h"
#include "platform/Text.h"

// The code that reading a binary profile fails with (thrown as a 16-bit integer).
inline constexpr std::int16_t kBinaryProfileErrorCode = 1650;

// One file that a binary profile carries: its relative path, its kind ("icon", "model_3d_head",
// ...) and its bytes (for the model kinds, model records rather than a drawing).
struct BinaryProfileFile {
    platform::Text path;  // number 13
    platform::Text kind;  // number 16
    platform::ArchiveBytes bytes;  // number 14

    friend bool operator==(const BinaryProfileFile&, const BinaryProfileFile&) = default;
};

// What a binary profile holds, each part beside the key of the descriptor it comes from (the keys
// of BinaryProfileFormat). An entry is present only when the file has that descriptor.
struct BinaryProfileContents {
    std::optional<platform::Text> manufacturer;            // 27, from the identity (key 1)
    std::optional<platform::Text> fixtureName;             // 28
    std::optional<platform::Text> option;                  // 29
    std::optional<platform::TimePoint> modDate;            // 2
    std::optional<std::string> profileXML;                 // 4, uncompressed
    std::string profileXMLError;                           // why key 4 could not be read, if it could not
    std::optional<std::vector<BinaryProfileFile>> files;   // 12, in file order, no two equal
    std::optional<platform::ArchiveBytes> configuration;   // 18, from the configuration list (key 17)
    std::optional<std::vector<std::string>> legacyNames;   // 30

    friend bool operator==(const BinaryProfileContents&, const BinaryProfileContents&) = default;
};

// Decodes a binary profile file: one blob whose body is a descriptor stream. The bytes come from
// outside, so they are checked before they are walked: a file shorter than a blob header, whose
// header states a total length below 26 or beyond the bytes present, or whose stream fails the
// descriptor sanity check, is refused by throwing kBinaryProfileErrorCode (a std::int16_t).
//
// Parts that do not decode are left out rather than failing the whole file: legacy names that are
// not a keyed archive of a list of texts, compressed data that does not inflate. Paths and kinds
// of files are read as UTF-8 when they are valid UTF-8 (the writer stores them so) and as Mac OS
// Roman otherwise. Every value is a copy that outlives the bytes.
BinaryProfileContents readBinaryProfile(std::span<const std::uint8_t> bytes);

// The date that a binary profile's stored value stands for: the value counts seconds from
// 1904-01-01 00:00:00 UTC, read in 32-bit arithmetic from the 2001 reference date, so values from
// 3061152000 (2001-01-01) up to 2^32 - 1 (2040-02-06 06:28:15) are exact and smaller values wrap
// to the dates after 2040.
platform::TimePoint binaryProfileDate(std::uint32_t value);
