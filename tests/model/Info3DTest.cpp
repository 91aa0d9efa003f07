/*
 * Tests the 3D-information element of a profile: its list index into five built-in model sets, and
 * how choosing an index copies one set's head, hook, yoke and whole file names and its draw
 * offset. It also checks how those choices register with the document's undo manager, how the
 * beam, draw and focus children split and rebuild composite values, and how everything is written
 * as XML. Tests that need undo build a FakeDocument and close each group with endEventGroup before
 * counting, undoing or redoing. The rest use a bare profile from ZoKemProfile::create, and
 * setCustomModel supplies a set of names that matches no built-in row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemPatch.h"

using platform::Number;
using platform::Text;

namespace {

// One row of expected values for a built-in model set, in list order. An absent Text() marks a set
// with no hook or yoke file, which is different from an empty string.
struct Entry {
    const char* offset;
    Text head, hook, yoke, whole;
};

// The built-in model sets, index 0 to 4.
const Entry kEntries[] = {
    {"0 0 24", Text("Generic Spot Medium Head.dwg"), Text("Generic Spot Medium Base.dwg"),
     Text("Generic Spot Medium Yoke.dwg"), Text("Generic Spot Medium Whole.dwg")},
    {"0 0 24", Text("Generic Wash Medium Head.dwg"), Text("Generic Wash Medium Base.dwg"),
     Text("Generic Wash Medium Yoke.dwg"), Text("Generic Wash Medium Whole.dwg")},
    {"0 0 0", Text("PAR.dwg"), Text(), Text(), Text("PAR.dwg")},
    {"0 0 0", Text("Generic Scanner.dwg"), Text(), Text(), Text("Generic Scanner.dwg")},
    {"0 0 0", Text("Object.dwg"), Text(), Text(), Text("Object.dwg")},
};

// Compares all four names and the draw offset, so a choice that updates only some of them still
// fails. EXPECT rather than ASSERT lets every mismatch in a row be reported.
void expectEntry(const ZoKemInfo3D& info, const Entry& e) {
    EXPECT_EQ(info.model_3d_head(), e.head);
    EXPECT_EQ(info.model_3d_hook(), e.hook);
    EXPECT_EQ(info.model_3d_yoke(), e.yoke);
    EXPECT_EQ(info.model_3d_whole(), e.whole);
    EXPECT_EQ(info.draw()->offset(), e.offset);
}

// Keeps the text up to and including the first newline. When there is no newline, find returns
// npos, npos + 1 wraps to 0 and the result is empty.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// None of these names is a built-in file name, so listIndex ends at -1. The offset "1 2 3" differs
// from every row, so a restore or an overwrite of the offset is always visible.
void setCustomModel(ZoKemInfo3D& info) {
    info.setModel_3d_head(Text("My Head.dwg"));
    info.setModel_3d_hook(Text("My Hook.dwg"));
    info.setModel_3d_yoke(Text("My Yoke.dwg"));
    info.setModel_3d_whole(Text("My Whole.dwg"));
    info.draw()->setOffset(Text("1 2 3"));
}

} // namespace

// A fresh element sits on row 2, whose hook and yoke are absent, so the info_3d tag carries only
// head and whole. modelList gives the five row labels in index order.
TEST(Info3D, FreshElementAndItsXml) {
    auto profile = ZoKemProfile::create();
    const auto& info = *profile->info_3d();
    EXPECT_EQ(info.listIndex().value(), 2);
    expectEntry(info, kEntries[2]);
    EXPECT_EQ(info.modelList(), (std::vector<std::string>{"Spot", "Wash", "PAR", "Mirror", "Object"}));
    EXPECT_EQ(info.toXML(1),
              "\t<info_3d model_3d_head=\"PAR.dwg\" model_3d_whole=\"PAR.dwg\">\n"
              "\t\t<focus travel_pan=\"520\" travel_tilt=\"240\" orthogonal_value_pan=\"32767\" "
              "orthogonal_value_tilt=\"32767\"/>\n"
              "\t\t<beam angle_range=\"5 10\" zoom_ratio=\"1:1\"/>\n"
              "\t\t<draw max_length=\"12000\" offset=\"0 0 0\"/>\n"
              "\t</info_3d>\n");
    // The profile ends with its 3D information, one level below itself.
    const std::string xml = profile->toXML(0);
    // The closing "</profile>\n" is 11 characters, so the tail taken here is exactly the depth-1
    // info_3d text plus that tag. It fails unless the 3D block is the profile's last child.
    EXPECT_EQ(xml.substr(xml.size() - info.toXML(1).size() - 11), info.toXML(1) + "</profile>\n");
}

// Each index gets a fresh document, so the undo count belongs to one choice only. A choice copies
// its row, keeps the index and counts as a basic model under one "Change 3D Model" action.
TEST(Info3D, ChoosingEachEntrySetsItsNamesAndOffset) {
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        FakeDocument doc;
        auto& info = *doc.profile->info_3d();
        info.setListIndex(Number::make(n));
        // Closing the group turns the choice into one countable undo action.
        doc.undo.endEventGroup();
        expectEntry(info, kEntries[n]);
        EXPECT_EQ(info.listIndex().value(), n);
        EXPECT_TRUE(info.isBasic3dModel());
        EXPECT_EQ(doc.undo.undoCount(), 1u);
        EXPECT_EQ(doc.undo.undoActionName(), "Change 3D Model");
    }
}

// Undo must bring back every field the choice overwrote, and the very Number object held before,
// not just an equal value.
TEST(Info3D, UndoOfAChoiceRestoresTheWholePreviousState) {
    FakeDocument doc;
    auto& info = *doc.profile->info_3d();
    setCustomModel(info);
    const Number customIndex = info.listIndex();
    // Stops here if the custom names did not take the index off the list, since every later check
    // assumes the choice started from -1.
    ASSERT_EQ(customIndex.value(), -1);

    info.setListIndex(Number::make(0));
    doc.undo.endEventGroup();
    expectEntry(info, kEntries[0]);

    doc.undo.undo();
    EXPECT_EQ(info.model_3d_head(), "My Head.dwg");
    EXPECT_EQ(info.model_3d_hook(), "My Hook.dwg");
    EXPECT_EQ(info.model_3d_yoke(), "My Yoke.dwg");
    EXPECT_EQ(info.model_3d_whole(), "My Whole.dwg");
    EXPECT_EQ(info.draw()->offset(), "1 2 3");
    // sameObject compares identity, so this holds only if undo reinstates the stored Number
    // itself.
    EXPECT_TRUE(info.listIndex().sameObject(customIndex));
    EXPECT_EQ(doc.undo.redoActionName(), "Change 3D Model");

    doc.undo.redo();
    expectEntry(info, kEntries[0]);
    EXPECT_EQ(info.listIndex().value(), 0);
    EXPECT_EQ(doc.undo.undoActionName(), "Change 3D Model");
}

// Two choices in separate groups give two actions. Each undo steps back one: first to row 0, then
// to the fresh row 2.
TEST(Info3D, SuccessiveChoicesUndoOneAtATime) {
    FakeDocument doc;
    auto& info = *doc.profile->info_3d();
    info.setListIndex(Number::make(0));
    doc.undo.endEventGroup();
    info.setListIndex(Number::make(3));
    doc.undo.endEventGroup();
    expectEntry(info, kEntries[3]);
    // Row 3 has no hook or yoke either, so only head and whole appear on the opening tag.
    EXPECT_EQ(firstLine(info.toXML(0)),
              "<info_3d model_3d_head=\"Generic Scanner.dwg\" model_3d_whole=\"Generic Scanner.dwg\">\n");
    doc.undo.undo();
    expectEntry(info, kEntries[0]);
    EXPECT_EQ(info.listIndex().value(), 0);
    doc.undo.undo();
    expectEntry(info, kEntries[2]);
    EXPECT_EQ(info.listIndex().value(), 2);
}

// Setting the Number object already held registers nothing. A new Number with the same value
// registers one action and is stored, while the names and offset stay on row 1.
TEST(Info3D, ReselectingTheEntryInUse) {
    FakeDocument doc;
    auto& info = *doc.profile->info_3d();
    info.setListIndex(Number::make(1));
    doc.undo.endEventGroup();
    const Number held = info.listIndex();
    info.setListIndex(held);  // the very object: nothing
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), 1u);

    const Number again = Number::make(1);
    info.setListIndex(again);  // an equal number object: one action, nothing else changes
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), 2u);
    EXPECT_EQ(doc.undo.undoActionName(), "Change 3D Model");
    expectEntry(info, kEntries[1]);
    EXPECT_TRUE(info.listIndex().sameObject(again));
}

// Two ways the index can change without a row being applied: clearing the profile's basic flag,
// and setting an index outside 0 to 4.
TEST(Info3D, IndexOffTheListKeepsTheProfilesOwnModel) {
    FakeDocument doc;
    auto& info = *doc.profile->info_3d();
    setCustomModel(info);
    info.setListIndex(Number::make(2));
    doc.undo.endEventGroup();
    expectEntry(info, kEntries[2]);

    // Clearing the basic flag takes the 3D information off the list without applying a row.
    doc.profile->setIsBasicProfile(false);
    // The flag change sets the index to -1 under the same "Change 3D Model" name but leaves row
    // 2's names and offset in place.
    doc.undo.endEventGroup();
    EXPECT_EQ(info.listIndex().value(), -1);
    expectEntry(info, kEntries[2]);
    EXPECT_EQ(doc.undo.undoActionName(), "Change 3D Model");
    doc.undo.undo();
    EXPECT_EQ(info.listIndex().value(), 2);

    // This second undo reverses the choice of row 2, and the custom names are then applied again
    // for the loop.
    doc.undo.undo();
    setCustomModel(info);
    // Both -1 and the out-of-range 5 and -7 are stored exactly as given. None of them selects a
    // row, so the custom head, whole and offset survive each one.
    for (long long n : {-1LL, 5LL, -7LL}) {
        info.setListIndex(Number::make(n));
        EXPECT_EQ(info.listIndex().value(), n);
        EXPECT_EQ(info.model_3d_head(), "My Head.dwg");
        EXPECT_EQ(info.model_3d_whole(), "My Whole.dwg");
        EXPECT_EQ(info.draw()->offset(), "1 2 3");
    }
}

// setListIndexNoUndo applies a row but registers nothing. After the profile is detached from its
// document, setListIndex still applies the row, with no call on the document and no undo.
TEST(Info3D, ChoiceWithoutUndoAndWithoutDocument) {
    FakeDocument doc;
    auto& info = *doc.profile->info_3d();
    info.setListIndexNoUndo(Number::make(4));
    expectEntry(info, kEntries[4]);
    EXPECT_FALSE(doc.undo.canUndo());

    doc.profile->setMyDoc(nullptr);
    // A snapshot of the fake's call counter, so the check after the choice can show the detached
    // profile made no call on it.
    const int calls = doc.calls;
    info.setListIndex(Number::make(0));
    expectEntry(info, kEntries[0]);
    EXPECT_EQ(doc.calls, calls);
    EXPECT_FALSE(doc.undo.canUndo());
}

// Each name setter sets the index from indexForString of the name just given and ignores the other
// three. For example, whole "Object.dwg" gives 4 even though the head is "PAR.dwg".
TEST(Info3D, ListIndexFollowsTheModelNames) {
    auto profile = ZoKemProfile::create();
    auto& info = *profile->info_3d();
    info.setModel_3d_hook(Text("Other Hook.dwg"));
    EXPECT_EQ(info.listIndex().value(), -1);
    info.setModel_3d_head(Text("Custom.dwg"));
    EXPECT_EQ(info.listIndex().value(), -1);
    info.setModel_3d_head(Text("PAR.dwg"));
    EXPECT_EQ(info.listIndex().value(), 2) << "whatever the other names are";
    info.setModel_3d_whole(Text("Object.dwg"));
    EXPECT_EQ(info.listIndex().value(), 4);
    info.setModel_3d_yoke(Text("Generic Spot Medium Yoke.dwg"));
    EXPECT_EQ(info.listIndex().value(), 0);
    const Number zero = info.listIndex();
    info.setModel_3d_head(Text("Generic Spot Medium Head.dwg"));
    // Setting a head that maps to the index already held keeps the same Number object.
    EXPECT_TRUE(info.listIndex().sameObject(zero)) << "an unchanged value keeps the number object";
    info.setModel_3d_hook(Text());
    EXPECT_EQ(info.listIndex().value(), -1);
    // An absent hook over an absent hook leaves the index at -1.
    info.setModel_3d_hook(Text());  // absent over absent: nothing
    EXPECT_EQ(info.listIndex().value(), -1);
}

// Matching is exact and case-sensitive against any of a set's four file names, so "Base" maps to
// its set. An empty string, an absent Text and a name no set uses all give -1.
TEST(Info3D, IndexForString) {
    struct Case {
        Text name;
        int index;
    };
    const Case cases[] = {
        {Text("Generic Spot Medium Head.dwg"), 0},  {Text("Generic Spot Medium Base.dwg"), 0},
        {Text("Generic Spot Medium Yoke.dwg"), 0},  {Text("Generic Spot Medium Whole.dwg"), 0},
        {Text("Generic Wash Medium Head.dwg"), 1},  {Text("Generic Wash Medium Base.dwg"), 1},
        {Text("Generic Wash Medium Yoke.dwg"), 1},  {Text("Generic Wash Medium Whole.dwg"), 1},
        {Text("PAR.dwg"), 2},                       {Text("Generic Scanner.dwg"), 3},
        {Text("Object.dwg"), 4},                    {Text("generic wash medium base.dwg"), -1},
        {Text("par.dwg"), -1},                      {Text("Generic Spot Medium Hook.dwg"), -1},
        {Text(""), -1},                             {Text(), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoKemInfo3D::indexForString(c.name), c.index) << c.name.str();
}

// Only the head decides: each of the five head names is basic. A whole or hook file of a set used
// as the head is not basic, and the whole being custom changes nothing.
TEST(Info3D, IsBasic3dModelLooksAtTheHeadOnly) {
    auto profile = ZoKemProfile::create();
    auto& info = *profile->info_3d();
    struct Case {
        Text head;
        bool basic;
    };
    const Case cases[] = {
        {Text("Generic Spot Medium Head.dwg"), true}, {Text("Generic Wash Medium Head.dwg"), true},
        {Text("PAR.dwg"), true},                      {Text("Generic Scanner.dwg"), true},
        {Text("Object.dwg"), true},                   {Text("Generic Spot Medium Whole.dwg"), false},
        {Text("Generic Wash Medium Base.dwg"), false}, {Text("Custom.dwg"), false},
        {Text(), false},
    };
    // A custom whole name is set first so that no case can pass by relying on the whole.
    info.setModel_3d_whole(Text("Custom Whole.dwg"));
    for (const auto& c : cases) {
        info.setModel_3d_head(c.head);
        EXPECT_EQ(info.isBasic3dModel(), c.basic) << c.head.str();
    }
}

// angle_range is "min max" joined by one space and zoom_ratio is "antecedent:consequent". Setting
// a part rebuilds its composite, and setting a composite splits it into parts. For example, max 30
// over "5 10" gives "5 30".
TEST(Info3D, BeamPartsRebuildTheirComposite) {
    auto profile = ZoKemProfile::create();
    auto& beam = *profile->info_3d()->beam();
    EXPECT_EQ(beam.rangeMin(), "5");
    EXPECT_EQ(beam.rangeMax(), "10");
    EXPECT_EQ(beam.ratioAntecedent(), "1");
    EXPECT_EQ(beam.ratioConsequent(), "1");

    beam.setRangeMax(Text("30"));
    EXPECT_EQ(beam.angle_range(), "5 30");
    beam.setRangeMin(Text("2"));
    EXPECT_EQ(beam.angle_range(), "2 30");
    beam.setRatioAntecedent(Text("4"));
    EXPECT_EQ(beam.zoom_ratio(), "4:1");
    beam.setRatioConsequent(Text("9"));
    EXPECT_EQ(beam.zoom_ratio(), "4:9");
    EXPECT_EQ(beam.angle_range(), "2 30") << "the composites are independent";

    beam.setAngle_range(Text("7 12"));
    EXPECT_EQ(beam.rangeMin(), "7");
    EXPECT_EQ(beam.rangeMax(), "12");
    beam.setZoom_ratio(Text("1:6"));
    EXPECT_EQ(beam.ratioAntecedent(), "1");
    EXPECT_EQ(beam.ratioConsequent(), "6");
}

// Composites are split at every single separator. The first two pieces become the parts, further
// pieces are dropped and missing pieces read as empty. A rebuild always joins exactly two parts
// with one separator.
TEST(Info3D, BeamCompositesWithTooManyOrTooFewParts) {
    struct Case {
        const char* composite;  // given to setAngle_range (spaces) and, with ':' for ' ', setZoom_ratio
        const char* part0;
        const char* part1;
        const char* afterFirst;   // composite after setting the first part to "8"
        const char* afterSecond;  // then after setting the second part to "9"
    };
    const Case cases[] = {
        {"5 10 15", "5", "10", "8 10", "8 9"},  // the third part is lost
        {"5", "5", "", "8 ", "8 9"},             // a missing part is empty
        {"", "", "", "8 ", "8 9"},
        {"5  10", "5", "", "8 ", "8 9"},         // split at every single separator
        {" 10", "", "10", "8 10", "8 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.composite);
        auto profile = ZoKemProfile::create();
        auto& beam = *profile->info_3d()->beam();
        // Turns the space form of a case into the colon form, so the same table also drives
        // zoom_ratio.
        auto colons = [](std::string s) {
            for (char& ch : s)
                if (ch == ' ') ch = ':';
            return s;
        };

        beam.setAngle_range(Text(c.composite));
        EXPECT_EQ(beam.rangeMin(), c.part0);
        EXPECT_EQ(beam.rangeMax(), c.part1);
        beam.setRangeMin(Text("8"));
        EXPECT_EQ(beam.angle_range(), c.afterFirst);
        beam.setRangeMax(Text("9"));
        EXPECT_EQ(beam.angle_range(), c.afterSecond);

        beam.setZoom_ratio(Text(colons(c.composite)));
        EXPECT_EQ(beam.ratioAntecedent(), c.part0);
        EXPECT_EQ(beam.ratioConsequent(), c.part1);
        beam.setRatioAntecedent(Text("8"));
        EXPECT_EQ(beam.zoom_ratio().str(), colons(c.afterFirst));
        beam.setRatioConsequent(Text("9"));
        EXPECT_EQ(beam.zoom_ratio().str(), colons(c.afterSecond));
    }
}

// An absent composite is written as "(null)", yet its parts read as empty and rebuild as empty
// text. So min "3" gives "3 ", consequent "2" gives ":2", and clearing both parts of "5 10" leaves
// " ".
TEST(Info3D, AbsentCompositeOrPartNeverWritesNullInsideTheComposite) {
    auto profile = ZoKemProfile::create();
    auto& beam = *profile->info_3d()->beam();
    beam.setAngle_range(Text());
    beam.setZoom_ratio(Text());
    EXPECT_EQ(beam.toXML(0), "<beam angle_range=\"(null)\" zoom_ratio=\"(null)\"/>\n");
    EXPECT_EQ(beam.rangeMin(), "");
    EXPECT_EQ(beam.ratioConsequent(), "");
    beam.setRangeMin(Text("3"));
    beam.setRatioConsequent(Text("2"));
    EXPECT_EQ(beam.angle_range(), "3 ");
    EXPECT_EQ(beam.zoom_ratio(), ":2");

    beam.setAngle_range(Text("5 10"));
    beam.setRangeMax(Text());
    EXPECT_EQ(beam.angle_range(), "5 ");
    beam.setRangeMin(Text());
    EXPECT_EQ(beam.angle_range(), " ");
}

// Checks attribute order and omission rules of the three writers, and that the depth argument is
// the number of leading tabs.
TEST(Info3D, WriterAttributesAndDepths) {
    auto profile = ZoKemProfile::create();
    auto& info = *profile->info_3d();

    // A hook alone is not written. Hook and yoke appear only when both are held, even as empty
    // text, and then hook comes before yoke.
    info.setModel_3d_hook(Text("Hook.dwg"));  // a hook without a yoke: neither is written
    EXPECT_EQ(firstLine(info.toXML(0)), "<info_3d model_3d_head=\"PAR.dwg\" model_3d_whole=\"PAR.dwg\">\n");
    info.setModel_3d_yoke(Text(""));  // both held (even empty): both written, hook first
    EXPECT_EQ(firstLine(info.toXML(0)),
              "<info_3d model_3d_head=\"PAR.dwg\" model_3d_whole=\"PAR.dwg\" model_3d_hook=\"Hook.dwg\" "
              "model_3d_yoke=\"\">\n");

    // An absent head is still written, as "(null)".
    info.setModel_3d_head(Text());
    EXPECT_EQ(firstLine(info.toXML(0)),
              "<info_3d model_3d_head=\"(null)\" model_3d_whole=\"PAR.dwg\" model_3d_hook=\"Hook.dwg\" "
              "model_3d_yoke=\"\">\n");

    auto& draw = *info.draw();
    EXPECT_EQ(draw.toXML(3), "\t\t\t<draw max_length=\"12000\" offset=\"0 0 0\"/>\n");
    // An empty offset is written as empty. An absent offset is left out, while an absent
    // max_length is written as "(null)".
    draw.setOffset(Text(""));
    EXPECT_EQ(draw.toXML(0), "<draw max_length=\"12000\" offset=\"\"/>\n");
    draw.setOffset(Text());
    draw.setMax_length(Text());
    EXPECT_EQ(draw.toXML(0), "<draw max_length=\"(null)\"/>\n");

    info.focus()->setTravel_tilt(Text());
    EXPECT_EQ(info.focus()->toXML(0),
              "<focus travel_pan=\"520\" travel_tilt=\"(null)\" orthogonal_value_pan=\"32767\" "
              "orthogonal_value_tilt=\"32767\"/>\n");
}

// Ampersand, double quote and angle brackets in names and child values must come out as entities.
// The result must parse both on its own and next to the patch element.
TEST(Info3D, OutputIsEscapedAndWellFormed) {
    auto profile = ZoKemProfile::create();
    auto& info = *profile->info_3d();
    info.setModel_3d_head(Text("A & B \"<head>\".dwg"));
    info.setModel_3d_hook(Text("'hook'.dwg"));
    info.setModel_3d_yoke(Text("y>.dwg"));
    info.focus()->setTravel_pan(Text("<5>"));
    info.beam()->setAngle_range(Text("1 & 2"));
    info.draw()->setOffset(Text("\"x\""));
    const std::string xml = info.toXML(1);
    EXPECT_NE(xml.find("model_3d_head=\"A &amp; B &quot;&lt;head&gt;&quot;.dwg\""), std::string::npos);
    EXPECT_NE(xml.find("travel_pan=\"&lt;5&gt;\""), std::string::npos);
    EXPECT_TRUE(xmlIsWellFormed(xml));
    // The wrapper gives the two sibling blocks one root so they can be checked as one document.
    EXPECT_TRUE(xmlIsWellFormed("<r>\n" + profile->patch()->toXML(1) + xml + "</r>\n"));
}
