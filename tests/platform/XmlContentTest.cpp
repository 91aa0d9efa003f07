/*
 * Tests platform::xmlContentNotKept, which compares an original XML document with a rewritten one.
 * It returns nullopt when the rewrite holds everything the original holds, or a phrase naming the
 * first thing it lacks. A table of Case rows fixes what counts as the same, what the rewrite may
 * add, and how each kind of missing item is worded. Further tests check the nesting limit
 * kXmlContentMaxDepth and inputs large enough to expose costly matching.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/XmlContent.h"

namespace {

// One row of the table: `what` labels the failure trace, and `missing` is the exact answer
// expected.
struct Case {
    const char* what;
    std::string original;
    std::string rewritten;
    std::optional<std::string> missing;  // none: everything is held
};

} // namespace

// The expected answers show that only the first missing item is named, with the parent element
// given as context; a top-level item has no parent, and an unreadable original is reported with
// the parser's position.
TEST(XmlContent, TellsWhatARewrittenDocumentLeavesOut) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Equal content ignores some differences: collapsed white space, attribute order, escapes
    // versus CDATA, and numbers spelled differently ("+05" against "5", "1.50 -0" against "1.5
    // 0"). Elements of one name are matched in order, each original element to its own rewritten
    // one, so swapping two <p> elements or dropping a duplicate is reported. Elements of different
    // names may move freely. A later sibling of the same name may hold an element; when none does,
    // the answer describes the first candidate, for example n="1" of <c>.
    const Case cases[] = {
        {"the same document", "<a x=\"1\"><b>t</b></a>", "<a x=\"1\"><b>t</b></a>", std::nullopt},
        {"white space, attribute order, escapes, sections, declarations and number spellings do not count",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE a>\n<a y=\"+05\" x=\"a  b\">\n  <b v=\"1.50 -0\">"
         "  one\n two<![CDATA[ & three]]> </b><c/></a>",
         head + "<a x=\"a b\" y=\"5\">\n\t<c></c>\n\t<b v=\"1.5 0\">one two &amp; three</b>\n</a>\n", std::nullopt},
        {"the rewritten document may hold more", "<a><b/></a>", "<a z=\"1\"><p/><b q=\"2\"><c/>text</b><b/></a>",
         std::nullopt},
        {"an unknown element", "<profile><extras><note>keep me</note></extras></profile>", "<profile/>",
         "the element <extras> in <profile>"},
        {"an element's attribute", "<profile><palette name=\"Red\"/></profile>", "<profile><palette/></profile>",
         "the attribute name=\"Red\" of <palette>"},
        {"an attribute's value", "<a v=\"5\"/>", "<a v=\"6\"/>", "the attribute v=\"5\" of <a>"},
        {"a text", "<a><b>keep me</b></a>", "<a><b/></a>", "the text \"keep me\" in <b>"},
        {"text around a comment is two texts", "<a>one<!-- c -->two</a>", "<a>onetwo</a>", "the text \"one\" in <a>"},
        {"a comment", "<a><!-- made by hand --></a>", "<a/>", "the comment \"made by hand\" in <a>"},
        {"a comment outside the root", "<!-- head --><a/>", "<a/>", "the comment \"head\""},
        {"a processing instruction", "<?style sheet=\"x\"?><a/>", "<a/>", "the processing instruction <?style sheet=\"x\"?>"},
        {"another root", "<export><profile/></export>", "<profile/>", "the element <export>"},
        {"elements of one name keep their order", "<a><p n=\"1\"/><p n=\"2\"/></a>", "<a><p n=\"2\"/><p n=\"1\"/></a>",
         "the element <p> in <a>"},
        {"each element is held by one of its own", "<a><p n=\"1\"/><p n=\"1\"/></a>", "<a><p n=\"1\"/></a>",
         "the element <p> in <a>"},
        {"elements of different names may change places", "<a><q/><p/></a>", "<a><p/><q/></a>", std::nullopt},
        {"text split by sections is one text", "<a>x<![CDATA[y]]> <![CDATA[z]]></a>", "<a>xy  z</a>", std::nullopt},
        {"a text held only in part", "<a>x<![CDATA[y]]> <![CDATA[z]]></a>", "<a>xy</a>", "the text \"xy z\" in <a>"},
        {"a later element of the name may hold it", "<a><b><c/></b></a>", "<a><b/><b><c/></b></a>", std::nullopt},
        {"what is missing is told of the first candidate", "<a><b><c n=\"1\"/></b></a>",
         "<a><b><c n=\"2\"/></b><b/></a>", "the attribute n=\"1\" of <c>"},
        {"an instruction without data", "<?keep?><a/>", "<a/>", "the processing instruction <?keep?>"},
        {"a damaged original", "<a><b></a>", "<a/>", "the file could not be read whole (mismatched tag (line 1, column 9))"},
    };
    // SCOPED_TRACE tags any failure with the row's label, since every row shares this one
    // assertion.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::xmlContentNotKept(c.original, c.rewritten), c.missing);
    }
}

TEST(XmlContent, ADeepDocumentCountsAsNotHeld) {
    std::string deep;
    // The loop bounds include both ends, so this nests kXmlContentMaxDepth + 2 levels, just past
    // the limit. The same document is on both sides, so the depth is the only reason the answer is
    // not empty.
    for (std::size_t i = 0; i <= platform::kXmlContentMaxDepth + 1; ++i) deep += "<a>";
    for (std::size_t i = 0; i <= platform::kXmlContentMaxDepth + 1; ++i) deep += "</a>";
    EXPECT_EQ(platform::xmlContentNotKept(deep, deep),
              "the file nests elements more than " + std::to_string(platform::kXmlContentMaxDepth) + " deep");
    std::string shallow;
    // Exactly kXmlContentMaxDepth levels is still accepted, so the limit itself is allowed.
    for (std::size_t i = 0; i < platform::kXmlContentMaxDepth; ++i) shallow += "<a>";
    for (std::size_t i = 0; i < platform::kXmlContentMaxDepth; ++i) shallow += "</a>";
    EXPECT_EQ(platform::xmlContentNotKept(shallow, shallow), std::nullopt);
}

// Large documents of the shapes that cost most: an element with many attributes (in another order
// in the rewritten one), a text in many sections, and many siblings of one name of which only the
// last holds what the original's one holds.
TEST(XmlContent, LargeDocumentsOfManyAttributesSectionsAndSiblings) {
    constexpr int count = 20000;
    std::string attributes, reversed, sections, joined, siblings;
    for (int i = 0; i < count; ++i) {
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        // Inserting at the front builds the same attributes in exactly the reverse order.
        reversed.insert(0, " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"");
        sections += "<![CDATA[w" + std::to_string(i) + " ]]>";
        // Each section holds "w<i> ", so joining them gives the same text as the sections,
        // trailing space included.
        joined += "w" + std::to_string(i) + " ";
        siblings += "<p><q/></p>";
    }
    EXPECT_EQ(platform::xmlContentNotKept("<a" + attributes + "/>", "<a" + reversed + "/>"), std::nullopt);
    std::string changed = reversed;
    // Changes a0's value from 0 to 7; the six characters replaced are a0="0".
    changed.replace(changed.find("a0=\"0\""), 6, "a0=\"7\"");
    EXPECT_EQ(platform::xmlContentNotKept("<a" + attributes + "/>", "<a" + changed + "/>"),
              "the attribute a0=\"0\" of <a>");
    EXPECT_EQ(platform::xmlContentNotKept("<a>" + sections + "</a>", "<a>" + joined + "</a>"), std::nullopt);
    EXPECT_EQ(platform::xmlContentNotKept("<a>" + sections + "</a>", "<a>" + joined + "w</a>"),
              "the text \"" + joined.substr(0, joined.size() - 1) + "\" in <a>");
    const std::string original = "<a><p><q><r/></q></p></a>";
    // None of the 20000 leading <p> elements holds <r>, so a match needs the final sibling; that
    // is the costly search over many same-named candidates.
    EXPECT_EQ(platform::xmlContentNotKept(original, "<a>" + siblings + "<p><q><r/></q></p></a>"), std::nullopt);
    // Without the final sibling nothing holds <r>, and the answer names the deepest missing item,
    // found through the first candidate.
    EXPECT_EQ(platform::xmlContentNotKept(original, "<a>" + siblings + "</a>"), "the element <r> in <q>");
}
