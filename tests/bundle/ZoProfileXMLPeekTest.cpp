/*
 * Tests ZoProfileXMLPeek and ZoProfileConfigXMLPeek, which read a profile or configuration XML
 * document from a path or from in-memory text. They report whether it qualifies, its fixture ID,
 * modification date and format, and the file paths its attributes name, each with the attribute it
 * came from. Real data files check the full set of answers, and tables of inline documents run as
 * parameterized cases pin down the acceptance rules. Several tests ask isProfile(), fixtureID() or
 * isConfiguration() without ever calling parse(), so those answers do not depend on an explicit
 * parse first. The profile peek keeps what it read before an error; the configuration peek parses
 * again on each failed call.
 */
#include "bundle/ZoProfileXMLPeek.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PythonOracle.h"

namespace {

// The same instant as the mod_date="2009-07-20T14:05:09+00:00" carried by most inline documents
// below, so file and inline cases share one expectation.
const platform::TimePoint kJuly20 = platform::timeFromSecondsSince1970(1248098709.0);  // 2009-07-20T14:05:09Z

// Flattens peek.paths() into (path, kind text) pairs in the peek's own order, so a whole list,
// order included, compares with a single EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> pathsOf(const XmlPeek& peek) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [path, kind] : peek.paths()) out.emplace_back(path, kind.text().str());
    return out;
}

TEST(ZoProfileXMLPeek, AcceptsAProfileInTheModelsWrittenForm) {
    auto peek = ZoProfileXMLPeek::initWithPath(std::string(TINDRA_TEST_DATA) + "/bundle/Basic Spot.ZoCtrl");
    EXPECT_TRUE(peek.parse());
    EXPECT_TRUE(peek.isProfile());
    EXPECT_EQ(peek.fixtureID(), "Basic Profile/Spot 1/-");
    ASSERT_TRUE(peek.modDate());
    EXPECT_EQ(*peek.modDate(), kJuly20);
    EXPECT_FLOAT_EQ(peek.format(), 0.7f);
    // The empty string between "Old B" and "Older" shows that empty legacy names keep their place
    // and are not dropped.
    EXPECT_EQ(peek.legacyNames(), (std::vector<std::string>{"Old A", "Old B", "", "Older"}));
    using P = std::pair<std::string, std::string>;
    // Each kind is the name of the attribute that named the file, e.g. model_3d_hook for the base
    // model.
    EXPECT_EQ(pathsOf(peek), (std::vector<P>{{"Spot.svg", "icon"},
                                             {"Spot Head.dwg", "model_3d_head"},
                                             {"Spot Base.dwg", "model_3d_hook"},
                                             {"Spot Yoke.dwg", "model_3d_yoke"},
                                             {"Spot Whole.dwg", "model_3d_whole"}}));
    // After a complete parse every opened element has been closed again, so the stack is empty.
    EXPECT_TRUE(peek.elementStack().empty());
}

// A DOCTYPE with entity declarations does not stop the peek from accepting the profile, and the
// expected ID keeps its multibyte UTF-8 bytes unchanged.
TEST(ZoProfileXMLPeek, AcceptsAProfileThatDeclaresEntities) {
    auto peek = ZoProfileXMLPeek::initWithPath(std::string(TINDRA_TEST_DATA) + "/profiles/degrees.ZoCtrl");
    EXPECT_TRUE(peek.parse());
    EXPECT_TRUE(peek.isProfile());
    EXPECT_EQ(peek.fixtureID(), "Acme Lighting/Arc 270\xC2\xB0/-");
}

TEST(ZoProfileXMLPeek, AcceptsANewBasicProfileOnceNamed) {
    // A new profile as the model writes it, with the name and edit record that completion adds.
    auto peek = ZoProfileXMLPeek::initWithPath(std::string(TINDRA_TEST_DATA) + "/bundle/Fresh Par.ZoCtrl");
    // No parse() call comes first here: isProfile() alone is enough to get the answer.
    EXPECT_TRUE(peek.isProfile());
    EXPECT_EQ(peek.fixtureID(), "Basic Profile/Par 1/-");
    ASSERT_TRUE(peek.modDate());
    EXPECT_EQ(*peek.modDate(), platform::timeFromSecondsSince1970(1237044413.0));
    // A profile without legacy names gives an empty list rather than a list holding one empty
    // name.
    EXPECT_TRUE(peek.legacyNames().empty());
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(pathsOf(peek), (std::vector<P>{{"PAR.svg", "icon"}, {"PAR.dwg", "model_3d_whole"}}));
}

// One inline document with the two answers expected from it; fixtureID is "" where no ID can be
// formed.
struct ProfileCase {
    const char* name;
    const char* xml;
    bool isProfile;
    const char* fixtureID;
};

// In these rows formats 0.6, 0.65 and 0.7 pass while 0.5, 0.71, a missing, non-numeric or
// overflowing format fail. The ID joins manufacturer, name and option with "/", using "-" for a
// missing or empty option, and does not escape a "/" inside the name ("Acme/A/B/-"). An empty
// manufacturer or missing name gives no ID. A date must come from the root or a chronicle; a
// chronicle date ending in "Z" is not read and wipes out the root's date. Only the root element
// counts, and bad markup after the root's start tag does not undo acceptance.
const ProfileCase kProfileCases[] = {
    {"format 0.6", R"(<profile format="0.6" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", true, "Acme/Spot 1/-"},
    {"format 0.65", R"(<profile format="0.65" manufacturer="Acme" name="Spot 1" option="" mod_date="2009-07-20T14:05:09+00:00"/>)", true, "Acme/Spot 1/-"},
    {"format 0.7 with option", R"(<profile format="0.7" manufacturer="Acme" name="Spot 1" option="Wide" mod_date="2009-07-20T14:05:09+00:00"/>)", true, "Acme/Spot 1/Wide"},
    {"format 0.5", R"(<profile format="0.5" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", false, "Acme/Spot 1/-"},
    {"format 0.71", R"(<profile format="0.71" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", false, "Acme/Spot 1/-"},
    {"no format", R"(<profile manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", false, "Acme/Spot 1/-"},
    {"format not a number", R"(<profile format="nan" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", false, "Acme/Spot 1/-"},
    {"format beyond float", R"(<profile format="1e300" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", false, "Acme/Spot 1/-"},
    {"empty manufacturer", R"(<profile format="0.7" manufacturer="" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", false, ""},
    {"no name", R"(<profile format="0.7" manufacturer="Acme" mod_date="2009-07-20T14:05:09+00:00"/>)", false, ""},
    {"slash in the name", R"(<profile format="0.7" manufacturer="Acme" name="A/B" mod_date="2009-07-20T14:05:09+00:00"/>)", true, "Acme/A/B/-"},
    {"no date", R"(<profile format="0.7" manufacturer="Acme" name="Spot 1"/>)", false, "Acme/Spot 1/-"},
    {"date in the chronicle", R"(<profile format="0.7" manufacturer="Acme" name="Spot 1"><chronicle mod_date="2009-07-20T14:05:09+00:00"/></profile>)", true, "Acme/Spot 1/-"},
    {"unreadable chronicle date clears the root's",
     R"(<profile format="0.7" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"><chronicle mod_date="2009-07-20T14:05:09Z"/></profile>)", false, "Acme/Spot 1/-"},
    {"profile below the root has no effect",
     R"(<profile format="0.7" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"><profile format="0.1" manufacturer="X" name="Y"/></profile>)", true, "Acme/Spot 1/-"},
    {"other root", R"(<fixture format="0.7" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"/>)", false, ""},
    {"not well-formed after the root", R"(<profile format="0.7" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"><patch></profile>)", true, "Acme/Spot 1/-"},
    {"empty document", "", false, ""},
};

class ProfilePeekCases : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfilePeekCases, DecidesWhatIsAProfile) {
    const ProfileCase& c = GetParam();
    // The answers are asked for straight after construction, with no parse() call in between.
    auto peek = ZoProfileXMLPeek::initWithData(c.xml);
    EXPECT_EQ(peek.isProfile(), c.isProfile);
    EXPECT_EQ(peek.fixtureID(), c.fixtureID);
}

// Each row's name becomes the test name through oracle::testName; gtest refuses duplicate
// parameter names, so the names must stay distinct.
INSTANTIATE_TEST_SUITE_P(Peeks, ProfilePeekCases, testing::ValuesIn(kProfileCases),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return oracle::testName(info.param.name); });

// A parse that fails part-way returns false with the parser's message and position, yet keeps what
// it had already read.
TEST(ZoProfileXMLPeek, AFailedParseIsReportedAndNotRetried) {
    auto peek = ZoProfileXMLPeek::initWithData(
        R"(<profile format="0.7" manufacturer="Acme" name="Spot 1" mod_date="2009-07-20T14:05:09+00:00"><patch icon="a.svg"></profile>)");
    EXPECT_FALSE(peek.parse());
    EXPECT_EQ(peek.error(), "mismatched tag (line 1, column 116)");
    // The root's attributes were read before the mismatched tag, so the profile is still accepted.
    EXPECT_TRUE(peek.isProfile());  // what was read before the error stays
    // The one entry is the patch icon, read just before the error.
    EXPECT_EQ(peek.paths().size(), 1u);
    auto missing = ZoProfileXMLPeek::initWithPath("/nonexistent/dir/x.ZoCtrl");
    EXPECT_FALSE(missing.parse());
    // An unopenable path gives "cannot open", the path, then the system's error text.
    EXPECT_EQ(missing.error(), "cannot open /nonexistent/dir/x.ZoCtrl: No such file or directory");
    // The configuration peek reports an unopenable path in the same form.
    auto config = ZoProfileConfigXMLPeek::initWithPath("/nonexistent/dir/c.xml");
    EXPECT_FALSE(config.parse());
    EXPECT_EQ(config.error(), "cannot open /nonexistent/dir/c.xml: No such file or directory");
}

// A path named twice keeps the position of its first mention but takes the kind of its last:
// same.dwg comes first (as icon) yet ends with model_3d_head.
TEST(ZoProfileXMLPeek, APathNamedTwiceIsListedOnceWithTheLastKind) {
    auto peek = ZoProfileXMLPeek::initWithData(
        R"(<profile><patch icon="same.dwg" default_configuration="conf.xml"/>)"
        R"(<info_3d model_3d_head="same.dwg" model_3d_whole="w.dwg"/></profile>)");
    // The parse result is not checked; only the collected paths matter here.
    peek.parse();
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(pathsOf(peek), (std::vector<P>{{"same.dwg", "model_3d_head"},
                                             {"conf.xml", "default_configuration"},
                                             {"w.dwg", "model_3d_whole"}}));
}

// A SYSTEM entity points at a temporary file holding SECRET; the parse fails and the file's text
// never shows up in the ID or any path.
TEST(ZoProfileXMLPeek, NeverReadsExternalEntities) {
    oracle::TempDir dir;
    ASSERT_TRUE(oracle::writeFile(dir.file("secret.txt"), std::string("SECRET")));
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE profile [<!ENTITY x SYSTEM \"file://" +
                            dir.file("secret.txt") +
                            "\">]>\n<profile format=\"0.7\" manufacturer=\"&x;\" name=\"&x;\" "
                            "mod_date=\"2009-07-20T14:05:09+00:00\"><patch icon=\"&x;\"/></profile>";
    auto peek = ZoProfileXMLPeek::initWithData(xml);
    EXPECT_FALSE(peek.parse());
    EXPECT_EQ(peek.fixtureID().find("SECRET"), std::string::npos);
    for (const auto& entry : peek.paths()) EXPECT_EQ(entry.first.find("SECRET"), std::string::npos);
    // Attributes that use the entity never count, so the document is not a profile.
    EXPECT_FALSE(peek.isProfile());
}

struct ConfigCase {
    const char* name;
    const char* xml;
    bool isConfiguration;
};

// Only a configuration root qualifies; "0.70" passes like 0.7, so the format is compared as a
// number. Format 0.6 fails here although profiles accept it. The date may sit on the root or in a
// chronicle nested at any depth, as inside <x>, and without a date the document fails.
const ConfigCase kConfigCases[] = {
    {"format 0.7 with date", R"(<configuration format="0.7" mod_date="2009-07-20T14:05:09+00:00"/>)", true},
    {"format 0.70", R"(<configuration format="0.70" mod_date="2009-07-20T14:05:09+00:00"/>)", true},
    {"date in a chronicle", R"(<configuration format="0.7"><x><chronicle mod_date="2009-07-20T14:05:09+00:00"/></x></configuration>)", true},
    {"format 0.6", R"(<configuration format="0.6" mod_date="2009-07-20T14:05:09+00:00"/>)", false},
    {"no date", R"(<configuration format="0.7"/>)", false},
    {"other root", R"(<profile format="0.7" mod_date="2009-07-20T14:05:09+00:00"/>)", false},
};

class ConfigPeekCases : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigPeekCases, DecidesWhatIsAConfiguration) {
    auto peek = ZoProfileConfigXMLPeek::initWithData(GetParam().xml);
    // Asked without parse(), like the profile cases.
    EXPECT_EQ(peek.isConfiguration(), GetParam().isConfiguration);
}

INSTANTIATE_TEST_SUITE_P(Peeks, ConfigPeekCases, testing::ValuesIn(kConfigCases),
                         [](const testing::TestParamInfo<ConfigCase>& info) { return oracle::testName(info.param.name); });

// gobo_image values are collected anywhere in the document, even before or outside the
// configuration element, and a value element without the attribute adds nothing.
TEST(ZoProfileConfigXMLPeek, CollectsGoboImagesAtAnyDepth) {
    auto peek = ZoProfileConfigXMLPeek::initWithData(
        R"(<root><value gobo_image="outside.png"/><configuration format="0.7" mod_date="2009-07-20T14:05:09+00:00">)"
        R"(<wheel><slot><value gobo_image="g1.png"/><value name="no image"/></slot></wheel></configuration></root>)");
    // Parsing succeeds although the root is not a configuration; qualifying and parsing are
    // separate answers.
    EXPECT_TRUE(peek.parse());
    EXPECT_FALSE(peek.isConfiguration());  // the configuration is not the root here
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(pathsOf(peek), (std::vector<P>{{"outside.png", "gobo_image"}, {"g1.png", "gobo_image"}}));
}

// A truncated document fails on every call, because the configuration peek parses again after each
// failure.
TEST(ZoProfileConfigXMLPeek, AFailedParseIsRetriedUntilItSucceeds) {
    auto peek = ZoProfileConfigXMLPeek::initWithData("<configuration format=\"0.7\"");
    EXPECT_FALSE(peek.parse());
    EXPECT_FALSE(peek.parse());
    auto good = ZoProfileConfigXMLPeek::initWithData(R"(<configuration format="0.7" mod_date="2009-07-20T14:05:09+00:00"/>)");
    EXPECT_TRUE(good.parse());
    // A second parse of a good document still succeeds and leaves the date read the first time in
    // place.
    EXPECT_TRUE(good.parse());
    ASSERT_TRUE(good.modDate());
    EXPECT_EQ(*good.modDate(), kJuly20);
}

} // namespace
