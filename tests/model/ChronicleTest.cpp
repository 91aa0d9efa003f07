/*
 * Checks a new profile's chronicle: its default status, the XML it writes with and without edit
 * entries, how edit text is escaped, the edit list accessors, and the letter filter in
 * validateStatus. In the first test, FixedClock pins the time that appears as mod_date and dts, so
 * the expected XML can be compared literally.
 */
#include <gtest/gtest.h>

#include "model/ZoKemChronicle.h"
#include "model/ZoKemProfile.h"
#include "FixedClock.h"

using platform::Text;


TEST(Chronicle, FreshChronicleAndEdits) {
    FixedClock clock;
    auto profile = ZoKemProfile::create();
    auto& chronicle = *profile->chronicle();
    // toXML(1) indents by one tab and writes an open and a close tag with nothing between them.
    EXPECT_EQ(chronicle.status(), "b");
    EXPECT_EQ(chronicle.toXML(1),
              "\t<chronicle mod_date=\"2009-03-14T15:26:53+00:00\" status=\"b\">\n"
              "\t</chronicle>\n");

    chronicle.setStatus(Text("pd"));  // never written: every chronicle says "b"
    chronicle.setLegacy_name(Text("Old & Name"));
    auto e1 = chronicle.addEditsObject();
    auto e2 = chronicle.addEditsObject();
    // Text with surrounding spaces is kept and written as element content. An edit with no text,
    // or with only whitespace, is written self-closing.
    e2->setEditText(Text(" fixed "));
    auto e3 = chronicle.addEditsObject();
    e3->setEditText(Text("   \n"));
    // An absent person is written as "(null)".
    e3->setPerson(Text());
    // New edits take the person "TND" and the clock's time.
    EXPECT_EQ(e1->person(), "TND");
    EXPECT_EQ(e1->dts(), "2009-03-14T15:26:53+00:00");
    EXPECT_EQ(chronicle.toXML(1),
              "\t<chronicle mod_date=\"2009-03-14T15:26:53+00:00\" status=\"b\" legacy_name=\"Old &amp; Name\">\n"
              "\t\t<edit person=\"TND\" dts=\"2009-03-14T15:26:53+00:00\" />\n"
              "\t\t<edit person=\"TND\" dts=\"2009-03-14T15:26:53+00:00\"> fixed </edit>\n"
              "\t\t<edit person=\"(null)\" dts=\"2009-03-14T15:26:53+00:00\" />\n"
              "\t</chronicle>\n");
}

TEST(Chronicle, EditTextIsEscapedAndKeepsItsLines) {
    auto profile = ZoKemProfile::create();
    auto e = profile->chronicle()->addEditsObject();
    e->setDts(Text("d"));
    e->setEditText(Text("a < b\n& c"));
    // The characters < and & are escaped, and the newline is kept as it is.
    EXPECT_EQ(e->toXML(0), "<edit person=\"TND\" dts=\"d\">a &lt; b\n&amp; c</edit>\n");
}

TEST(Chronicle, ListAccessors) {
    auto profile = ZoKemProfile::create();
    auto& c = *profile->chronicle();
    auto a = c.addEditsObject();
    auto b = ZoKemElementObject::create<ZoKemEdit>(&c);
    // Inserting at index 0 puts b ahead of a.
    c.insertObjectInEditsAtIndex(b, 0);
    EXPECT_EQ(c.countOfEdits(), 2u);
    EXPECT_EQ(c.objectInEditsAtIndex(0), b);
    // An index past the end yields nullptr.
    EXPECT_EQ(c.objectInEditsAtIndex(5), nullptr);
    c.removeObjectFromEditsAtIndex(0);
    c.removeObjectFromEditsAtIndex(9);  // out of range: nothing
    EXPECT_EQ(c.countOfEdits(), 1u);
    EXPECT_EQ(c.objectInEditsAtIndex(0), a);
}

TEST(Chronicle, StatusValidationKeepsOnlyStatusLetters) {
    auto profile = ZoKemProfile::create();
    auto& c = *profile->chronicle();
    struct Case { Text in; Text out; };
    const Case cases[] = {
        {Text("pdurx"), Text("pdurx")}, {Text("b"), Text("")},     {Text("P-d u"), Text("du")},
        {Text("xrudp"), Text("xrudp")}, {Text(""), Text("")},      {Text(), Text()},
    };
    for (const auto& k : cases) {
        Text v = k.in;
        EXPECT_TRUE(c.validateStatus(v));
        EXPECT_EQ(v, k.out) << k.in.str();
    }
    // sameObject checks identity, not equal contents.
    Text same("pd");
    Text held = same;
    c.validateStatus(held);
    EXPECT_TRUE(held.sameObject(same)) << "a valid text is left as it is";
}
