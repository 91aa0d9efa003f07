/*
 * Tests the HTML preview page that ZoProfileQLGenerator::buildHeaderFromFiles builds from a
 * bundle's files, and its XML date formatter. Each test fills an ArchiveDictionary with profile
 * documents and renders it through page(). It then checks that the result is well-formed with
 * xmlIsWellFormed and searches it for fragments or counts them. Profiles show up as class="meta"
 * blocks, one for each .ZoCtrl file, including files that do not parse. The PreviewPage fixture
 * pins TZ to UTC and the platform clock to a fixed instant, and restores both afterwards, so dates
 * format the same on every machine.
 */
#include "bundle/ZoProfileQLGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "XmlCheck.h"
#include "platform/Clock.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

// Wraps a string's bytes as a file value of the dictionary.
ArchiveValue bytesValue(const std::string& s) { return ArchiveValue(ArchiveBytes(s.begin(), s.end())); }

// The name, comment and user arguments fill the page's title, comment and creator fields.
std::string page(const ArchiveDictionary& files, const char* name = "Bundle", const char* comment = "A comment",
                 const char* user = "Me") {
    const ArchiveBytes b = ZoProfileQLGenerator::buildHeaderFromFiles(files, name, comment, user);
    return std::string(b.begin(), b.end());
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Moving on by one character after each match also counts overlapping matches.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// extra goes inside the opening tag as attributes and body as child elements. No chronicle is
// added, so one only appears when body brings it.
std::string profileXml(const std::string& manufacturer, const std::string& name, const std::string& extra = "",
                       const std::string& body = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"0.7\" manufacturer=\"" + manufacturer +
           "\" name=\"" + name + "\" " + extra + ">" + body + "</profile>\n";
}

class PreviewPage : public testing::Test {
protected:
    void SetUp() override {
        // hadTZ_ tells an unset TZ apart from an empty one, so TearDown restores exactly the
        // earlier state.
        previousTZ_ = std::getenv("TZ") ? std::getenv("TZ") : "";
        hadTZ_ = std::getenv("TZ") != nullptr;
        setenv("TZ", "UTC0", 1);
        // tzset makes the C time functions pick up the changed TZ.
        tzset();
        // setClockSource returns the previous source, which TearDown puts back.
        previousClock_ = platform::setClockSource(
            [] { return platform::timeFromSecondsSince1970(1248098709.0); });  // 2009-07-20 14:05:09 UTC
    }
    void TearDown() override {
        platform::setClockSource(previousClock_);
        if (hadTZ_) setenv("TZ", previousTZ_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::function<platform::TimePoint()> previousClock_;
    std::string previousTZ_;
    bool hadTZ_ = false;
};

TEST_F(PreviewPage, IsWellFormedForNoneOneAndSeveralProfiles) {
    ArchiveDictionary files;
    files.set("readme.txt", bytesValue("not a profile"));
    // readme.txt is not a profile, so the page has no profile block and an empty manufacturer
    // heading. The fields that come from the arguments and the clock are filled, and
    // {FINDER_FILE_NAME} is left as written.
    const std::string none = page(files);
    EXPECT_TRUE(xmlIsWellFormed(none)) << none;
    EXPECT_EQ(count(none, "class=\"meta\""), 0u);
    EXPECT_NE(none.find("<h2 id=\"manufacturer\"></h2>"), std::string::npos);
    EXPECT_NE(none.find("<li>version:  1.000000</li>"), std::string::npos);
    EXPECT_NE(none.find("<li>creator:  Me</li>"), std::string::npos);
    EXPECT_NE(none.find("<li>created:  Jul 20, 2009 14:05:09</li>"), std::string::npos);
    EXPECT_NE(none.find("{FINDER_FILE_NAME}"), std::string::npos);
    EXPECT_NE(none.find("<h1 id=\"profilename\">Bundle</h1>"), std::string::npos);
    EXPECT_NE(none.find("<p class=\"comment\">A comment</p>"), std::string::npos);

    files.set("a/One.ZoCtrl", bytesValue(profileXml("Acme", "One")));
    const std::string one = page(files);
    EXPECT_TRUE(xmlIsWellFormed(one)) << one;
    EXPECT_EQ(count(one, "class=\"meta\""), 1u);

    files.set("Two.ZoCtrl", bytesValue(profileXml("Acme", "Two")));
    files.set("Three.ZoCtrl", bytesValue("<profile name=\"broken\"><mappings></profile>"));
    // Seven bytes that are not valid UTF-8. Like the unclosed XML in Three.ZoCtrl, it still counts
    // as a profile block.
    files.set("Four.ZoCtrl", bytesValue(std::string("\xFF\xFE<bad>", 7)));
    const std::string several = page(files);
    EXPECT_TRUE(xmlIsWellFormed(several)) << several;
    EXPECT_EQ(count(several, "class=\"meta\""), 4u);
}

TEST_F(PreviewPage, EscapesEveryInsertedValueAndNeverFillsPlaceholdersTwice) {
    ArchiveDictionary files;
    files.set("x.ZoCtrl",
              bytesValue(profileXml("{COMMENT}", "&lt;b&gt;{OPTION}&amp;", "option=\"Wide\" tags=\"a&quot;b {NAME}\"",
                                    "<patch><notation><comment>  ]]&gt; &lt;/p&gt;{WARNING}  </comment>"
                                    "</notation></patch>")));
    // '{' is written as &#123;, so placeholder text inside a value is never replaced again. The
    // invalid byte and the control byte both become U+FFFD.
    const std::string p = page(files, "<Bundle & \"{MANUFACTURER}\">", std::string("bad \xC3 byte \x01 {CREATOR}").c_str(),
                               "{CREATED_DATE}");
    EXPECT_TRUE(xmlIsWellFormed(p)) << p;
    EXPECT_NE(p.find("<h1 id=\"profilename\">&lt;Bundle &amp; &quot;&#123;MANUFACTURER}&quot;&gt;</h1>"),
              std::string::npos) << p;
    EXPECT_NE(p.find("<p class=\"comment\">bad \xEF\xBF\xBD byte \xEF\xBF\xBD &#123;CREATOR}</p>"), std::string::npos) << p;
    EXPECT_NE(p.find("<span class=\"name\">&lt;b&gt;&#123;OPTION}&amp;</span> - <span class=\"option\">Wide</span>"),
              std::string::npos) << p;
    EXPECT_NE(p.find("<span class=\"tags\">tags: a&quot;b, &#123;NAME}</span>"), std::string::npos) << p;
    // Comment text is trimmed of surrounding spaces before it is escaped.
    EXPECT_NE(p.find("<p class=\"notes\">]]&gt; &lt;/p&gt;&#123;WARNING}</p>"), std::string::npos) << p;
    // This profile has no warning element, so the template's own {WARNING} stays as it is.
    EXPECT_NE(p.find("<p class=\"warning\">{WARNING}</p>"), std::string::npos) << p;
    EXPECT_NE(p.find("<h2 id=\"manufacturer\">&#123;COMMENT}</h2>"), std::string::npos) << p;
    EXPECT_NE(p.find("<li>creator:  &#123;CREATED_DATE}</li>"), std::string::npos) << p;
}

TEST_F(PreviewPage, ShowsTheManufacturerWithMostProfilesFirstMetOnATie) {
    ArchiveDictionary files;
    files.set("1.ZoCtrl", bytesValue(profileXml("Other", "A")));
    files.set("2.ZoCtrl", bytesValue(profileXml("Acme", "B")));
    files.set("3.ZoCtrl", bytesValue(profileXml("Acme", "C")));
    // Acme has two profiles and Other one.
    EXPECT_NE(page(files).find("<h2 id=\"manufacturer\">Acme</h2>"), std::string::npos);

    ArchiveDictionary tie;
    tie.set("1.ZoCtrl", bytesValue(profileXml("First", "A")));
    tie.set("2.ZoCtrl", bytesValue(profileXml("Second", "B")));
    tie.set("3.ZoCtrl", bytesValue("<profile name=\"no manufacturer\"/>"));
    // One profile each: the earlier entry, First, wins. The file without a manufacturer does not
    // take part.
    EXPECT_NE(page(tie).find("<h2 id=\"manufacturer\">First</h2>"), std::string::npos);
}

TEST_F(PreviewPage, FillsTheProfilePartFromItsXml) {
    ArchiveDictionary files;
    files.set("with count.ZoCtrl",
              bytesValue(profileXml("Acme", "Counted", "tags=\"spot led\" coherence=\"ok\"",
                                    "<chronicle mod_date=\"2009-07-20T14:05:09+00:00\" status=\"b\"/>"
                                    "<patch><notation><warning>\n  Hot  \n</warning></notation></patch>"
                                    "<mappings number_of_dmx_channels=\"24\"><param dmx_channel=\"40\" bits=\"16\"/>"
                                    "</mappings>")));
    files.set("from params.ZoCtrl",
              bytesValue(profileXml("Acme", "Params", "",
                                    "<mappings number_of_dmx_channels=\"0\"><param dmx_channel=\"1\" bits=\"8\"/>"
                                    "<param dmx_channel=\"5\" bits=\"16\"/><param dmx_channel=\"3\" bits=\"16\"/>"
                                    "</mappings>")));
    files.set("no mappings.ZoCtrl", bytesValue(profileXml("Acme", "Bare")));
    files.set("huge.ZoCtrl", bytesValue(profileXml("Acme", "Huge", "",
                                                   "<mappings><param dmx_channel=\"99999999999\" bits=\"16\"/></mappings>")));
    const std::string p = page(files);
    EXPECT_TRUE(xmlIsWellFormed(p)) << p;
    EXPECT_NE(p.find("<span class=\"tags\">tags: spot, led</span>"), std::string::npos);
    EXPECT_NE(p.find("<span class=\"mod\">Jul 20, 2009 14:05:09</span><span class=\"status\">b [0.7]</span>"),
              std::string::npos) << p;
    EXPECT_NE(p.find("<p class=\"warning\">Hot</p>"), std::string::npos);
    EXPECT_NE(p.find("style=\"color:#f99218\">ok</span>"), std::string::npos);
    EXPECT_NE(p.find("channels: 24<"), std::string::npos);
    // With number_of_dmx_channels at 0 the count comes from the params as the largest dmx_channel
    // + bits/8 - 1. The params give 1+1-1=1, 5+2-1=6 and 3+2-1=4, so the count is 6. The nonzero
    // attribute of 24 wins over a param ending at 41.
    EXPECT_NE(p.find("channels: 6<"), std::string::npos);
    EXPECT_NE(p.find("channels: 0<"), std::string::npos);
    // The oversized channel number is clamped to 2147483647.
    EXPECT_NE(p.find("channels: 2147483647<"), std::string::npos);
    // Without a chronicle, date and status stay as placeholders.
    EXPECT_EQ(count(p, "<span class=\"mod\">{MOD_DATE}</span><span class=\"status\">{STATUS} [0.7]</span>"), 3u);
}

TEST_F(PreviewPage, FormatsXmlDatesInTheLocalZone) {
    EXPECT_EQ(ZoProfileQLGenerator::formatXMLDate("2009-07-20T14:05:09+00:00"), "Jul 20, 2009 14:05:09");
    // The +02:00 offset is converted to the UTC zone that the fixture sets, giving 14:05:09.
    EXPECT_EQ(ZoProfileQLGenerator::formatXMLDate("2009-07-20T16:05:09+02:00"), "Jul 20, 2009 14:05:09");
    // Text that does not parse as a date gives an empty string.
    EXPECT_EQ(ZoProfileQLGenerator::formatXMLDate("yesterday"), "");
    EXPECT_EQ(ZoProfileQLGenerator::formatXMLDate(""), "");
}

} // namespace
