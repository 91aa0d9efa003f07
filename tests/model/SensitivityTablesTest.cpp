#include <gtest/gtest.h>

#include "model/SensitivityTables.h"

using T = SensitivityTables;

TEST(SensitivityTables, RowsOfBothTables) {
    const int xml16[] = {0, 295, 215, 168, 135, 110, 89, 71, 55, 42, 30};
    const auto& t16 = T::sensitivityTable16Bit();
    ASSERT_EQ(t16.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(t16[i].sliderIndex, i);
        EXPECT_EQ(t16[i].turns, static_cast<float>(i));
        EXPECT_EQ(t16[i].xmlValue, xml16[i]);
    }
    const float turns8[] = {0.0f, 1.75f, 3.5f, 5.0f, 7.0f, 9.0f, 10.0f};
    const auto& t8 = T::sensitivityTable8Bit();
    ASSERT_EQ(t8.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t8[i].sliderIndex, i);
        EXPECT_EQ(t8[i].turns, turns8[i]);
        EXPECT_EQ(t8[i].xmlValue, i);
    }
    EXPECT_EQ(&T::sensitivityTable16Bit(), &t16) << "built once and kept";
}

TEST(SensitivityTables, NearestXmlValue) {
    struct Case { int xml; int bits; int index; };
    const Case cases[] = {
        {63, 16, 7},    // 71 and 55 are both 8 away: the earlier row wins
        {200, 16, 2},  {1, 16, 0},   {71, 16, 7}, {55, 16, 8}, {30, 16, 10}, {5, 16, 0},
        {1000, 16, 1}, {-40, 16, 0}, {9, 8, 6},   {1, 8, 1},   {-3, 8, 0},   {6, 8, 6},
        {71, 8, 6},     // a 16-bit value read with an 8-bit table lands on the last row
        {71, 0, 6},     // any bit depth but 16 uses the 8-bit table
    };
    for (const auto& c : cases)
        EXPECT_EQ(T::sensitivityXmlValueToSliderIndex(c.xml, c.bits), c.index) << c.xml << "/" << c.bits;
}

TEST(SensitivityTables, IndexTurnsAndXmlValue) {
    EXPECT_EQ(T::sensitivitySliderIndexToTurns(1, 8), 1.75);
    EXPECT_EQ(T::sensitivitySliderIndexToTurns(8, 16), 8.0);
    EXPECT_EQ(T::sensitivitySliderIndexToXmlSensitivity(7, 16), 71);
    EXPECT_EQ(T::sensitivitySliderIndexToXmlSensitivity(3, 8), 3);
    EXPECT_EQ(T::sensitivityTurnsToSliderIndex(3.5, 8), 2);
    EXPECT_EQ(T::sensitivityTurnsToSliderIndex(9.0, 16), 9);
    EXPECT_EQ(T::sensitivityTurnsToSliderIndex(3.5, 16), 0) << "no row with those turns";
    // An index outside the table gives 0 rather than reading past it.
    EXPECT_EQ(T::sensitivitySliderIndexToTurns(7, 8), 0.0);
    EXPECT_EQ(T::sensitivitySliderIndexToXmlSensitivity(-1, 16), 0);
    EXPECT_EQ(T::sensitivitySliderIndexToXmlSensitivity(11, 16), 0);
    // Index -> XML value -> index is the identity on both tables.
    for (int bits : {8, 16})
        for (const auto& row : T::tableForBits(bits))
            EXPECT_EQ(T::sensitivityXmlValueToSliderIndex(T::sensitivitySliderIndexToXmlSensitivity(row.sliderIndex, bits),
                                                          bits),
                      row.sliderIndex);
}
