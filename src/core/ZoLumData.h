#pragma once

#include <cstdint>

// Packed 16-bit fade times and speeds. The two top bits give the kind, the low 14 bits
// (0..16383) the amount:
//   00 none, 01 time in hundredths of a second, 10 time in whole seconds, 11 speed.
// The largest time is 0xBFFF (16383 seconds).
class ZoLumData {
public:
    static constexpr std::uint16_t kKindMask = 0xC000;
    static constexpr std::uint16_t kAmountMask = 0x3FFF;
    static constexpr std::uint16_t kHundredths = 0x4000;
    static constexpr std::uint16_t kSeconds = 0x8000;
    static constexpr std::uint16_t kSpeed = 0xC000;
    static constexpr std::uint16_t kMaxTime = 0xBFFF;

    static bool IsSpeed(std::uint16_t value) { return (value & kKindMask) == kSpeed; }
    static bool IsTime(std::uint16_t value) {
        const std::uint16_t kind = value & kKindMask;
        return kind == kHundredths || kind == kSeconds;
    }

    // Hundredths that fit 14 bits and are not whole seconds keep their hundredths; anything
    // else becomes whole seconds (rounded down), and more than 16383 s gives kMaxTime.
    static std::uint16_t PackTime(std::uint32_t hundredths);
    // Hundredths of a second of a packed time; 0 for none and for a speed.
    static std::uint32_t UnpackTime(std::uint16_t value);
    // None gives 0, a speed stays as it is, a time is packed again from its hundredths.
    static std::uint16_t NormalizeTime(std::uint16_t value);
};
