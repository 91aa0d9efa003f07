#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PythonOracle.h"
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

TEST(XmlEventParser, ExpandsTheDocumentsOwnEntities) {
    Recorder r;
    auto res = platform::parseXml("<?xml version=\"1.0\"?>\n"
                                  "<!DOCTYPE a [<!ENTITY deg \"&#176;\"><!ENTITY two \"x&deg;y\">]>\n"
                                  "<a t=\"90&deg;\">1&deg;&two;</a>",
                                  r);
    ASSERT_TRUE(res.ok) << res.describe();
    const std::vector<std::string> expected = {"<a t=90\xC2\xB0>", "'1\xC2\xB0x\xC2\xB0y'", "</a>"};
    EXPECT_EQ(r.events, expected);
}

// External entities and DTDs are never read: what only they could define expands to nothing.
TEST(XmlEventParser, NeverLoadsExternalEntitiesOrDtds) {
    oracle::TempDir dir;
    const std::string secret = dir.file("secret.txt");
    const std::string dtd = dir.file("outside.dtd");
    ASSERT_TRUE(oracle::writeFile(secret, std::string("SECRET")));
    ASSERT_TRUE(oracle::writeFile(dtd, std::string("<!ENTITY fromdtd \"SECRET\">")));
    const struct {
        std::string doc;
        std::vector<std::string> events;
    } cases[] = {
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>[&e;]</a>", {"<a>", "'[]'", "</a>"}},
        {"<!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a>[&fromdtd;]</a>", {"<a>", "'[]'", "</a>"}},
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><a>[&fromdtd;]</a>", {"<a>", "'[]'", "</a>"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        const auto res = platform::parseXml(c.doc, r);
        EXPECT_TRUE(res.ok) << c.doc << ": " << res.describe();
        EXPECT_EQ(r.events, c.events) << c.doc;
    }
    // An external entity in an attribute value is an error of the document, and reads nothing.
    Recorder r;
    const auto res =
        platform::parseXml("<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a t=\"&e;\"/>", r);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(r.events.empty());
}

TEST(XmlEventParser, EntityExpansionBombsFailWithAClearError) {
    std::string doc = "<!DOCTYPE a [<!ENTITY l0 \"laugh laugh laugh laugh \">";
    for (int i = 1; i <= 10; ++i) {
        const std::string previous = "&l" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k) value += previous;
        doc += "<!ENTITY l" + std::to_string(i) + " \"" + value + "\">";
    }
    doc += "]><a>&l10;</a>";

    struct Counter : platform::XmlEventHandler {
        std::size_t text = 0;
        void startElement(const std::string&, const Attributes&) override {}
        void endElement(const std::string&) override {}
        void characters(const std::string& t) override { text += t.size(); }
    } counter;
    const auto res = platform::parseXml(doc, counter);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(counter.text, 0u) << "no text of the bomb is handed on";
    EXPECT_NE(res.describe().find("entities expand"), std::string::npos) << res.describe();
}

TEST(XmlEventParser, ErrorsCarryAPosition) {
    Recorder r;
    auto res = platform::parseXml("<a>\n<b></a>", r);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.line, 2);
    EXPECT_EQ(res.describe(), "mismatched tag (line 2, column 6)");
    EXPECT_EQ(platform::parseXml("<a/>", r).describe(), "");
    Recorder empty;
    EXPECT_FALSE(platform::parseXml("", empty).ok);
    Recorder truncated;
    EXPECT_FALSE(platform::parseXml("<a><b>", truncated).ok);
}

TEST(XmlEventParser, AHandlersExceptionEndsTheParseAsItsError) {
    struct Throwing : Recorder {
        void startElement(const std::string& name, const Attributes& atts) override {
            Recorder::startElement(name, atts);
            if (name == "b") throw std::runtime_error("no room for <b>");
        }
    } r;
    const auto res = platform::parseXml("<a><b/><c/>text</a>", r);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.error, "the document could not be read: no room for <b>");
    EXPECT_EQ(r.events, (std::vector<std::string>{"<a>", "<b>"})) << "nothing is delivered after the exception";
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
