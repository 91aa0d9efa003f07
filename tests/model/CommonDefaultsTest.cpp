/*
 * Checks the parameter defaults table: rules that every row must meet, a few rows by content, that
 * one table is kept, the short-label lookup by parameter name, how rows are built without absent
 * values, and that each shared constant holds its own identifier. A row maps key constants to Text
 * values, and the table maps titles to rows. The rule checks compare rows with one another, so
 * they hold for any future row without repeating the data.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/ZoKemCommon.h"

using platform::Text;

namespace {

// Returns the row's value for the key, or nullptr when the key is missing, so one call both tests
// presence and reads, without the exception that at() throws.
const platform::Text* valueOf(const ParamDefaultsRow& row, const char* key) {
    const auto it = row.find(key);
    return it == row.end() ? nullptr : &it->second;
}

// Only a non-empty run of ASCII digits passes, so signs, spaces, decimal points and "" all fail.
bool isDecimal(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// What every row of the table must satisfy, rather than a second copy of the table.
TEST(CommonDefaults, EveryRowIsWholeAndConsistent) {
    const auto& table = ZoKemCommon::paramDefaultsDictionary();
    // The row count is fixed, so adding or removing a row means updating this number.
    EXPECT_EQ(table.size(), 53u);
    const std::set<std::string> knownKeys = {kemParamNameKey,         kemParamLabelKey,          kemParamAltLabelKey,
                                             kemTopShortcutLabelKey,  kemTopShortcutValueKey,    kemBottomShortcutLabelKey,
                                             kemBottomShortcutValueKey};
    std::set<std::string> names, altTitles;
    for (const auto& [title, row] : table) {
        SCOPED_TRACE(title);
        for (const auto& [key, value] : row) {
            EXPECT_EQ(knownKeys.count(key), 1u) << key;
            EXPECT_TRUE(value.present()) << key << ": an absent value is left out of the row";
        }
        const platform::Text* name = valueOf(row, kemParamNameKey);
        const platform::Text* label = valueOf(row, kemParamLabelKey);
        ASSERT_TRUE(name && label) << "every row has a name and a short label";

        // Names are written to `param_name` and found by exact comparison: plain identifiers,
        // one row each.
        EXPECT_FALSE(name->str().empty());
        // Names may contain only ASCII letters, digits and underscore.
        EXPECT_EQ(name->str().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"),
                  std::string::npos);
        // set::insert reports false for a name it already holds, which catches a duplicate.
        EXPECT_TRUE(names.insert(name->str()).second) << "the name " << name->str() << " is in two rows";
        // A title that is some parameter's name is this row's own name.
        for (const auto& [otherTitle, other] : table) {
            if (otherTitle != title) {
                // This compares every other row's name with the current title, so each pair of
                // rows is checked.
                EXPECT_NE(other.at(kemParamNameKey).str(), title) << "the name of " << otherTitle;
            }
        }

        // Short labels fit the model's limit; only "None" has an empty one.
        EXPECT_LE(label->length(), 7u);
        // Both directions hold: "None" has an empty label, and no other name does.
        EXPECT_EQ(label->str().empty(), name->str() == "None");

        // Shortcuts come whole: both or neither, each with a label and a value of "max", "min"
        // or a number.
        const platform::Text* top = valueOf(row, kemTopShortcutLabelKey);
        const platform::Text* bottom = valueOf(row, kemBottomShortcutLabelKey);
        EXPECT_EQ(top != nullptr, valueOf(row, kemTopShortcutValueKey) != nullptr);
        EXPECT_EQ(bottom != nullptr, valueOf(row, kemBottomShortcutValueKey) != nullptr);
        // Together with the two checks above, a row has all four shortcut keys or none.
        EXPECT_EQ(top != nullptr, bottom != nullptr);
        for (const char* key : {kemTopShortcutValueKey, kemBottomShortcutValueKey}) {
            if (const platform::Text* v = valueOf(row, key)) {
                // "max", "min" and "0" pass, while "-1" and "" fail.
                EXPECT_TRUE(v->str() == "max" || v->str() == "min" || isDecimal(v->str())) << v->str();
            }
        }

        // An alternative title names this row, so it is no other row's title.
        if (const platform::Text* alt = valueOf(row, kemParamAltLabelKey)) {
            // table.count looks up titles, so an alternative that equals another row's title
            // fails; altTitles catches two rows that share one alternative.
            EXPECT_EQ(table.count(alt->str()), 0u) << alt->str();
            EXPECT_TRUE(altTitles.insert(alt->str()).second) << alt->str();
        }
    }
}

// A few rows as the parameter menu shows them.
TEST(CommonDefaults, SampleRows) {
    const auto& table = ZoKemCommon::paramDefaultsDictionary();
    const auto& color1 = table.at("Color_1 [Cyan/Blue]");
    EXPECT_EQ(color1.at(kemParamAltLabelKey), "Color_1 [Blue]");
    EXPECT_EQ(color1.at(kemTopShortcutLabelKey), "full");
    EXPECT_EQ(color1.at(kemTopShortcutValueKey), "max");
    EXPECT_EQ(color1.at(kemBottomShortcutLabelKey), "out");
    EXPECT_EQ(color1.at(kemBottomShortcutValueKey), "min");
    const auto& color4 = table.at("Color_4");
    EXPECT_EQ(color4.count(kemParamAltLabelKey), 0u);
    EXPECT_EQ(color4.at(kemTopShortcutLabelKey), "--");
    EXPECT_EQ(color4.at(kemTopShortcutValueKey), "0");
    // A title may differ from its parameter name: "Strobe" is stored under the name "Shutter".
    EXPECT_EQ(table.at("Strobe").at(kemParamNameKey), "Shutter");
    EXPECT_EQ(table.at("Shutter 1a").at(kemParamNameKey), "Framing_1");
    EXPECT_EQ(table.at("None").at(kemParamLabelKey), "");
}

TEST(CommonDefaults, TableIsBuiltOnceAndKept) {
    // Equal addresses on two calls show that one table is kept rather than rebuilt.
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
        // The match is exact and case-sensitive on the parameter name, never on the title. A miss
        // returns an absent Text, while "None" returns a present empty label.
        const Text label = ZoKemCommon::shortLabelForParamName(c.name);
        EXPECT_EQ(label, c.label);
        // isNull checks absent against present separately from the value comparison above.
        EXPECT_EQ(label.isNull(), c.label.isNull());
    }
}

TEST(CommonDefaults, RowConstructionLeavesAbsentValuesOut) {
    // With only a name and a label, the other keys are left out, giving size 2.
    const auto plain = ZoKemCommon::createMenuItemDictionary(Text("Pan"), Text("Pan"));
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain.at(kemParamNameKey), "Pan");

    // The arguments are name, label, alt label, top label, top value, bottom label and bottom
    // value. The two Text() values are dropped and the "" values kept, leaving 5 entries.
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
// #constant turns the identifier into a string literal, so each constant must hold exactly its own
// name; the #undef keeps the macro inside this test.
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
