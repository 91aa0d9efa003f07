#pragma once

#include <array>
#include <cstdint>

#include "core/ZoString.h"

// The console's shared vocabulary: the 128-bit parameter masks and the media-profile file
// name. No operation reads them; they are kept so that the vocabulary stays complete.

// A 128-bit parameter mask: 16 bytes in memory order, byte 0 first. Read as one big-endian
// number, bit 0 is the lowest bit of byte 15 and bit 127 the highest bit of byte 0.
struct ZoParamMask {
    std::array<std::uint8_t, 16> bytes{};

    // The mask of 32 hexadecimal digits, byte 0 first; blanks are skipped. Anything else
    // (a bad digit, too few or too many) is not a constant expression, so a typo in a
    // constant fails the build.
    static constexpr ZoParamMask FromHex(const char* hex) {
        ZoParamMask m;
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
    static constexpr ZoParamMask ByteMask(int index, std::uint8_t value) {
        ZoParamMask m;
        m.bytes[static_cast<std::size_t>(index)] = value;
        return m;
    }

    // Bit 0..127 of the big-endian reading.
    constexpr bool Test(int bit) const {
        return (bytes[static_cast<std::size_t>(15 - bit / 8)] >> (bit % 8) & 1) != 0;
    }

    friend constexpr ZoParamMask operator|(ZoParamMask a, const ZoParamMask& b) {
        for (std::size_t i = 0; i < 16; ++i) a.bytes[i] = static_cast<std::uint8_t>(a.bytes[i] | b.bytes[i]);
        return a;
    }
    friend constexpr ZoParamMask operator&(ZoParamMask a, const ZoParamMask& b) {
        for (std::size_t i = 0; i < 16; ++i) a.bytes[i] = static_cast<std::uint8_t>(a.bytes[i] & b.bytes[i]);
        return a;
    }
    friend constexpr ZoParamMask operator~(ZoParamMask a) {
        for (std::uint8_t& b : a.bytes) b = static_cast<std::uint8_t>(~b);
        return a;
    }
    friend constexpr bool operator==(const ZoParamMask&, const ZoParamMask&) = default;

private:
    static constexpr int Digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
};

// The parameter groups.
inline constexpr ZoParamMask kParamIntensityGroup = ZoParamMask::FromHex("00000000 00000000 00000000 00000001");
inline constexpr ZoParamMask kParamFocusGroup = ZoParamMask::FromHex("00000000 00000000 00f00000 00000006");
inline constexpr ZoParamMask kParamColorGroup = ZoParamMask::FromHex("00000000 00000000 00000000 40e000f0");
inline constexpr ZoParamMask kParamBeam1Group = ZoParamMask::FromHex("00000000 00000000 0000ff81 00041900");
inline constexpr ZoParamMask kParamBeam2Group = ZoParamMask::FromHex("00000000 00000000 000f0002 00110600");
inline constexpr ZoParamMask kParamGoboGroup = ZoParamMask::FromHex("00000000 00000000 0000007c 000ae000");
inline constexpr ZoParamMask kParamBeamPaletteGroup = ZoParamMask::FromHex("00000000 00000000 000fffff 001fff00");
inline constexpr ZoParamMask kParamFramingGroup = ZoParamMask::FromHex("00000000 00000000 0000ff80 00040000");
inline constexpr ZoParamMask kParam3dGroup = ZoParamMask::FromHex("00000000 00000000 07000000 00000000");

// Every parameter of the groups from intensity to framing (the 3D group is not one of them).
inline constexpr ZoParamMask kParamAllUsed = kParamIntensityGroup | kParamFocusGroup | kParamColorGroup |
                                             kParamBeam1Group | kParamBeam2Group | kParamGoboGroup |
                                             kParamBeamPaletteGroup | kParamFramingGroup;

inline constexpr ZoParamMask kFullFilter = ~ZoParamMask{};
// Everything but bit 0x20 of byte 0 and the 3D group.
inline constexpr ZoParamMask kDefaultFilter = kFullFilter & ~ZoParamMask::ByteMask(0, 0x20) & ~kParam3dGroup;

inline constexpr ZoParamMask kFFMspeedMask = ZoParamMask::FromHex("00000000 00000000 00000000 38000000");
inline constexpr ZoParamMask kFFMiscMask = ZoParamMask::FromHex("00000000 00000000 00000000 07000000");
inline constexpr ZoParamMask kFFSpecialParamMask = kFFMspeedMask | kFFMiscMask;
// The used parameters, the special ones, 0x08 of byte 15 and 0xC0 of byte 0.
inline constexpr ZoParamMask kFFAllParms = kParamAllUsed | kFFSpecialParamMask | ZoParamMask::ByteMask(15, 0x08) |
                                           ZoParamMask::ByteMask(0, 0xC0);

// The name of the media-profile file.
inline const ZoStr255 Quen_MediaProfileFileName("Media Profiles");
