#pragma once

#include <cstdint>

#include "core/FixedBitSet.h"

// The set of the 512 addresses of one DMX universe: 16 words, bits 0..511 (address k is
// bit k - 1). All operations are those of FixedBitSet.
class ZoDMXBits : public FixedBitSet<ZoDMXBits, 512> {
public:
    ZoDMXBits() = default;
    ZoDMXBits(const ZoDMXBits&) = default;
    // A copy of the set at `other`; the empty set for null.
    explicit ZoDMXBits(const ZoDMXBits* other) {
        if (other) *this = *other;
    }
    ZoDMXBits& operator=(const ZoDMXBits&) = default;

    // The highest set address as a 1-based number; 0 when the set is empty.
    int GetLastSet() const { return LastBit() + 1; }

    // Reports an access of an invalid bit: counted always, logged for the first 100 errors of
    // the process ("BITSERROR: Attempted access of invalid DMX channel <i + 1>" at level 66),
    // then one line saying that reporting stops.
    static void DoError(long long i);
    // The number of errors reported so far, and a reset of that count (for tests).
    static std::uint64_t ErrorCount();
    static void ResetErrorCount();
};
