/*
 * Tests platform::XmlDocument::parse and XmlNode navigation: element names, attributes in document
 * order with references decoded, text values, top-level comments and processing instructions, and
 * null nodes. It also covers malformed input and recovery mode, and checks that entity references
 * are never loaded from files and that nested entities cannot blow up the tree. A final test
 * checks that Latin-1 input converts to UTF-8. XmlParseOptions is brace-initialised with two
 * flags: in these tests the first being false drops white-space-only text, and the second turns on
 * recovery.
 */
#include "platform/XmlTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "PythonOracle.h"

using platform::XmlDocument;
using platform::XmlNode;
using platform::XmlParseOptions;

namespace {

// Labels elements by name and every other node by "#" and its numeric kind, so lists that mix
// elements and text nodes can still be compared.
std::vector<std::string> names(const std::vector<XmlNode>& nodes) {
    std::vector<std::string> out;
    for (const XmlNode& n : nodes) out.push_back(n.isElement() ? n.name() : "#" + std::to_string(static_cast<int>(n.kind())));
    return out;
}

} // namespace

TEST(XmlTree, ElementsAttributesAndText) {
    const XmlDocument doc = XmlDocument::parse(
        "<?xml version=\"1.0\"?>\n"
        "<!-- before -->\n"
        "<patch z=\"1\" a=\"x &amp; &#65;&lt;\" m=''>\n"
        "  <device name=\"one\">12</device>\n"
        "  <x:device xmlns:x=\"urn:x\" x:k=\"v\"/>\n"
        "  <device name=\"two\">a<b>c</b><![CDATA[<d>]]><!-- no -->e</device>\n"
        "</patch>\n"
        "<?tail data?>\n");
    ASSERT_TRUE(doc.ok());
    EXPECT_TRUE(doc.wellFormed());
    EXPECT_EQ(doc.error(), "");
    const XmlNode root = doc.root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "patch");
    // Attributes keep document order, not sorted order; &amp;, &#65; and &lt; decode to "& A<". A
    // present but empty attribute gives "" below, not nullopt.
    EXPECT_EQ(root.attributes(), (std::vector<std::pair<std::string, std::string>>{{"z", "1"}, {"a", "x & A<"}, {"m", ""}}));
    EXPECT_EQ(root.attribute("m"), std::optional<std::string>(""));
    EXPECT_EQ(root.attribute("missing"), std::nullopt);
    EXPECT_TRUE(root.hasAttribute("z"));
    EXPECT_EQ(names(root.childElements()), (std::vector<std::string>{"device", "x:device", "device"}));
    EXPECT_EQ(root.childElements("device").size(), 2u);
    EXPECT_EQ(root.firstChildElement("device").attribute("name"), "one");
    // Prefixed names are looked up by the qualified name as written, prefix included.
    EXPECT_EQ(root.firstChildElement("x:device").attribute("x:k"), "v");
    EXPECT_FALSE(root.firstChildElement("nothing"));
    EXPECT_EQ(root.firstChildElement("device").stringValue(), "12");
    // stringValue joins the descendant text and CDATA but skips the comment: "a" + "c" + "<d>" +
    // "e".
    EXPECT_EQ(root.childElements("device")[1].stringValue(), "ac<d>e");
    // White space between elements is kept as text nodes by default.
    EXPECT_EQ(root.children().size(), 7u);
    EXPECT_EQ(root.children()[0].kind(), XmlNode::Kind::Text);

    // The XML declaration and the line breaks between top-level items do not appear; only the
    // comment, the root and the trailing instruction do.
    const auto top = doc.topLevelNodes();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].kind(), XmlNode::Kind::Comment);
    EXPECT_EQ(top[0].content(), " before ");
    EXPECT_EQ(top[1].name(), "patch");
    EXPECT_EQ(top[2].kind(), XmlNode::Kind::ProcessingInstruction);
    EXPECT_EQ(top[2].name(), "tail");

    const XmlDocument compact = XmlDocument::parse("<a>\n  <b/>\n  <c> </c>\n</a>", XmlParseOptions{false, false});
    // The white-space-only text inside <c> goes as well, but <c> itself stays.
    EXPECT_EQ(names(compact.root().children()), (std::vector<std::string>{"b", "c"}));

    // A default-constructed node is null, and its accessors return empty values.
    XmlNode none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.name(), "");
    EXPECT_TRUE(none.children().empty());
    EXPECT_EQ(none.attribute("a"), std::nullopt);
}

TEST(XmlTree, MalformedAndRecovered) {
    // These are: empty input, an unclosed element, a mismatched end tag, no element at all, a
    // duplicate attribute and an undefined entity. Each must give no root and a non-empty error.
    const char* bad[] = {"", "<a>", "<a></b>", "no xml", "<a x='1' x='2'/>", "<a>&undefined;</a>"};
    for (const char* text : bad) {
        const XmlDocument doc = XmlDocument::parse(text);
        EXPECT_FALSE(doc.ok()) << text;
        EXPECT_FALSE(doc.wellFormed()) << text;
        EXPECT_FALSE(doc.root()) << text;
        EXPECT_NE(doc.error(), "") << text;
    }
    // In recovery mode ok() is true while wellFormed() stays false: the unclosed <b> is closed for
    // it and its text kept.
    const XmlDocument recovered = XmlDocument::parse("<a><b>text</a>", XmlParseOptions{true, true});
    ASSERT_TRUE(recovered.ok());
    EXPECT_FALSE(recovered.wellFormed());
    EXPECT_EQ(recovered.root().name(), "a");
    EXPECT_EQ(recovered.root().stringValue(), "text");
}

// Entities never reach outside the document and are never expanded into values.
TEST(XmlTree, EntitiesAreNeitherLoadedNorExpanded) {
    oracle::TempDir dir;
    const std::string secretPath = dir.file("secret.txt");
    std::ofstream(secretPath) << "SECRET";
    const std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY s SYSTEM \"file://" + secretPath + "\">]>\n";
    // In text the reference stays a reference, in both modes.
    for (bool recover : {false, true}) {
        const XmlDocument doc = XmlDocument::parse(dtd + "<a>[&s;]</a>", XmlParseOptions{true, recover});
        ASSERT_TRUE(doc.ok());
        EXPECT_EQ(doc.root().stringValue(), "[]");
        // The reference sits as its own node between the "[" and "]" texts, and the empty
        // stringValue between them shows the file's content never entered the tree.
        EXPECT_EQ(doc.root().children()[1].kind(), XmlNode::Kind::EntityReference);
    }
    // In an attribute it is an error; the recovered tree holds no trace of the file.
    EXPECT_FALSE(XmlDocument::parse(dtd + "<a v=\"[&s;]\"/>").ok());
    // Recovery keeps the attribute but drops the reference from its value.
    const XmlDocument recovered = XmlDocument::parse(dtd + "<a v=\"[&s;]\"/>", XmlParseOptions{true, true});
    ASSERT_TRUE(recovered.ok());
    EXPECT_EQ(recovered.root().attribute("v"), "[]");

    // Ten levels of entities, each ten references to the one before.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE l [<!ENTITY l0 \"lol\">";
    // l9 would expand to 10^9 copies of "lol"; strict parsing rejects the document, and the
    // recovered tree must stay under 1000 characters in both text and attribute.
    for (int i = 1; i <= 9; ++i) {
        std::string value;
        for (int k = 0; k < 10; ++k) value += "&l" + std::to_string(i - 1) + ";";
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + value + "\">";
    }
    laughs += "]>\n<l a=\"&l9;\">&l9;</l>";
    EXPECT_FALSE(XmlDocument::parse(laughs).ok());
    const XmlDocument doc = XmlDocument::parse(laughs, XmlParseOptions{true, true});
    ASSERT_TRUE(doc.ok());
    EXPECT_FALSE(doc.wellFormed());
    EXPECT_LT(doc.root().stringValue().size(), 1000u);
    EXPECT_LT(doc.root().attribute("a").value_or("").size(), 1000u);
}

TEST(XmlTree, EncodingsBecomeUtf8) {
    // \xE9 is é in Latin-1; the results are compared with UTF-8 literals.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"caf\xE9\">\xE9t\xE9</a>";
    const XmlDocument doc = XmlDocument::parse(latin1);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.root().attribute("n"), "café");
    EXPECT_EQ(doc.root().stringValue(), "été");
}
