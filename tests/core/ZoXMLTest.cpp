#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "PythonOracle.h"
#include "core/ZoXML.h"

namespace {

std::string Text(const ZoString& s) { return std::string(reinterpret_cast<const char*>(s.PStr() + 1), s.Length()); }

ZoXML Read(std::string_view xml) { return ZoXML(xml.data(), xml.size()); }

// The names of a node's children, in order.
std::vector<std::string> ChildNames(const ZoXMLNode& node) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < node.GetChildCount(); ++i) out.push_back(Text(node.GetChildName(i)));
    return out;
}

// Every name, attribute name and value in the tree, for searching.
void Collect(const ZoXMLNode& node, std::string& out) {
    out += Text(node.GetName()) + "\n";
    for (const auto& [name, value] : node.GetAttributes()) out += Text(name) + "=" + Text(value) + "\n";
    for (std::size_t i = 0; i < node.GetChildCount(); ++i) Collect(*node.GetChild(i), out);
}

} // namespace

TEST(XmlTree, DocumentElementIsTheRoot) {
    const ZoXML xml = Read(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- before -->
<?app setting?>
<profile format="0.7">
  <name>Spot</name>
  <empty/>
</profile>
<!-- after -->
<?app after?>
)");
    ASSERT_TRUE(xml.HasRoot());
    const TRef<ZoXMLNode*> root = xml.GetRoot();
    EXPECT_EQ(Text(root->GetName()), "profile");
    // The white space between elements is skipped; the text of an element is a child node.
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"name", "empty"}));
    EXPECT_EQ(ChildNames(*root->GetChild(0)), std::vector<std::string>{"Spot"});
    EXPECT_EQ(root->GetChild(1)->GetChildCount(), 0u);
}

TEST(XmlTree, NodesOfEveryKind) {
    const ZoXML xml = Read(R"(<!DOCTYPE r [<!ENTITY e "expanded">]>
<r>
  text with  inner  blanks <!-- a comment --><![CDATA[ <raw> ]]><?target data?>a&e;&amp;b
  <child/>
</r>)");
    ASSERT_TRUE(xml.HasRoot());
    const TRef<ZoXMLNode*> r = xml.GetRoot();
    // Text keeps its blanks; comments give their text, a processing instruction its target;
    // a declared entity stays a reference by name (never replaced); predefined ones are text.
    EXPECT_EQ(ChildNames(*r), (std::vector<std::string>{"\n  text with  inner  blanks ", " a comment ", " <raw> ",
                                                        "target", "a", "e", "&b\n  ", "child"}));
}

TEST(XmlTree, AttributesIgnoreCaseAndLookupsChangeNothing) {
    const ZoXML xml = Read(R"(<root Mode="dark" NAME="first" name="second"><item id="7" Type="spot"/></root>)");
    ASSERT_TRUE(xml.HasRoot());
    const TRef<ZoXMLNode*> root = xml.GetRoot();
    EXPECT_EQ(Text(root->GetAttribute("MODE")), "dark");
    EXPECT_EQ(Text(root->GetAttribute("mode")), "dark");
    // Names that differ only in case are one attribute; the later value wins.
    EXPECT_EQ(Text(root->GetAttribute("Name")), "second");
    EXPECT_EQ(root->GetAttributes().size(), 2u);
    // A missing name gives the empty string and is not entered.
    EXPECT_EQ(Text(root->GetAttribute("missing")), "");
    EXPECT_EQ(root->GetAttributes().size(), 2u);
    // A self-closing element keeps its attributes.
    const TRef<ZoXMLNode*> item = root->GetChild(0);
    EXPECT_EQ(Text(item->GetAttribute("ID")), "7");
    EXPECT_EQ(Text(item->GetAttribute("type")), "spot");
}

TEST(XmlTree, IndexesBeyondTheChildren) {
    const ZoXML xml = Read("<a><b/><c/></a>");
    const TRef<ZoXMLNode*> a = xml.GetRoot();
    ASSERT_EQ(a->GetChildCount(), 2u);
    EXPECT_EQ(Text(a->GetChildName(1)), "c");
    EXPECT_EQ(Text(a->GetChildName(2)), "");
    EXPECT_TRUE(a->GetChild(2).IsNull());
    EXPECT_TRUE(a->GetChild(static_cast<std::size_t>(-1)).IsNull());
}

TEST(XmlTree, BadInputGivesNoRoot) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<d>";
    for (int i = 0; i < 300; ++i) deep += "</d>";
    const std::string cases[] = {
        "",
        "not xml",
        "<a>",
        "<a></b>",
        "<a/><b/>",
        "<a x='1' x='2'/>",
        std::string("<a>\0</a>", 8),
        "<?xml version=\"1.0\"?>",
        "<!-- only a comment -->",
        deep,  // nesting beyond the parser's depth limit
    };
    for (const std::string& c : cases) {
        const ZoXML xml = Read(c);
        EXPECT_FALSE(xml.HasRoot()) << c.substr(0, 40);
        EXPECT_TRUE(xml.GetRoot().IsNull()) << c.substr(0, 40);
    }
    EXPECT_FALSE(ZoXML(nullptr, 10).HasRoot());
    EXPECT_FALSE(ZoXML(std::filesystem::path("/nonexistent/profile.xml")).HasRoot());
}

TEST(XmlTree, NothingOutsideTheDocumentIsRead) {
    oracle::TempDir dir;
    const std::string secret = dir.file("secret.txt");
    oracle::writeFile(secret, std::string("SECRET-CONTENT"));
    oracle::writeFile(dir.file("outside.dtd"), "<!ENTITY leak \"SECRET-DTD\"><!ATTLIST r extra CDATA \"SECRET-DEFAULT\">");
    const std::string xml = "<!DOCTYPE r SYSTEM \"" + dir.file("outside.dtd") + "\" [<!ENTITY file SYSTEM \"" + secret +
                            "\"><!ENTITY net SYSTEM \"http://127.0.0.1:9/x\">]><r a=\"1\">&file;&net;</r>";
    const ZoXML tree = Read(xml);
    ASSERT_TRUE(tree.HasRoot());
    std::string all;
    Collect(*tree.GetRoot(), all);
    EXPECT_EQ(all.find("SECRET"), std::string::npos) << all;
    EXPECT_EQ(Text(tree.GetRoot()->GetAttribute("extra")), "");
}

TEST(XmlTree, EntitiesStayReferences) {
    const ZoXML small = Read("<!DOCTYPE r [<!ENTITY e \"lol\">]><r k=\"&e;\">&e;</r>");
    ASSERT_TRUE(small.HasRoot());
    EXPECT_EQ(ChildNames(*small.GetRoot()), std::vector<std::string>{"e"});
    EXPECT_EQ(small.GetRoot()->GetChild(0)->GetChildCount(), 0u);
    // Each level would multiply the text by ten if it were expanded: the parser refuses it.
    std::string xml = "<!DOCTYPE r [<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        xml += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) xml += "&e" + std::to_string(i - 1) + ";";
        xml += "\">";
    }
    xml += "]><r>&e9;&e9;</r>";
    EXPECT_FALSE(Read(xml).HasRoot());
}

TEST(XmlTree, DeepDocumentsWithinTheLimit) {
    std::string xml;
    for (int i = 0; i < 200; ++i) xml += "<d>";
    xml += "x";
    for (int i = 0; i < 200; ++i) xml += "</d>";
    const ZoXML tree = Read(xml);
    ASSERT_TRUE(tree.HasRoot());
    TRef<ZoXMLNode*> node = tree.GetRoot();
    int depth = 1;
    while (Text(node->GetChildName(0)) == "d") {
        node = node->GetChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, 200);
    EXPECT_EQ(Text(node->GetChildName(0)), "x");
}

TEST(XmlTree, NodesOutliveTheirReader) {
    TRef<ZoXMLNode*> child;
    {
        const ZoXML xml = Read("<a><b k='v'><c/></b></a>");
        const TRef<ZoXMLNode*> root = xml.GetRoot();
        EXPECT_EQ(root->GetRefCount(), 2);  // the reader and this holder
        child = root->GetChild(0);
        EXPECT_EQ(child->GetRefCount(), 2);  // the parent and this holder
    }
    EXPECT_EQ(child->GetRefCount(), 1);
    EXPECT_EQ(Text(child->GetName()), "b");
    EXPECT_EQ(Text(child->GetAttribute("k")), "v");
    EXPECT_EQ(Text(child->GetChildName(0)), "c");
}

// python3's mac_roman codec is the oracle: it writes a UTF-8 document holding every upper
// Mac OS Roman character in a name, an attribute value and a text, and the bytes it expects.
TEST(XmlTree, MacRomanAgainstPython) {
    oracle::TempDir dir;
    const std::string script = R"PY(
import sys
upper = bytes(range(0x80, 0x100)).decode('mac_roman')
# The letters that XML allows in a name.
letters = ''.join(c for c in upper if c.isalpha() and (0xC0 <= ord(c) < 0x2B0 or c in '\u03c0\u03a9'))
doc = '<?xml version="1.0" encoding="UTF-8"?>\n<r%s v="%s" other="\u0142" long="%s">%s</r%s>' % (
    letters, upper.replace('"', '&quot;'), 'x' * 300, upper.replace('&', '&amp;').replace('<', '&lt;'), letters)
open(sys.argv[1], 'w', encoding='utf-8').write(doc)
print(('r' + letters).encode('mac_roman').hex())
print(bytes(range(0x80, 0x100)).hex())
)PY";
    const std::string path = dir.file("roman.xml");
    const oracle::PythonResult result = oracle::runPython(dir, script, {path});
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string name = result.output.substr(0, result.output.find('\n'));
    const std::string upper = result.output.substr(name.size() + 1, 256);

    auto hex = [](const ZoString& s) {
        std::string out;
        char digits[3];
        for (std::uint8_t i = 0; i < s.Length(); ++i) {
            std::snprintf(digits, sizeof digits, "%02x", s.PStr()[1 + i]);
            out += digits;
        }
        return out;
    };
    const ZoXML xml{std::filesystem::path(path)};
    ASSERT_TRUE(xml.HasRoot());
    const TRef<ZoXMLNode*> r = xml.GetRoot();
    EXPECT_EQ(hex(r->GetName()), name);
    EXPECT_EQ(hex(r->GetAttribute("v")), upper);
    EXPECT_EQ(hex(r->GetChildName(0)), upper);
    // A character that Mac OS Roman lacks empties the text; long texts are cut to 255.
    EXPECT_EQ(Text(r->GetAttribute("other")), "");
    EXPECT_EQ(Text(r->GetAttribute("long")), std::string(255, 'x'));
}
