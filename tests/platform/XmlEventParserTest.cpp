#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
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
        std::vector<std::string> skipped;
    } cases[] = {
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>[&e;]</a>", {"<a>", "'[]'", "</a>"}, {"e"}},
        {"<!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a>[&fromdtd;]</a>", {"<a>", "'[]'", "</a>"}, {"fromdtd"}},
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><a>[&fromdtd;]</a>", {"<a>", "'[]'", "</a>"},
         {"fromdtd"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        const auto res = platform::parseXml(c.doc, r);
        EXPECT_TRUE(res.ok) << c.doc << ": " << res.describe();
        EXPECT_EQ(r.events, c.events) << c.doc;
        EXPECT_EQ(res.skippedEntities, c.skipped) << c.doc;
    }
    // An external entity in an attribute value is an error of the document, and reads nothing.
    Recorder r;
    const auto res =
        platform::parseXml("<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a t=\"&e;\"/>", r);
    EXPECT_FALSE(res.ok);
    EXPECT_TRUE(r.events.empty());
}

// A reference that cannot be resolved expands to nothing, in text and in attribute values alike,
// and the result names it: the events lack what it stands for.
TEST(XmlEventParser, NamesTheEntitiesItCannotResolve) {
    const std::string dtd = "<!DOCTYPE profile SYSTEM \"console.dtd\">";
    std::string many = dtd + "<a";
    for (int i = 0; i < 10; ++i) many += " n" + std::to_string(i) + "=\"&e" + std::to_string(i) + ";\"";
    many += "/>";
    const struct {
        std::string doc;
        std::vector<std::string> skipped;
    } cases[] = {
        {dtd + "<profile><comment>Made by &maker; in 2010</comment></profile>", {"maker"}},
        {dtd + "<profile name=\"&maker; Spot\" option=\"&maker;\"><x a=\"&lt;&#38;&#x26;\"/>&other;</profile>",
         {"maker", "other"}},
        // Through the document's own entities: one whose text refers to an unknown one, in an
        // attribute and in an element that an entity holds.
        {"<!DOCTYPE a SYSTEM \"x.dtd\" [<!ENTITY made \"by &maker;\"><!ENTITY tag \"<b c='&inner;'/>\">]>"
         "<a t=\"&made;\">&tag;</a>",
         {"maker", "inner"}},
        // After a reference to a parameter entity that is not read, later declarations do not count.
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"p.dtd\"> %p; <!ENTITY late \"L\">]><a t=\"&late;\"/>", {"late"}},
        {many, {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"}},
        // Everything resolves: the predefined entities, character references, declared entities.
        {"<!DOCTYPE a [<!ENTITY deg \"&#176;\"><!ENTITY two \"x&deg;y &amp; &#62;\">]>"
         "<a t=\"&two;&apos;\">&two;<b u=\"&deg;\"/></a>",
         {}},
        {"<a t=\"&amp;\">&lt;</a>", {}},
    };
    for (const auto& c : cases) {
        Recorder r;
        const auto res = platform::parseXml(c.doc, r);
        EXPECT_TRUE(res.ok) << c.doc << ": " << res.describe();
        EXPECT_EQ(res.skippedEntities, c.skipped) << c.doc;
    }

    // The same in a document of UTF-16 code units.
    const std::string utf8 = dtd + "<profile name=\"&maker;\"/>";
    std::string utf16 = "\xff\xfe";
    for (char ch : utf8) utf16 += std::string{ch, '\0'};
    Recorder r;
    const auto res = platform::parseXml(utf16, r);
    ASSERT_TRUE(res.ok) << res.describe();
    EXPECT_EQ(r.events, std::vector<std::string>({"<profile name=>", "</profile>"}));
    EXPECT_EQ(res.skippedEntities, std::vector<std::string>{"maker"});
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

namespace {

// Records the view events the way Recorder records the owned ones.
struct ViewRecorder : platform::XmlEventViewHandler {
    std::vector<std::string> events;
    void startElement(std::string_view name, const platform::XmlAttributeViews& atts) override {
        std::string e = "<" + std::string(name);
        for (std::size_t i = 0; i < atts.size(); ++i) e += " " + std::string(atts.name(i)) + "=" + std::string(atts.value(i));
        events.push_back(e + ">");
    }
    void endElement(std::string_view name) override { events.push_back("</" + std::string(name) + ">"); }
    void characters(std::string_view text) override {
        if (text.find_first_not_of(" \n") != std::string_view::npos) events.push_back("'" + std::string(text) + "'");
    }
    void comment(std::string_view text) override { events.push_back("#" + std::string(text)); }
};

// A document of over 1 MiB, so that the parser takes it in several pieces: `count` elements on
// lines of their own, each with an attribute and a text over two lines, and the events it gives.
struct LargeDocument {
    std::string text = "<a>\n";
    std::vector<std::string> events = {"<a>"};
    explicit LargeDocument(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i), filler(120, 'x');
            text += "<b n=\"" + n + "\">" + filler + "\n" + n + "</b>\n";
            events.insert(events.end(), {"<b n=" + n + ">", "'" + filler + "\n" + n + "'", "</b>"});
        }
        text += "</a>\n";
        events.push_back("</a>");
    }
};

} // namespace

TEST(XmlEventParser, TheViewEventsMatchTheOwnedOnes) {
    const std::string doc = "<a z=\"1\" b=\"&amp;&lt;\" m=\"x\">one&amp;<!--c-->two<c/></a>";
    Recorder owned;
    ViewRecorder views;
    ASSERT_TRUE(platform::parseXml(doc, owned).ok);
    ASSERT_TRUE(platform::parseXml(doc, views).ok);
    EXPECT_EQ(views.events, owned.events);
    EXPECT_EQ(views.events, std::vector<std::string>({"<a z=1 b=&< m=x>", "'one&'", "#c", "'two'", "<c>", "</c>", "</a>"}));

    struct Lookup : platform::XmlEventViewHandler {
        std::vector<std::size_t> found;
        void startElement(std::string_view, const platform::XmlAttributeViews& atts) override {
            for (const char* name : {"z", "b", "m", "", "zz", "bb"}) found.push_back(atts.indexOf(name));
            found.push_back(atts.has("m") ? 1 : 0);
        }
        void endElement(std::string_view) override {}
    } lookup;
    ASSERT_TRUE(platform::parseXml("<a z=\"1\" b=\"2\" m=\"3\"/>", lookup).ok);
    EXPECT_EQ(lookup.found, std::vector<std::size_t>({0, 1, 2, 3, 3, 3, 1}));
}

// A large document goes to expat in pieces: nothing is lost or split at a piece's edge, and an
// error far into the document carries its own line and column.
TEST(XmlEventParser, ALargeDocumentReadsWholeAndErrorsKeepTheirPosition) {
    const int count = 8000;
    const LargeDocument doc(count);
    ASSERT_GT(doc.text.size(), 1u << 20);
    ViewRecorder r;
    ASSERT_TRUE(platform::parseXml(doc.text, r).ok);
    EXPECT_EQ(r.events, doc.events);

    // Element i sits on lines 2 + 2i and 3 + 2i; the bad end tag goes on a line after the last.
    std::string bad = doc.text;
    bad.insert(bad.size() - 5, "  </wrong>\n");
    ViewRecorder r2;
    const auto res = platform::parseXml(bad, r2);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.describe(), "mismatched tag (line " + std::to_string(2 + 2 * count) + ", column 5)");
    EXPECT_EQ(r2.events.size(), doc.events.size() - 1) << "every event before the error is delivered";
}
