#pragma once

#include <cstdint>

// A date-time as descriptors of type 26 carry it: 48 bits of seconds split into a high
// 16-bit and a low 32-bit part, and a 16-bit fraction of a second. Stored as eight bytes in
// this field order (high seconds, low seconds, fraction) without padding.
struct UTCDateTime {
    std::uint16_t highSeconds = 0;
    std::uint32_t lowSeconds = 0;
    std::uint16_t fraction = 0;

    friend bool operator==(const UTCDateTime&, const UTCDateTime&) = default;
};
