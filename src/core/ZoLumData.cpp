/*
 * Converts between hundredths of a second and the packed 16-bit fade time, choosing the hundredths
 * form only when it loses nothing.
 */
#include "core/ZoLumData.h"

std::uint16_t ZoLumData::PackTime(std::uint32_t hundredths) {
    if (hundredths > 1638300u) return kMaxTime;
    // 150 gives 0x4000 | 150, and 200 gives 0x8002. 20000 exceeds 14 bits and gives 0x80C8.
    if (hundredths <= kAmountMask && hundredths % 100 != 0)
        return static_cast<std::uint16_t>(kHundredths | hundredths);
    return static_cast<std::uint16_t>(kSeconds | (hundredths / 100));
}

std::uint32_t ZoLumData::UnpackTime(std::uint16_t value) {
    switch (value & kKindMask) {
    case kHundredths: return value & kAmountMask;
    case kSeconds: return (value & kAmountMask) * 100u;
    default: return 0;
    }
}

std::uint16_t ZoLumData::NormalizeTime(std::uint16_t value) {
    if ((value & kKindMask) == 0) return 0;
    if (IsSpeed(value)) return value;
    return PackTime(UnpackTime(value));
}
