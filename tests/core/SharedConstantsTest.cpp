#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/SharedConstants.h"

namespace {

std::string HexOf(const ParamMask& m) {
    std::string out;
    char digits[3];
    for (std::size_t i = 0; i < m.bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        std::snprintf(digits, sizeof digits, "%02x", m.bytes[i]);
        out += digits;
    }
    return out;
}

} // namespace

// The bytes of every constant, in memory order; the derived ones are computed by the header,
// so their rows check the derivations against the published bytes.
TEST(SharedConstants, BytesOfEveryMask) {
    struct Row {
        const char* name;
        const ParamMask& mask;
        const char* bytes;
    };
    const Row rows[] = {
        {"intensity", kParamIntensityGroup, "00000000 00000000 00000000 00000001"},
        {"focus", kParamFocusGroup, "00000000 00000000 00f00000 00000006"},
        {"color", kParamColorGroup, "00000000 00000000 00000000 40e000f0"},
        {"beam1", kParamBeam1Group, "00000000 00000000 0000ff81 00041900"},
        {"beam2", kParamBeam2Group, "00000000 00000000 000f0002 00110600"},
        {"gobo", kParamGoboGroup, "00000000 00000000 0000007c 000ae000"},
        {"beam palette", kParamBeamPaletteGroup, "00000000 00000000 000fffff 001fff00"},
        {"framing", kParamFramingGroup, "00000000 00000000 0000ff80 00040000"},
        {"3d", kParam3dGroup, "00000000 00000000 07000000 00000000"},
        {"all used", kParamAllUsed, "00000000 00000000 00ffffff 40fffff7"},
        {"default filter", kDefaultFilter, "dfffffff ffffffff f8ffffff ffffffff"},
        {"full filter", kFullFilter, "ffffffff ffffffff ffffffff ffffffff"},
        {"special", kFFSpecialParamMask, "00000000 00000000 00000000 3f000000"},
        {"mspeed", kFFMspeedMask, "00000000 00000000 00000000 38000000"},
        {"misc", kFFMiscMask, "00000000 00000000 00000000 07000000"},
        {"all parms", kFFAllParms, "c0000000 00000000 00ffffff 7fffffff"},
    };
    for (const Row& r : rows) EXPECT_EQ(HexOf(r.mask), r.bytes) << r.name;
}

TEST(SharedConstants, DerivedMasksFollowFromTheGroups) {
    // Built here bit by bit from the big-endian reading, independently of the header's operators.
    auto unionOf = [](std::initializer_list<const ParamMask*> masks) {
        ParamMask out;
        for (int bit = 0; bit < 128; ++bit) {
            for (const ParamMask* m : masks) {
                if (m->Test(bit)) out.bytes[15 - bit / 8] = static_cast<std::uint8_t>(out.bytes[15 - bit / 8] | 1 << bit % 8);
            }
        }
        return out;
    };
    const ParamMask groups = unionOf({&kParamIntensityGroup, &kParamFocusGroup, &kParamColorGroup, &kParamBeam1Group,
                                      &kParamBeam2Group, &kParamGoboGroup, &kParamBeamPaletteGroup,
                                      &kParamFramingGroup});
    EXPECT_EQ(kParamAllUsed, groups);
    EXPECT_EQ(kFFSpecialParamMask, unionOf({&kFFMspeedMask, &kFFMiscMask}));
    for (int bit = 0; bit < 128; ++bit) {
        // The 3D group is not among the used parameters, and the default filter lets through
        // everything but it and bit 0x20 of byte 0 (bit 125).
        EXPECT_FALSE(kParamAllUsed.Test(bit) && kParam3dGroup.Test(bit)) << bit;
        EXPECT_EQ(kDefaultFilter.Test(bit), !kParam3dGroup.Test(bit) && bit != 125) << bit;
        // All parameters: the used ones, the special ones, bit 3 (0x08 of byte 15) and the
        // two highest bits (0xC0 of byte 0).
        const bool expected = kParamAllUsed.Test(bit) || kFFSpecialParamMask.Test(bit) || bit == 3 || bit >= 126;
        EXPECT_EQ(kFFAllParms.Test(bit), expected) << bit;
    }
}

TEST(SharedConstants, BitZeroIsTheLowestBitOfTheLastByte) {
    EXPECT_TRUE(kParamIntensityGroup.Test(0));
    for (int bit = 1; bit < 128; ++bit) EXPECT_FALSE(kParamIntensityGroup.Test(bit)) << bit;
    EXPECT_TRUE(kFFAllParms.Test(127));
    EXPECT_FALSE(kDefaultFilter.Test(125));
    EXPECT_TRUE(kParam3dGroup.Test(56) && kParam3dGroup.Test(58) && !kParam3dGroup.Test(59));
}

TEST(SharedConstants, MediaProfileFileName) {
    EXPECT_STREQ(Quen_MediaProfileFileName.TextPtr(), "Media Profiles");
    EXPECT_EQ(Quen_MediaProfileFileName.Length(), 14);
}
