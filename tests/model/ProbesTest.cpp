#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/DetermineProfileType.h"

TEST(DetermineProfileType, Answers) {
    struct Case { const char* xml; bool basic; };
    const Case cases[] = {
        {"<profile><profile_editor profile_type=\"Basic Profile\"/></profile>", true},
        {"<profile><profile_editor profile_type=\"User Edited Sanctioned Profile\"/></profile>", false},
        {"<profile><patch/></profile>", false},
        {"<profile><profile_editor profile_type=\"basic profile\"/></profile>", false},
        // an intensity parameter's own profile_editor element does not end the search
        {"<profile><mappings><intensity_param><profile_editor/></intensity_param></mappings>"
         "<profile_editor profile_type=\"Basic Profile\"/></profile>", true},
        {"not xml at all", false},
        {"", false},
        // the match stands even though the document breaks after it
        {"<profile><profile_editor profile_type=\"Basic Profile\"/><broken></profile>", true},
        {"<profile><broken></profile><profile_editor profile_type=\"Basic Profile\"/>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DetermineProfileType::isBasicProfile(c.xml), c.basic) << c.xml;
}

TEST(DetermineProfileType, StopsAtTheFirstMatch) {
    // Whatever follows the match is never read: a later fault does not matter.
    std::string xml = "<profile><profile_editor profile_type=\"Basic Profile\"/>";
    xml += std::string(1000, 'x') + "<<<";
    EXPECT_TRUE(DetermineProfileType::isBasicProfile(xml));
}

TEST(FindConfigFileName, Answers) {
    struct Case { const char* xml; std::optional<std::string> name; };
    const Case cases[] = {
        {"<profile><patch default_configuration=\"cfg.xml\"/></profile>", std::string("cfg.xml")},
        {"<profile><patch/><x><patch default_configuration=\"second.xml\"/></x></profile>", std::string("second.xml")},
        {"<profile><patch default_configuration=\"\"/></profile>", std::string("")},
        {"<profile><patch icon=\"a.svg\"/></profile>", std::nullopt},
        {"<profile><patch default_configuration=\"a&amp;b.xml\"/><patch default_configuration=\"no\"/></profile>",
         std::string("a&b.xml")},
        {"garbage", std::nullopt},
        {"<profile><patch default_configuration=\"found\"/><unclosed>", std::string("found")},
    };
    for (const auto& c : cases) EXPECT_EQ(FindConfigFileName::findConfigFileName(c.xml), c.name) << c.xml;
}
