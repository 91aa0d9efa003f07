/*
 * Tests how ZoKemProfile, the root of the model tree, writes XML, escapes attribute values,
 * registers undoable changes and reports detached elements. Most tests build a bare profile with
 * ZoKemProfile::create. Tests that need undo or document calls wrap one in a FakeDocument, whose
 * undo manager closes a step only at endEventGroup. Serialized output is split into lines and
 * compared whole or by prefix or suffix, so the checks depend on newline placement and tab
 * indentation. Later tests check that elements cut off from their tree throw NoProfileFound
 * instead of changing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemProfile.h"
#include "FixedClock.h"

using platform::Text;

namespace {

// Splits at newlines with getline, which drops the separators and adds no empty entry after a
// trailing newline, so back() is the last real line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}


} // namespace

// The clock lives through the whole test, while the chronicle's mod_date is compared with a fixed
// string.
TEST(ProfileRoot, FreshProfileFrame) {
    FixedClock clock;
    auto profile = ZoKemProfile::create();
    auto l = lines(profile->toXML(0));
    // Six lines cover the declaration, the opening tag, profile_editor, the chronicle's open and
    // close tags and the closing tag; fewer would make the indexed checks read past the end.
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // Unset type, name and short_name are written as the text "(null)", while manufacturer already
    // has a value on a fresh profile.
    EXPECT_EQ(l[1], "<profile format=\"0.7\" type=\"(null)\" name=\"(null)\" short_name=\"(null)\" "
                    "manufacturer=\"Basic Profile\">");
    EXPECT_EQ(l[2], "\t<profile_editor profile_type=\"User Edited Sanctioned Profile\"/>");
    EXPECT_EQ(l[3], "\t<chronicle mod_date=\"2009-03-14T15:26:53+00:00\" status=\"b\">");
    EXPECT_EQ(l[4], "\t</chronicle>");
    EXPECT_EQ(l.back(), "</profile>");
    // Checked on the raw string because lines() discards the final newline.
    EXPECT_EQ(profile->toXML(0).back(), '\n');

    // The basic flag changes only the profile_type written in the editor element.
    profile->setIsBasicProfile(true);
    EXPECT_EQ(lines(profile->toXML(0))[2], "\t<profile_editor profile_type=\"Basic Profile\"/>");
}

// rfind(prefix, 0) returns 0 only when the line starts with prefix. At depth 1 the declaration and
// closing tag gain one tab and children get two, but the opening profile tag stays at column zero.
TEST(ProfileRoot, DepthOneIndentsAllButTheOpeningTag) {
    auto profile = ZoKemProfile::create();
    auto l = lines(profile->toXML(1));
    EXPECT_EQ(l[0], "\t<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(l[1].rfind("<profile format=", 0), 0u);
    EXPECT_EQ(l[2].rfind("\t\t<profile_editor ", 0), 0u);
    EXPECT_EQ(l[3].rfind("\t\t<chronicle ", 0), 0u);
    EXPECT_EQ(l.back(), "\t</profile>");
}

// A null Text omits its attribute, while an empty but non-null Text still writes it with an empty
// value. When both are present, option comes before tags.
TEST(ProfileRoot, OptionalAttributesOnlyWhenPresent) {
    struct Case { Text option; Text tags; const char* tail; };
    const Case cases[] = {
        {Text(), Text(), "manufacturer=\"Basic Profile\">"},
        {Text(""), Text(), "manufacturer=\"Basic Profile\" option=\"\">"},
        {Text("Mode 2"), Text("led"), "manufacturer=\"Basic Profile\" option=\"Mode 2\" tags=\"led\">"},
        {Text(), Text(""), "manufacturer=\"Basic Profile\" tags=\"\">"},
    };
    for (const auto& c : cases) {
        auto profile = ZoKemProfile::create();
        profile->setOption(c.option);
        profile->setTags(c.tags);
        std::string opening = lines(profile->toXML(0))[1];
        std::string tail = c.tail;
        // Guards substr, which would throw out_of_range if the line were shorter than the expected
        // tail.
        ASSERT_GE(opening.size(), tail.size());
        EXPECT_EQ(opening.substr(opening.size() - tail.size()), tail);
    }
}

// The characters &, ", < and > in attribute values become entities. The last check also covers a
// fresh profile with its "(null)" values.
TEST(ProfileRoot, ValuesAreEscapedAndWellFormed) {
    FakeDocument doc;
    doc.profile->setName(Text("Spot & Wash \"XL\" <2>"));
    doc.profile->setManufacturer(Text("A&B"));
    doc.profile->setType(Text("moving_head"));
    doc.profile->setShort_name(Text("S&W"));
    std::string xml = doc.profile->toXML(0);
    EXPECT_NE(xml.find("name=\"Spot &amp; Wash &quot;XL&quot; &lt;2&gt;\""), std::string::npos);
    EXPECT_NE(xml.find("manufacturer=\"A&amp;B\""), std::string::npos);
    EXPECT_TRUE(xmlIsWellFormed(xml)) << xml;
    EXPECT_TRUE(xmlIsWellFormed(ZoKemProfile::create()->toXML(0)));
}

// The setters skip registering an undo step only when given the object already held, compared by
// identity; a distinct Text with equal content is still a change. Member pointers let one loop
// cover three setter and getter pairs, each with a fresh FakeDocument so counts start at zero.
TEST(ProfileRoot, UndoableSettersSkipOnlyTheVerySameObject) {
    using Setter = void (ZoKemProfile::*)(Text);
    using Getter = const Text& (ZoKemProfile::*)() const;
    struct Case { Setter set; Getter get; const char* action; };
    const Case cases[] = {
        {&ZoKemProfile::setName, &ZoKemProfile::name, "Change Name"},
        {&ZoKemProfile::setOption, &ZoKemProfile::option, "Change Option"},
        {&ZoKemProfile::setShort_name, &ZoKemProfile::short_name, "Change Short Name"},
    };
    for (const auto& c : cases) {
        FakeDocument doc;
        ZoKemProfile& p = *doc.profile;
        Text first("Alpha");
        (p.*c.set)(first);
        // Closing the group makes each setter call its own undo step, counted by undoCount.
        doc.undo.endEventGroup();
        ASSERT_EQ(doc.undo.undoCount(), 1u) << c.action;
        EXPECT_EQ(doc.undo.undoActionName(), c.action);

        (p.*c.set)((p.*c.get)());  // the very same object: nothing
        doc.undo.endEventGroup();
        EXPECT_EQ(doc.undo.undoCount(), 1u) << c.action;

        Text equal("Alpha");  // equal but distinct: a change
        (p.*c.set)(equal);
        doc.undo.endEventGroup();
        EXPECT_EQ(doc.undo.undoCount(), 2u) << c.action;
        EXPECT_TRUE((p.*c.get)().sameObject(equal));

        // The first undo brings back the first object, and the second brings back the fresh
        // profile's null Text. Redo then reapplies the first change under the same action name.
        doc.undo.undo();
        EXPECT_TRUE((p.*c.get)().sameObject(first)) << "undo restores the old object";
        doc.undo.undo();
        EXPECT_TRUE((p.*c.get)().isNull());
        doc.undo.redo();
        EXPECT_TRUE((p.*c.get)().sameObject(first)) << "undo of the undo is the redo";
        EXPECT_EQ(doc.undo.undoActionName(), c.action);
    }
}

// Without a document the setters still store values. doc.calls counts calls that reach the
// document: it stays zero after attaching and grows once a setter runs.
TEST(ProfileRoot, WithoutDocumentNothingIsRegisteredOrCalled) {
    auto profile = ZoKemProfile::create();
    profile->setName(Text("x"));
    profile->setOption(Text("y"));
    profile->setShort_name(Text("z"));
    profile->setIsBasicProfile(false);
    EXPECT_EQ(profile->name(), "x");
    EXPECT_EQ(profile->option(), "y");
    EXPECT_EQ(profile->short_name(), "z");

    // The same calls on a profile that has a document reach it; none reached it before.
    FakeDocument doc(profile);
    EXPECT_EQ(doc.calls, 0);
    profile->setName(Text("x2"));
    EXPECT_GT(doc.calls, 0);
}

TEST(ProfileRoot, DetachedElementRaisesNoProfileFound) {
    // An element created with a null parent has no profile to find, so profile() throws.
    auto chronicle = ZoKemElementObject::create<ZoKemChronicle>(nullptr);
    EXPECT_THROW(chronicle->profile(), NoProfileFound);
    try {
        chronicle->profile();
    } catch (const NoProfileFound& e) {
        EXPECT_STREQ(e.what(), "Element isn't attached to a profil!");
        EXPECT_STREQ(NoProfileFound::name(), "NoProfileFound");
    }
    auto profile = ZoKemProfile::create();
    // The profile resolves to itself, and its own chronicle resolves to it too.
    EXPECT_EQ(profile->profile(), profile.get());
    EXPECT_EQ(profile->chronicle()->profile(), profile.get());
}

// Rows, sheets and undo actions hold elements that may outlive the tree they came from: such an
// element then has no profile, and its setters fail as those of any detached element.
TEST(ProfileRoot, ElementsOutlivingTheirParentsHaveNoProfile) {
    struct Case {
        const char* what;
        // Lets part of the document's tree go while the shortcut is still held.
        std::function<void(std::unique_ptr<FakeDocument>&, std::shared_ptr<ZoKemParam>&)> drop;
    };
    // Each case releases the test's own param reference. The first destroys the whole document;
    // the second removes the last parameter and clears undo actions so no recorded action still
    // holds it.
    const Case cases[] = {
        {"profile replaced", [](std::unique_ptr<FakeDocument>& doc, std::shared_ptr<ZoKemParam>& param) {
             param.reset();
             doc.reset();
         }},
        {"parameter dropped for good", [](std::unique_ptr<FakeDocument>& doc, std::shared_ptr<ZoKemParam>& param) {
             ZoKemMapping& mapping = *doc->profile->mappings();
             mapping.removeObjectFromParamsAtIndex(mapping.countOfParams() - 1);
             doc->undo.removeAllActions();
             param.reset();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = std::make_unique<FakeDocument>();
        auto param = doc->addParam("2", "8", "Tilt");
        param->createShortcutAndDefaultWithLabel(Text("top"));
        // Held by shared_ptr so the shortcut outlives its parameter and document.
        const std::shared_ptr<ZoKemShortcut> shortcut = param->linear_range()->topShortcut();
        ASSERT_TRUE(shortcut);
        c.drop(doc, param);

        EXPECT_EQ(shortcut->parent(), nullptr);
        EXPECT_THROW(shortcut->profile(), NoProfileFound);
        const Text before = shortcut->label();
        // Comparing the label with the value read before shows the detached setter throws without
        // changing it.
        EXPECT_THROW(shortcut->setLabel(Text("moved")), NoProfileFound);
        EXPECT_EQ(shortcut->label(), before) << "a failing setter changes nothing";
    }
}

// Setting the flag true keeps the very same listIndex object, while setting it false leaves a
// listIndex whose value is -1.
TEST(ProfileRoot, BasicFlagAndThe3DListIndex) {
    auto profile = ZoKemProfile::create();
    auto before = profile->info_3d()->listIndex();
    profile->setIsBasicProfile(true);
    EXPECT_TRUE(profile->isBasicProfile());
    EXPECT_TRUE(profile->info_3d()->listIndex().sameObject(before)) << "setting the flag leaves 3D alone";
    profile->setIsBasicProfile(false);
    EXPECT_FALSE(profile->isBasicProfile());
    EXPECT_EQ(profile->info_3d()->listIndex().value(), -1);
}

// Matching is exact and case-sensitive: "Moving_Head" and "LED" fail, and a null Text fails. The
// lists are separate, so a valid type such as "moving_head" is not a valid tag.
TEST(ProfileRoot, TypeAndTagValidation) {
    auto profile = ZoKemProfile::create();
    for (const auto& t : ZoKemProfile::fixtureTypes()) EXPECT_TRUE(profile->validateType(Text(t)));
    for (const auto& t : ZoKemProfile::tagValues()) EXPECT_TRUE(profile->validateTags(Text(t)));
    EXPECT_EQ(ZoKemProfile::fixtureTypes().size(), 5u);
    EXPECT_EQ(ZoKemProfile::tagValues().size(), 13u);
    EXPECT_FALSE(profile->validateType(Text("Moving_Head")));
    EXPECT_FALSE(profile->validateType(Text()));
    EXPECT_FALSE(profile->validateTags(Text("LED")));
    EXPECT_FALSE(profile->validateTags(Text("moving_head")));
}

// format and coherance both read "0.7", but coherance never appears in the XML, and a value set
// through setBits is not written in the opening tag.
TEST(ProfileRoot, FormatAndCoheranceAreNotWrittenExceptFormat) {
    auto profile = ZoKemProfile::create();
    EXPECT_EQ(profile->format(), "0.7");
    EXPECT_EQ(profile->coherance(), "0.7");
    profile->setBits(Text("16"));
    std::string xml = profile->toXML(0);
    EXPECT_EQ(xml.find("coherance"), std::string::npos);
    std::string opening = lines(xml)[1];
    EXPECT_EQ(opening.find("bits"), std::string::npos);
}
