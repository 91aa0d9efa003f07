#pragma once

#include <cstdint>

#include "core/FixedBitSet.h"

// The set of the console's 2000 channels: 64 words, bits 0..1999 (channel k is bit k - 1);
// bits 2000..2047 are always clear. All operations are those of FixedBitSet.
class ZoChannelBits : public FixedBitSet<ZoChannelBits, 2000> {
public:
    ZoChannelBits() = default;
    ZoChannelBits(const ZoChannelBits&) = default;
    // A copy of the set at `other`; the empty set for null.
    explicit ZoChannelBits(const ZoChannelBits* other) {
        if (other) *this = *other;
    }
    ZoChannelBits& operator=(const ZoChannelBits&) = default;

    // The highest set channel as a 1-based number; 0 when the set is empty.
    int GetLastChannelNumber() const { return LastBit() + 1; }

    // Reports an access of an invalid bit: counted always, logged for the first 100 errors of
    // the process ("BITSERROR: Attempted access of invalid channel <i + 1>" at level 66), then
    // one line saying that reporting stops.
    static void DoError(long long i);
    // The number of errors reported so far, and a reset of that count (for tests).
    static std::uint64_t ErrorCount();
    static void ResetErrorCount();
};
