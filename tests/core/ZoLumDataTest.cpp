/*
 * Checks the 16-bit packed time form. Values 0x4000 to 0xBFFF hold a time, values from 0xC000 up
 * count as speed, and anything below 0x4000 is neither and unpacks to 0. The cases show 0x4000
 * plus hundredths for a time that is not whole seconds and is below 16384 hundredths, and 0x8000
 * plus whole seconds otherwise.
 */
#include <gtest/gtest.h>

#include "core/ZoLumData.h"

TEST(ZoLumData, PackTime) {
    // Worked cases: 150 is not a whole second, so it packs as 0x4000 | 150 = 0x4096. 200 is whole,
    // so it packs as 0x8000 | 2. 16384 is past the hundredths range, so it gives 163 seconds with
    // the fraction dropped. Anything beyond 16383 seconds stays at 0xBFFF.
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {
        {150, 0x4096},     {200, 0x8002},     {16383, 0x7FFF},   {16384, 0x80A3},  {1, 0x4001},
        {1638300, 0xBFFF}, {1638301, 0xBFFF}, {0xFFFFFFFF, 0xBFFF}, {0, 0x8000},   {1638299, 0xBFFE},
        {1638199, 0xBFFD},
    };
    for (auto [hundredths, packed] : cases) EXPECT_EQ(ZoLumData::PackTime(hundredths), packed) << hundredths;
}

TEST(ZoLumData, UnpackAndKinds) {
    EXPECT_EQ(ZoLumData::UnpackTime(0x8002), 200u);
    EXPECT_EQ(ZoLumData::UnpackTime(0x4096), 150u);
    EXPECT_EQ(ZoLumData::UnpackTime(0xBFFF), 1638300u);
    EXPECT_EQ(ZoLumData::UnpackTime(0xC010), 0u);
    EXPECT_EQ(ZoLumData::UnpackTime(0x0010), 0u);
    EXPECT_TRUE(ZoLumData::IsSpeed(0xC000));
    EXPECT_FALSE(ZoLumData::IsTime(0xC000));
    EXPECT_TRUE(ZoLumData::IsTime(0x4000));
    EXPECT_TRUE(ZoLumData::IsTime(0xBFFF));
    EXPECT_FALSE(ZoLumData::IsTime(0x3FFF));
    EXPECT_FALSE(ZoLumData::IsSpeed(0x3FFF));
}

TEST(ZoLumData, NormalizeTime) {
    EXPECT_EQ(ZoLumData::NormalizeTime(0x4000 + 500), 0x8005);
    EXPECT_EQ(ZoLumData::NormalizeTime(0x4000 + 501), 0x4000 + 501);
    EXPECT_EQ(ZoLumData::NormalizeTime(0x0123), 0);
    EXPECT_EQ(ZoLumData::NormalizeTime(0xC123), 0xC123);
    EXPECT_EQ(ZoLumData::NormalizeTime(0x8000 + 100), 0x8000 + 100);
    // Every packed time is a fixed point of normalising once normalised.
    for (std::uint32_t v = 0x4000; v <= 0xBFFF; ++v) {
        // Normalising moves whole-second hundredths into the seconds form and must not change the
        // time the word stands for.
        const std::uint16_t n = ZoLumData::NormalizeTime(static_cast<std::uint16_t>(v));
        EXPECT_EQ(ZoLumData::NormalizeTime(n), n);
        EXPECT_EQ(ZoLumData::UnpackTime(n), ZoLumData::UnpackTime(static_cast<std::uint16_t>(v)));
    }
}
