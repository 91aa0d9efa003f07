/*
 * Tests three quick probes over profile XML: whether it is marked as a basic profile, which
 * element comes first and how many outer profile elements it has, and which default configuration
 * file a patch names. The element search is also run three ways (on its own, through
 * DetermineProfileType, and inside ZoKemProfileLoader), and all three must give the same answer.
 * Several rows pin down what happens when the XML breaks before or after the element being looked
 * for.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "model/DetermineProfileType.h"
#include "model/ZoKemProfileLoader.h"

TEST(DetermineProfileType, Answers) {
    struct Case { const char* xml; bool basic; };
    // Only the exact, case-sensitive value Basic Profile counts. A profile_editor nested in
    // intensity_param is passed over, a match read before a parse error stands, and one after the
    // error is never reached.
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
    // Adds a thousand filler characters and stray brackets after the match, which would fail a
    // parse of the whole text.
    xml += std::string(1000, 'x') + "<<<";
    EXPECT_TRUE(DetermineProfileType::isBasicProfile(xml));
}

// The search for the profile element on its own, and as the probe of a profile made elsewhere and
// the loader find it on their way through a document they read anyway: the same answers.
TEST(ProfileElementSearch, FindsTheSameOnItsOwnAndOnTheWay) {
    struct Case {
        const char* xml;
        std::optional<std::string> first;
        std::size_t outer;
    };
    // In the third row the profile inside x is not counted, so only two of the three are outer.
    // Profiles produced by an internal entity count like written ones, a profile after a parse
    // error is not reached, and text that is not XML gives no first element.
    const Case cases[] = {
        {"<profile name=\"A\"><mappings/></profile>", "profile", 1},
        {"<profile_library><profile><profile/></profile></profile_library>", "profile_library", 1},
        {"<all><profile/><x><profile/></x><profile/></all>", "all", 2},
        {"<html><body/></html>", "html", 0},
        {"<!DOCTYPE a [<!ENTITY p \"<profile/>\">]><a>&p;&p;</a>", "a", 2},
        {"<profile><broken></profile><profile/>", "profile", 1},
        {"not xml", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const ProfileElementSearch alone = ProfileElementSearch::inXML(c.xml);
        EXPECT_EQ(alone.firstElement, c.first);
        EXPECT_EQ(alone.outerProfiles, c.outer);
        ProfileElementSearch probed;
        // Passing a search object makes isBasicProfile fill it as it goes; none of these rows is
        // basic.
        ASSERT_FALSE(DetermineProfileType::isBasicProfile(c.xml, &probed));
        // The loader runs outside template mode, and its elementSearch is read after loadProfile
        // has passed through the text.
        ZoKemProfileLoader loader(std::string_view(c.xml), false);
        loader.loadProfile();
        const ProfileElementSearch* const onTheWay[] = {&probed, &loader.elementSearch()};
        for (const ProfileElementSearch* found : onTheWay) {
            EXPECT_EQ(found->firstElement, alone.firstElement);
            EXPECT_EQ(found->outerProfiles, alone.outerProfiles);
        }
    }
}

TEST(FindConfigFileName, Answers) {
    struct Case { const char* xml; std::optional<std::string> name; };
    // The first patch carrying default_configuration wins at any depth. An empty value is returned
    // as empty, not absent, entities are decoded, and a value read before the document breaks is
    // still returned.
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
