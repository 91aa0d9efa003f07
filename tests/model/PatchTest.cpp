/*
 * Tests the patch element of a profile: its default icon and written form, the options and
 * settings children that depend on flags, how the notation comment is trimmed and how it registers
 * undo steps, icon file checking, recognition of the basic icons, and XML escaping. Most tests
 * build a profile with ZoKemProfile::create and compare toXML output exactly, so every tab and
 * line feed is part of each expectation. Tests that need undo go through FakeDocument, whose undo
 * manager counts closed event groups. The last test reads the escaped output back through an
 * external xmllint process, using the helper at the top.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemSettings.h"
#include "platform/SystemLog.h"

using platform::Text;

namespace {

// The string value of an XPath expression over the XML text, as xmllint reads it.
std::string xmllintXPath(const std::string& xml, const std::string& xpath) {
    // mkstemp replaces the trailing six X characters in place and creates the file, so the array
    // must be writable and end with exactly those characters.
    char path[] = "/tmp/tindra-patch-XXXXXX";
    const int fd = mkstemp(path);
    // On failure the result is a sentinel text that no test here expects, so the calling assertion
    // fails instead of the test stopping.
    if (fd < 0) return "(no temporary file)";
    // Only the unique name is needed; the descriptor is closed and the file is reopened as a
    // stream to write the XML.
    close(fd);
    {
        // The stream lives in its own block so the text is flushed and the file closed before
        // xmllint reads it.
        std::ofstream out(path, std::ios::binary);
        out << xml;
    }
    // --nonet keeps xmllint off the network, and stderr is discarded, so a failed query shows up
    // as an empty result. The XPath sits between single quotes and so must not contain one.
    const std::string command = "xmllint --nonet --xpath '" + xpath + "' " + path + " 2>/dev/null";
    std::string result;
    // If popen fails, nothing is read and the result stays empty.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        std::size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.append(buffer.data(), n);
        pclose(pipe);
    }
    // The temporary file is removed whether or not the query succeeded.
    std::remove(path);
    // xmllint ends its answer with a line feed of its own.
    if (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
}

} // namespace

// The argument of toXML is the indent depth in leading tabs: depth 1 prefixes every line of the
// depth 0 output with one more tab.
TEST(Patch, FreshPatchIsWrittenWithItsIconAndAnEmptyNotation) {
    auto profile = ZoKemProfile::create();
    const auto& patch = *profile->patch();
    EXPECT_EQ(patch.icon(), "PAR.svg");
    EXPECT_EQ(patch.toXML(1),
              "\t<patch icon=\"PAR.svg\">\n"
              "\t\t<notation>\n"
              "\t\t</notation>\n"
              "\t</patch>\n");
    EXPECT_EQ(patch.toXML(0),
              "<patch icon=\"PAR.svg\">\n"
              "\t<notation>\n"
              "\t</notation>\n"
              "</patch>\n");
    // The profile writes its patch one level below itself, after the chronicle.
    const std::string xml = profile->toXML(0);
    // Finds where the chronicle closes, so the test can check what the profile writes right after
    // it.
    const auto chronicleEnd = xml.find("\t</chronicle>\n");
    ASSERT_NE(chronicleEnd, std::string::npos);
    // 14 is the length of the tab, the twelve characters of the chronicle end tag and the line
    // feed, so the patch's depth 1 text must begin on the very next character.
    EXPECT_EQ(xml.compare(chronicleEnd + 14, patch.toXML(1).size(), patch.toXML(1)), 0);
}

// Both icon lists hold seven entries in a fixed order, and the parameter list of a patch is empty.
TEST(Patch, FixedLists) {
    auto profile = ZoKemProfile::create();
    const auto& patch = *profile->patch();
    EXPECT_EQ(patch.iconOptions(),
              (std::vector<std::string>{"Spot", "Wash", "LED", "Par", "Strobe", "Mirror", "Object"}));
    EXPECT_EQ(ZoKemPatch::basicIconFiles(),
              (std::vector<std::string>{"MovingHeadSpot.svg", "MovingHeadWash.svg", "LED.svg", "PAR.svg",
                                        "Strobe.svg", "Scanner.svg", "Object.svg"}));
    EXPECT_TRUE(ZoKemPatch::paramList().empty());
    // Equal addresses show that paramList returns a reference to one list kept across calls, not a
    // fresh copy.
    EXPECT_EQ(&ZoKemPatch::paramList(), &ZoKemPatch::paramList());
}

TEST(Patch, OptionsAndSettingsWriteOnlyTheFlagsThatAreSet) {
    struct Case {
        bool preheat, control, intensity, colour, separate;
        const char* expected;  // the patch's children at depth 1 before the notation
    };
    // Each row sets three option flags and two settings flags. Options come before settings, and
    // the children follow the fixed order preheat, multi_address_control, multi_address_intensity,
    // then color_as_intensity, separate_intensity. A group with no flag set is left out entirely,
    // as the all-false first row shows.
    const Case cases[] = {
        {false, false, false, false, false, ""},
        {false, false, true, false, false, "\t<options>\n\t\t<multi_address_intensity/>\n\t</options>\n"},
        {true, true, true, false, false,
         "\t<options>\n\t\t<preheat/>\n\t\t<multi_address_control/>\n\t\t<multi_address_intensity/>\n\t</options>\n"},
        {true, false, false, false, true,
         "\t<options>\n\t\t<preheat/>\n\t</options>\n\t<settings>\n\t\t<separate_intensity/>\n\t</settings>\n"},
        {false, false, false, true, true,
         "\t<settings>\n\t\t<color_as_intensity/>\n\t\t<separate_intensity/>\n\t</settings>\n"},
        {false, false, false, true, false, "\t<settings>\n\t\t<color_as_intensity/>\n\t</settings>\n"},
    };
    for (const auto& c : cases) {
        // The trace labels failures with the expected fragment, which is empty for the first row.
        SCOPED_TRACE(c.expected);
        // A fresh profile per row keeps flags from earlier rows from leaking into later
        // expectations.
        auto profile = ZoKemProfile::create();
        auto& patch = *profile->patch();
        patch.options()->setPreheat(c.preheat);
        patch.options()->setMulti_address_control(c.control);
        patch.options()->setMulti_address_intensity(c.intensity);
        patch.settings()->setColor_as_intensity(c.colour);
        patch.settings()->setSeparate_intensity(c.separate);
        EXPECT_EQ(patch.toXML(0),
                  std::string("<patch icon=\"PAR.svg\">\n") + c.expected + "\t<notation>\n\t</notation>\n</patch>\n");
    }
}

TEST(Patch, CommentIsTrimmedAtBothEndsOnly) {
    struct Case {
        Text given;
        Text stored;
    };
    // The rows cover ASCII white space including CR LF, text that trims to nothing, Unicode space
    // and separator characters, letters beyond ASCII that must survive, a lone invalid byte that
    // is not trimmed, and a default Text that stays as it is.
    const Case cases[] = {
        {Text("  hello  "), Text("hello")},
        {Text("\n\t line one\nline two \r\n"), Text("line one\nline two")},
        {Text("   \n\r\t"), Text("")},
        {Text("\xC2\xA0wide\xE3\x80\x80"), Text("wide")},            // no-break and ideographic space
        {Text("\xE2\x80\xA8x\xE2\x80\xA9"), Text("x")},                // line and paragraph separators
        {Text("caf\xC3\xA9 \xC3\xA9"), Text("caf\xC3\xA9 \xC3\xA9")},  // letters beyond ASCII stay
        {Text("\xFF "), Text("\xFF")},                                  // a stray byte is not white space
        {Text(), Text()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.str());
        // FakeDocument attaches a document, so setComment runs the way it does during editing.
        FakeDocument doc;
        auto& comment = *doc.profile->patch()->notation()->comment();
        // Storing other text first proves the second call really replaces it, even when the
        // trimmed result is empty.
        comment.setComment(Text("before"));
        comment.setComment(c.given);
        EXPECT_EQ(comment.comment(), c.stored);
        // The notation's description reads the same trimmed text as the comment holds.
        EXPECT_EQ(doc.profile->patch()->notation()->description(), c.stored);
    }
}

TEST(Patch, CommentGivenBackAsHeldRegistersNothing) {
    FakeDocument doc;
    auto& comment = *doc.profile->patch()->notation()->comment();
    comment.setComment(Text("  padded "));
    // Closing the event group turns the pending change into one undo step, so undoCount counts the
    // setComment calls that changed something.
    doc.undo.endEventGroup();
    ASSERT_EQ(doc.undo.undoCount(), 1u);
    // comment() returns the held, already trimmed text object; handing that same object back
    // counts as no change, so the count stays at one.
    comment.setComment(comment.comment());
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), 1u);
    // An untrimmed text from elsewhere is another object: it counts as a change.
    comment.setComment(Text("padded"));
    doc.undo.endEventGroup();
    // Text equal in content to the held value still added a step, so the no-change check depends
    // on the object, not on its characters.
    EXPECT_EQ(doc.undo.undoCount(), 2u);
}

// The notation writes a comment child only when the trimmed text is non-empty; whitespace-only
// input trims to "", and the comment's own toXML then gives an empty string.
TEST(Patch, NotationWritesItsCommentOnlyWhenItHasText) {
    auto profile = ZoKemProfile::create();
    auto& notation = *profile->patch()->notation();
    notation.comment()->setComment(Text("line one\nline two"));
    EXPECT_EQ(notation.toXML(2), "\t\t<notation>\n\t\t\t<comment>line one\nline two</comment>\n\t\t</notation>\n");
    notation.comment()->setComment(Text(" \n "));
    EXPECT_EQ(notation.comment()->comment(), "");
    EXPECT_EQ(notation.toXML(2), "\t\t<notation>\n\t\t</notation>\n");
    EXPECT_EQ(notation.comment()->toXML(0), "");
}

TEST(Patch, IconValidationAcceptsOnlySvgAndDwg) {
    struct Case {
        Text name;
        bool valid;
    };
    // Only a lowercase .svg or .dwg suffix at the very end is accepted; upper case, a later
    // extension, a bare dot, empty or default text, .svgz and a suffix followed by a path part are
    // rejected.
    const Case cases[] = {
        {Text("Mine.svg"), true},   {Text("Model.dwg"), true},     {Text("a.png.svg"), true},
        {Text("Mine.SVG"), false},  {Text("Mine"), false},         {Text("Mine.svg.png"), false},
        {Text("Mine."), false},     {Text(""), false},             {Text(), false},
        {Text("Mine.svgz"), false}, {Text("dir.svg/x"), false},
    };
    auto profile = ZoKemProfile::create();
    const auto& patch = *profile->patch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.str());
        // The capture collects only the log lines written while this row runs.
        platform::ScopedLogCapture log;
        Text proposed = c.name;
        EXPECT_EQ(patch.validateIcon(proposed), c.valid);
        // validateIcon takes the proposed text by reference but must hand back the very same
        // object.
        EXPECT_TRUE(proposed.sameObject(c.name));
        if (c.valid) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            // Each rejection logs exactly one line, and acceptance logs none.
            EXPECT_EQ(log.lines(), std::vector<std::string>{"Icon path invalid"});
        }
    }
    // Checking names never changes the patch's own icon.
    EXPECT_EQ(patch.icon(), "PAR.svg");
}

TEST(Patch, BasicIconsAreTheSevenFilesExactly) {
    auto profile = ZoKemProfile::create();
    auto& patch = *profile->patch();
    for (const auto& file : ZoKemPatch::basicIconFiles()) {
        // setIconNoUndo sets the icon without registering undo, so no document is needed.
        patch.setIconNoUndo(Text(file));
        EXPECT_TRUE(patch.isBasicIcon()) << file;
    }
    // The match is exact: a different case, a trailing space, an unknown file, empty text and
    // default text are all not basic.
    for (const Text& other : {Text("par.svg"), Text("PAR.svg "), Text("Custom.svg"), Text(""), Text()}) {
        patch.setIconNoUndo(other);
        EXPECT_FALSE(patch.isBasicIcon()) << other.str();
    }
}

TEST(Patch, ValuesAreEscapedAbsentIconIsNullAndTheOutputIsWellFormed) {
    auto profile = ZoKemProfile::create();
    auto& patch = *profile->patch();
    patch.setIconNoUndo(Text());
    // A default Text icon is written as the literal (null). The 24 characters cover the opening
    // tag with that attribute, its line feed, a tab and the next child's opening bracket.
    EXPECT_EQ(patch.toXML(0).substr(0, 24), "<patch icon=\"(null)\">\n\t<");

    patch.setIconNoUndo(Text("Tom & \"Jerry\" <1>.svg"));
    patch.notation()->comment()->setComment(Text("a < b && c > \"d\""));
    patch.options()->setPreheat(true);
    patch.settings()->setColor_as_intensity(true);
    const std::string xml = patch.toXML(0);
    // In the attribute, ampersand, both angle brackets and double quotes are all escaped.
    EXPECT_NE(xml.find("<patch icon=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;.svg\">"), std::string::npos);
    // In element text the double quote stays as it is, while ampersand and angle brackets are
    // escaped.
    EXPECT_NE(xml.find("<comment>a &lt; b &amp;&amp; c &gt; \"d\"</comment>"), std::string::npos);
    EXPECT_TRUE(xmlIsWellFormed(xml));
    // An independent reader gets the values back as they were held.
    EXPECT_EQ(xmllintXPath(xml, "string(/patch/@icon)"), "Tom & \"Jerry\" <1>.svg");
    EXPECT_EQ(xmllintXPath(xml, "string(/patch/notation/comment)"), "a < b && c > \"d\"");
}
