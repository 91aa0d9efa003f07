/*
 * Tests ZoXMLUtilCategory's lookups against one parsed element. String lookups read attributes
 * only, numeric lookups fall back to the first matching child, and a default is used only when
 * neither exists. Further checks cover copying into fixed-size C-string and length-prefixed
 * buffers, and the file/folder filter and cached application path of ZoNSStringCategory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/ZoNSStringCategory.h"
#include "core/ZoXMLUtilCategory.h"
#include "platform/XmlTree.h"

namespace {

// Names collide on purpose: "name" is both an attribute and a child, and "channel_offset" appears
// as two children. The "long" attribute has 400 characters, more than a length-prefixed string can
// hold, and "accent" holds non-ASCII UTF-8 bytes.
platform::XmlDocument sample() {
    return platform::XmlDocument::parse(
        "<compound_device name=\"Spot 1\" number_of_dmx_channels=\"12x\" word=\"abc\" "
        "big=\"1e300\" accent=\"caf\xC3\xA9\" long=\"" + std::string(400, 'L') + "\">"
        "<channel_offset> 7 </channel_offset>"
        "<name>child name</name>"
        "<empty/>"
        "<preselected_option/>"
        "<channel_offset>99</channel_offset>"
        "</compound_device>");
}

} // namespace

TEST(ZoXMLUtilCategory, LookupsOfAttributesAndChildren) {
    const platform::XmlDocument doc = sample();
    ASSERT_TRUE(doc.ok());
    const platform::XmlNode e = doc.root();
    EXPECT_EQ(ZoXMLUtilCategory::childString(e, "name"), "Spot 1");  // the attribute, not the child
    EXPECT_EQ(ZoXMLUtilCategory::childString(e, "missing"), "");
    // channel_offset exists only as child elements, so the empty result shows childString reads
    // attributes alone.
    EXPECT_EQ(ZoXMLUtilCategory::childString(e, "channel_offset"), "");  // children are not consulted

    // "12x" yields its leading digits, 12, while "abc" yields 0, not the default. The default -1
    // comes back only for a name with no attribute and no child.
    EXPECT_EQ(ZoXMLUtilCategory::childIntValue(e, "number_of_dmx_channels", -1), 12);
    EXPECT_EQ(ZoXMLUtilCategory::childIntValue(e, "word", -1), 0);
    // The child text " 7 " parses despite its spaces, and the second channel_offset (99) is never
    // reached.
    EXPECT_EQ(ZoXMLUtilCategory::childIntValue(e, "channel_offset", -1), 7);  // first child element
    EXPECT_EQ(ZoXMLUtilCategory::childIntValue(e, "empty", -1), 0);
    EXPECT_EQ(ZoXMLUtilCategory::childIntValue(e, "missing", -1), -1);
    EXPECT_FLOAT_EQ(ZoXMLUtilCategory::childFloatValue(e, "channel_offset", 2.5f), 7.0f);
    EXPECT_FLOAT_EQ(ZoXMLUtilCategory::childFloatValue(e, "missing", 2.5f), 2.5f);
    // 1e300 overflows a float, and the result is infinity rather than the default.
    EXPECT_TRUE(std::isinf(ZoXMLUtilCategory::childFloatValue(e, "big", 0)));

    EXPECT_TRUE(ZoXMLUtilCategory::elementExists(e, "preselected_option"));
    EXPECT_FALSE(ZoXMLUtilCategory::elementExists(e, "word"));
    EXPECT_TRUE(ZoXMLUtilCategory::attributeExists(e, "word"));
    EXPECT_FALSE(ZoXMLUtilCategory::attributeExists(e, "preselected_option"));
    // The node's text keeps its surrounding spaces, and name matching is case-sensitive, so the
    // second lookup gives a false node.
    EXPECT_EQ(ZoXMLUtilCategory::elementForName(e, "channel_offset").stringValue(), " 7 ");
    EXPECT_FALSE(ZoXMLUtilCategory::elementForName(e, "Channel_Offset"));
}

TEST(ZoXMLUtilCategory, CopiesIntoCallersBuffers) {
    const platform::XmlNode e = sample().root();
    char c[8];
    std::memset(c, 'x', sizeof c);
    // The whole given size is zero-filled after "abc": bytes 3 to 5 become 0 while bytes 6 and 7
    // keep 'x'.
    ZoXMLUtilCategory::childStringToCString(e, "word", c, 6);
    EXPECT_EQ(std::string(c, 8), std::string("abc\0\0\0xx", 8));
    // With size 4, "Spot 1" is cut to three characters plus a terminator. Byte 4 is still 0 from
    // the previous call.
    ZoXMLUtilCategory::childStringToCString(e, "name", c, 4);
    EXPECT_EQ(std::string(c, 5), std::string("Spo\0\0", 5));
    ZoXMLUtilCategory::childStringToCString(e, "accent", c, 8);  // not ASCII
    EXPECT_STREQ(c, "");
    ZoXMLUtilCategory::childStringToCString(e, "word", c, 0);  // writes nothing

    unsigned char p[300];
    std::memset(p, 0xEE, sizeof p);
    // The length byte is capped at 254 even though the buffer holds 300, so exactly 255 bytes are
    // written: length plus 254 characters.
    ZoXMLUtilCategory::childStringToPString(e, "long", p, 300);
    EXPECT_EQ(p[0], 254);
    EXPECT_EQ(p[254], 'L');
    EXPECT_EQ(p[255], 0xEE);  // 255 bytes written in all
    unsigned char small[6];
    std::memset(small, 0xEE, sizeof small);
    // The given size counts the length byte, so 5 bytes hold the count 4 and "Spot", and byte 5 is
    // untouched.
    ZoXMLUtilCategory::childStringToPString(e, "name", small, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 5), std::string("\x04Spot", 5));
    EXPECT_EQ(small[5], 0xEE);
    ZoXMLUtilCategory::childStringToPString(e, "missing", small, 5);
    EXPECT_EQ(small[0], 0);
}

TEST(ZoNSStringCategory, NormalFilesAndFolders) {
    const struct {
        const char* path;
        bool normal;
    } cases[] = {
        {"profiles/a.ZoProf", true}, {"x.rtfd", false},  {"a/b/.svn", false}, {"x.RTFD", true},
        {"a/.svn/", false},          {"a/b.rtfd/", false}, {".svn.x", true},  {"a/.svnx", true},
        {"rtfd", true},              {"", true},
    };
    // ".rtfd" and ".svn" are rejected only as an exact, case-sensitive final component, with or
    // without a trailing slash. So "x.RTFD", ".svn.x", "a/.svnx", a bare "rtfd" and the empty path
    // all count as normal.
    for (const auto& c : cases) EXPECT_EQ(ZoNSStringCategory::isNormalFileOrFolder(c.path), c.normal) << c.path;

    const std::string& path = ZoNSStringCategory::applicationPath();
    EXPECT_FALSE(path.empty());
    // Equal addresses show both calls return a reference to one stored string rather than building
    // a new one.
    EXPECT_EQ(&path, &ZoNSStringCategory::applicationPath());
    EXPECT_NE(path.find("tests"), std::string::npos) << path;
}
