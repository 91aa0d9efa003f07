#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/ZoKemCommon.h"

using platform::Text;

namespace {

// The parameter-defaults table in menu order, as the editor's parameter menu shows it
// (nullptr: the key is absent from the row).
struct ExpectedRow {
    const char* title;
    const char* name;
    const char* label;
    const char* altLabel;
    const char* topLabel;
    const char* topValue;
    const char* bottomLabel;
    const char* bottomValue;
};

constexpr const char* X = nullptr;

const ExpectedRow kExpected[] = {
    {"None", "None", "", X, X, X, X, X},
    {"Pan", "Pan", "Pan", X, X, X, X, X},
    {"Tilt", "Tilt", "Tilt", X, X, X, X, X},
    {"Z Position", "Z_Pos", "Z Pos", X, X, X, X, X},
    {"Z Index", "Z_Index", "Z Index", X, X, X, X, X},
    {"Y Index", "Y_Index", "Y Index", X, X, X, X, X},
    {"X Index", "X_Index", "X Index", X, X, X, X, X},
    {"Color_1 [Cyan/Blue]", "Color_1", "Cyan", "Color_1 [Blue]", "full", "max", "out", "min"},
    {"Color_2 [Yellow/Green]", "Color_2", "Yellow", "Color_2 [Green]", "full", "max", "out", "min"},
    {"Color_3 [Magenta/Red]", "Color_3", "Magenta", "Color_3 [Red]", "full", "max", "out", "min"},
    {"Color_4", "Color_4", "Wheel", X, "--", "0", "open", "min"},
    {"Color_5", "Color_5", "Color_5", X, X, X, X, X},
    {"Color_6", "Color_6", "Color_6", X, X, X, X, X},
    {"Color_7", "Color_7", "Color_7", X, X, X, X, X},
    {"Color_8", "Color_8", "Color_8", X, X, X, X, X},
    {"Beam", "Beam", "Beam", X, "--", "0", "open", "min"},
    {"Edge", "Edge", "Edge", X, X, X, X, X},
    {"Zoom", "Zoom", "Zoom", X, X, X, X, X},
    {"Strobe", "Shutter", "Strobe", X, X, X, X, X},
    {"Frost", "Frost", "Frost", X, "--", "0", "open", "min"},
    {"Beam 2", "Beam_2", "Beam 2", X, X, X, X, X},
    {"Play Speed", "Play_Speed", "PlaySpd", X, X, X, X, X},
    {"Play Mode", "Play_Mode", "PlayMde", X, X, X, X, X},
    {"In Frame", "In_Frame", "InFrame", X, X, X, X, X},
    {"Out Frame", "Out_Frame", "OutFram", X, X, X, X, X},
    {"Prism", "Prism", "Prism", X, X, X, X, X},
    {"Prism Index", "Prism_Index", "P Index", X, X, X, X, X},
    {"Gobo Wheel", "Gobo_Wheel", "Gobo", X, "--", "0", "open", "min"},
    {"Rotating Gobo", "Rotating_Gobo", "R Gobo", X, "--", "0", "open", "min"},
    {"Gobo Index", "Gobo_Index", "G1Index", X, X, X, X, X},
    {"Effects Wheel", "Effects_Wheel", "Effects", X, "--", "0", "open", "min"},
    {"Effects Index", "Effects_Index", "E Index", X, X, X, X, X},
    {"Gobo 2", "Fixed_Gobo_2", "Gobo 2", X, "--", "0", "open", "min"},
    {"R Gobo 2", "Roto_Gobo_2", "R Gobo2", X, "--", "0", "open", "min"},
    {"R Gobo 2 Index", "Roto_Gobo_2_Index", "G2Index", X, X, X, X, X},
    {"R Gobo 3", "Roto_Gobo_3", "R Gobo3", X, "--", "0", "open", "min"},
    {"R Gobo 3 Index", "Roto_Gobo_3_Index", "G3Index", X, X, X, X, X},
    {"Edge 2", "Edge_2", "Edge 2", X, X, X, X, X},
    {"Misc 1", "Misc_1", "Control", X, X, X, X, X},
    {"Misc 2", "Misc_2", "Misc 2", X, X, X, X, X},
    {"Misc 3", "Misc_3", "Misc 3", X, X, X, X, X},
    {"Speed 1", "Speed_1", "Speed 1", X, X, X, X, X},
    {"Speed 2", "Speed_2", "Speed 2", X, X, X, X, X},
    {"Speed 3", "Speed_3", "Speed 3", X, X, X, X, X},
    {"Shutter 1a", "Framing_1", "Shtr 1a", X, X, X, X, X},
    {"Shutter 1b", "Framing_2", "Shtr 1b", X, X, X, X, X},
    {"Shutter 2a", "Framing_3", "Shtr 2a", X, X, X, X, X},
    {"Shutter 2b", "Framing_4", "Shtr 2b", X, X, X, X, X},
    {"Shutter 3a", "Framing_5", "Shtr 3a", X, X, X, X, X},
    {"Shutter 3b", "Framing_6", "Shtr 3b", X, X, X, X, X},
    {"Shutter 4a", "Framing_7", "Shtr 4a", X, X, X, X, X},
    {"Shutter 4b", "Framing_8", "Shtr 4b", X, X, X, X, X},
    {"Rotate", "Framing_9", "Rotate", X, X, X, X, X},
};

} // namespace

TEST(CommonDefaults, TableHoldsEveryRowExactly) {
    const auto& table = ZoKemCommon::paramDefaultsDictionary();
    EXPECT_EQ(table.size(), 53u);
    EXPECT_EQ(std::size(kExpected), 53u);
    for (const auto& e : kExpected) {
        SCOPED_TRACE(e.title);
        auto it = table.find(e.title);
        ASSERT_NE(it, table.end());
        const auto& row = it->second;
        const std::pair<const char*, const char*> keys[] = {
            {kemParamNameKey, e.name},           {kemParamLabelKey, e.label},
            {kemParamAltLabelKey, e.altLabel},   {kemTopShortcutLabelKey, e.topLabel},
            {kemTopShortcutValueKey, e.topValue}, {kemBottomShortcutLabelKey, e.bottomLabel},
            {kemBottomShortcutValueKey, e.bottomValue},
        };
        std::size_t present = 0;
        for (const auto& [key, value] : keys) {
            auto v = row.find(key);
            if (value) {
                ++present;
                ASSERT_NE(v, row.end()) << key;
                EXPECT_EQ(v->second, value) << key;
            } else {
                EXPECT_EQ(v, row.end()) << key << " must be absent, not empty";
            }
        }
        EXPECT_EQ(row.size(), present) << "no other keys";
    }
}

TEST(CommonDefaults, NamesAreUniqueAndLabelsFitTheShortLabelLimit) {
    std::set<std::string> names;
    for (const auto& [title, row] : ZoKemCommon::paramDefaultsDictionary()) {
        names.insert(row.at(kemParamNameKey).str());
        EXPECT_LE(row.at(kemParamLabelKey).length(), 7u) << title;
    }
    EXPECT_EQ(names.size(), 53u);
}

TEST(CommonDefaults, TableIsBuiltOnceAndKept) {
    EXPECT_EQ(&ZoKemCommon::paramDefaultsDictionary(), &ZoKemCommon::paramDefaultsDictionary());
}

TEST(CommonDefaults, ShortLabelLookupIsByParameterName) {
    struct Case {
        Text name;
        Text label;
    };
    const Case cases[] = {
        {Text("Shutter"), Text("Strobe")}, {Text("Misc_1"), Text("Control")}, {Text("Framing_9"), Text("Rotate")},
        {Text("Color_4"), Text("Wheel")},  {Text("None"), Text("")},          {Text("Roto_Gobo_3_Index"), Text("G3Index")},
        // Menu titles, other letter case, empty and absent names find nothing.
        {Text("Shutter 1a"), Text()},      {Text("Z Position"), Text()},      {Text("pan"), Text()},
        {Text(""), Text()},                {Text(), Text()},                  {Text("Intensity"), Text()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.str());
        const Text label = ZoKemCommon::shortLabelForParamName(c.name);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(label.isNull(), c.label.isNull());
    }
}

TEST(CommonDefaults, RowConstructionLeavesAbsentValuesOut) {
    const auto plain = ZoKemCommon::createMenuItemDictionary(Text("Pan"), Text("Pan"));
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain.at(kemParamNameKey), "Pan");

    const auto some = ZoKemCommon::createMenuItemDictionary(Text("N"), Text(""), Text(), Text("top"), Text(""),
                                                            Text(), Text("b"));
    EXPECT_EQ(some.size(), 5u);
    EXPECT_EQ(some.count(kemParamAltLabelKey), 0u);
    EXPECT_EQ(some.count(kemBottomShortcutLabelKey), 0u);
    EXPECT_EQ(some.at(kemParamLabelKey), "") << "an empty text is a value";
    EXPECT_EQ(some.at(kemTopShortcutValueKey), "");
    EXPECT_EQ(some.at(kemBottomShortcutValueKey), "b");
}

TEST(CommonDefaults, SharedConstantsHoldTheirOwnNames) {
#define EXPECT_SELF_NAMED(constant) EXPECT_STREQ(constant, #constant)
    EXPECT_SELF_NAMED(kemParamSelectionChangeNotification);
    EXPECT_SELF_NAMED(kemOldParamNameKey);
    EXPECT_SELF_NAMED(kemFixtureControlDataType);
    EXPECT_SELF_NAMED(kemParamNameKey);
    EXPECT_SELF_NAMED(kemParamLabelKey);
    EXPECT_SELF_NAMED(kemParamAltLabelKey);
    EXPECT_SELF_NAMED(kemTopShortcutLabelKey);
    EXPECT_SELF_NAMED(kemTopShortcutValueKey);
    EXPECT_SELF_NAMED(kemBottomShortcutLabelKey);
    EXPECT_SELF_NAMED(kemBottomShortcutValueKey);
    EXPECT_SELF_NAMED(kemSensitivitySliderIndexKey);
    EXPECT_SELF_NAMED(kemSensitivityTurnsKey);
    EXPECT_SELF_NAMED(kemSensitivityXmlValueKey);
#undef EXPECT_SELF_NAMED
}
