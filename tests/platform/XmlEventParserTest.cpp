#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/XmlEventParser.h"

namespace {

struct Recorder : platform::XmlEventHandler {
    std::vector<std::string> events;
    platform::XmlEventParser* parser = nullptr;
    std::string stopAt;
    void startElement(const std::string& name, const Attributes& atts) override {
        std::string e = "<" + name;
        for (const auto& [k, v] : atts) e += " " + k + "=" + v;
        events.push_back(e + ">");
        if (parser && name == stopAt) parser->stop();
    }
    void endElement(const std::string& name) override { events.push_back("</" + name + ">"); }
    void characters(const std::string& text) override { events.push_back("'" + text + "'"); }
    void comment(const std::string& text) override { events.push_back("#" + text); }
    void startCdata() override { events.push_back("[cdata"); }
    void endCdata() override { events.push_back("cdata]"); }
};

} // namespace

TEST(XmlEventParser, OrderedAttributesJoinedTextDecodedEntities) {
    Recorder r;
    auto res = platform::parseXml("<?xml version=\"1.0\"?><a z=\"1\" b=\"&amp;&lt;\" m=\"x\">one&amp;<!--c-->two\nthree</a>", r);
    ASSERT_TRUE(res.ok) << res.error;
    std::vector<std::string> expected = {"<a z=1 b=&< m=x>", "'one&'", "#c", "'two\nthree'", "</a>"};
    EXPECT_EQ(r.events, expected);
}

TEST(XmlEventParser, CdataIsReportedAroundItsText) {
    Recorder r;
    auto res = platform::parseXml("<a><![CDATA[x<y]]></a>", r);
    ASSERT_TRUE(res.ok);
    std::vector<std::string> expected = {"<a>", "[cdata", "'x<y'", "cdata]", "</a>"};
    EXPECT_EQ(r.events, expected);
}

TEST(XmlEventParser, RefusesEntityDeclarationsAndExternalEntities) {
    const char* docs[] = {
        "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"http://example.invalid/x.dtd\"> %p;]><a/>",
        "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>&undefined;</a>",
    };
    for (const char* doc : docs) {
        Recorder r;
        auto res = platform::parseXml(doc, r);
        EXPECT_FALSE(res.ok) << doc << " events: " << r.events.size();
        EXPECT_FALSE(res.error.empty());
        for (const auto& e : r.events) EXPECT_EQ(e.find("root:"), std::string::npos);
    }
}

TEST(XmlEventParser, ErrorsCarryAPosition) {
    Recorder r;
    auto res = platform::parseXml("<a>\n<b></a>", r);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.line, 2);
    Recorder empty;
    EXPECT_FALSE(platform::parseXml("", empty).ok);
    Recorder truncated;
    EXPECT_FALSE(platform::parseXml("<a><b>", truncated).ok);
}

TEST(XmlEventParser, StopEndsTheParseEarly) {
    Recorder r;
    platform::XmlEventParser parser(r);
    r.parser = &parser;
    r.stopAt = "b";
    auto res = parser.parse("<a><b/><c/><d/></a>");
    EXPECT_TRUE(res.ok);
    EXPECT_TRUE(res.stopped);
    // The element that asked to stop may still close; nothing after it arrives.
    for (const auto& e : r.events) EXPECT_NE(e, "<c>");
}
