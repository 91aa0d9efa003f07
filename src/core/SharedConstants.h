#pragma once

#include <array>
#include <cstdint>

#include "core/ZoString.h"

// The console's shared vocabulary: the 128-bit parameter masks and the media-profile file
// name. No operation reads them; they are kept so that the vocabulary stays complete.

// A 128-bit parameter mask: 16 bytes in memory order, byte 0 first. Read as one big-endian
// number, bit 0 is the lowest bit of byte 15 and bit 127 the highest bit of byte 0.
struct ParamMask {
    std::array<std::uint8_t, 16> bytes{};

    // The mask of 32 hexadecimal digits, byte 0 first; blanks are skipped. Anything else
    // (a bad digit, too few or too many) is not a constant expression, so a typo in a
    // constant fails the build.
    static constexpr ParamMask FromHex(const char* hex) {
        ParamMask m;
        int digits = 0;
        for (const char* p = hex; *p; ++p) {
            if (*p == ' ') continue;
            if (digits >= 32) throw "more than 32 hexadecimal digits";
            const int v = Digit(*p);
            if (v < 0) throw "not a hexadecimal digit";
            m.bytes[digits / 2] = static_cast<std::uint8_t>(m.bytes[digits / 2] | v << (digits % 2 ? 0 : 4));
            ++digits;
        }
        if (digits != 32) throw "fewer than 32 hexadecimal digits";
        return m;
    }

    // A mask holding `value` in byte `index` and nothing else.
    static constexpr ParamMask ByteMask(int index, std::uint8_t value) {
        ParamMask m;
        m.bytes[static_cast<std::size_t>(index)] = value;
        return m;
    }

    // Bit 0..127 of the big-endian reading.
    constexpr bool Test(int bit) const {
        return (bytes[static_cast<std::size_t>(15 - bit / 8)] >> (bit % 8) & 1) != 0;
    }

    friend constexpr ParamMask operator|(ParamMask a, const ParamMask& b) {
        for (std::size_t i = 0; i < 16; ++i) a.bytes[i] = static_cast<std::uint8_t>(a.bytes[i] | b.bytes[i]);
        return a;
    }
    friend constexpr ParamMask operator&(ParamMask a, const ParamMask& b) {
        for (std::size_t i = 0; i < 16; ++i) a.bytes[i] = static_cast<std::uint8_t>(a.bytes[i] & b.bytes[i]);
        return a;
    }
    friend constexpr ParamMask operator~(ParamMask a) {
        for (std::uint8_t& b : a.bytes) b = static_cast<std::uint8_t>(~b);
        return a;
    }
    friend constexpr bool operator==(const ParamMask&, const ParamMask&) = default;

private:
    static constexpr int Digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
};

// The parameter groups.
inline constexpr ParamMask kParamIntensityGroup = ParamMask::FromHex("00000000 00000000 00000000 00000001");
inline constexpr ParamMask kParamFocusGroup = ParamMask::FromHex("00000000 00000000 00f00000 00000006");
inline constexpr ParamMask kParamColorGroup = ParamMask::FromHex("00000000 00000000 00000000 40e000f0");
inline constexpr ParamMask kParamBeam1Group = ParamMask::FromHex("00000000 00000000 0000ff81 00041900");
inline constexpr ParamMask kParamBeam2Group = ParamMask::FromHex("00000000 00000000 000f0002 00110600");
inline constexpr ParamMask kParamGoboGroup = ParamMask::FromHex("00000000 00000000 0000007c 000ae000");
inline constexpr ParamMask kParamBeamPaletteGroup = ParamMask::FromHex("00000000 00000000 000fffff 001fff00");
inline constexpr ParamMask kParamFramingGroup = ParamMask::FromHex("00000000 00000000 0000ff80 00040000");
inline constexpr ParamMask kParam3dGroup = ParamMask::FromHex("00000000 00000000 07000000 00000000");

// Every parameter of the groups from intensity to framing (the 3D group is not one of them).
inline constexpr ParamMask kParamAllUsed = kParamIntensityGroup | kParamFocusGroup | kParamColorGroup |
                                           kParamBeam1Group | kParamBeam2Group | kParamGoboGroup |
                                           kParamBeamPaletteGroup | kParamFramingGroup;

inline constexpr ParamMask kFullFilter = ~ParamMask{};
// Everything but bit 0x20 of byte 0 and the 3D group.
inline constexpr ParamMask kDefaultFilter = kFullFilter & ~ParamMask::ByteMask(0, 0x20) & ~kParam3dGroup;

inline constexpr ParamMask kFFMspeedMask = ParamMask::FromHex("00000000 00000000 00000000 38000000");
inline constexpr ParamMask kFFMiscMask = ParamMask::FromHex("00000000 00000000 00000000 07000000");
inline constexpr ParamMask kFFSpecialParamMask = kFFMspeedMask | kFFMiscMask;
// The used parameters, the special ones, 0x08 of byte 15 and 0xC0 of byte 0.
inline constexpr ParamMask kFFAllParms = kParamAllUsed | kFFSpecialParamMask | ParamMask::ByteMask(15, 0x08) |
                                         ParamMask::ByteMask(0, 0xC0);

// The name of the media-profile file.
inline const ZoStr255 Quen_MediaProfileFileName("Media Profiles");
