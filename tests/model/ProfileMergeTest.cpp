/*
 * Tests ProfileMerge, which writes an edited ZoKemProfile model back onto the XML text it was
 * loaded from and keeps what the model does not hold. Each case follows one path: load the input
 * with ZoKemProfileLoader, change the model through its setters, call ProfileMerge::mergeEdits
 * with the same model and the original text, then compare the result byte for byte with an
 * expected file or string. Many cases also merge the output a second time onto the same model and
 * require identical bytes, so nothing accumulates across saves. Other tests check parameter lookup
 * by channel number, error reporting and the nesting limit, entity expansion, and that no
 * truncated prefix of a valid file merges.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/DetermineProfileType.h"
#include "model/ProfileMerge.h"
#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfileLoader.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ZoKemStep.h"

using platform::Text;

namespace {

// Returns the whole file as raw bytes, which the tests use both as merge input and as expected
// output. A file that cannot be opened gives an empty string, so a missing fixture shows up as a
// failed comparison rather than a crash.
std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes as stored, line endings included, which the byte-for-byte
    // EXPECT_EQ on merged output depends on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fixture directory under the TINDRA_TEST_DATA build macro. The trailing slash lets callers append
// a bare file name.
const std::string kMergeData = std::string(TINDRA_TEST_DATA) + "/merge/";

// Linear scan that returns the first parameter whose dmx_channel() equals the given text, or
// nullptr when none does. Callers dereference the result unchecked, so each channel they ask for
// must exist in the loaded fixture. This is an exact text match, unlike
// ProfileMerge::getParamWithDMXChannel, which matches "03" to "3".
std::shared_ptr<ZoKemParam> paramOnChannel(const ZoKemProfile& profile, const char* channel) {
    for (const auto& p : profile.mappings()->params())
        if (p->dmx_channel() == channel) return p;
    return nullptr;
}

// The edits a user makes to the library wash profile, all through the model's setters with the
// document attached, as the editor's panes make them.
void editWashProfile(FakeDocument& doc) {
    // The profile is owned by the FakeDocument, so every setter below runs with that document
    // attached.
    ZoKemProfile& p = *doc.profile;
    p.setName(Text("Lumen 300 Wash & Beam"));
    p.setShort_name(Text("LM300B"));
    p.setOption(Text("Ext <16 bit>"));

    // Appends one edit record after setting the modification stamp. The reload test expects four
    // records with this one at index 3, so the fixture must already hold three.
    p.chronicle()->setMod_date(Text("2024-05-06T07:08:09+00:00"));
    auto edit = p.chronicle()->addEditsObject();
    edit->setDts(Text("2024-05-06T07:08:09+00:00"));
    edit->setEditText(Text("Pan label \"P&T\", zoom moved"));

    // The note contains markup characters and ends in a line break. After the merge and a reload
    // it comes back without the trailing line break, as the second test checks.
    p.patch()->notation()->comment()->setComment(Text("Needs firmware 3.4 <or later> & a fan check\n"));

    // Channel 3 is the pan parameter. Its new short label contains an ampersand, so the merged
    // attribute must be escaped and still read back as "P&T".
    auto pan = paramOnChannel(p, "3");
    pan->setShort_label(Text("P&T"));
    pan->setHome_value(Text("30000"));
    // Read from the `label` attribute; the file has no short_label or home_value of its own.
    paramOnChannel(p, "7")->setShort_label(Text("Colour"));
    // Sets only the reverse flag on channel 5. The reload test checks that this boolean survives
    // the round trip.
    paramOnChannel(p, "5")->setReverse(true);
    // The zoom moves to channel 11 and the gobo is removed: their elements keep the file's values.
    auto zoom = paramOnChannel(p, "10");
    zoom->setDmx_channel(Text("11"));
    zoom->setShort_label(Text("Zm"));
    // Removes the parameter on channel 8 by index, going through the mappings' own removal method
    // rather than erasing from the vector directly.
    auto& params = p.mappings()->params();
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i]->dmx_channel() == "8") p.mappings()->removeObjectFromParamsAtIndex(i);
    // The new label "PanF" is expected back verbatim on channel 4 after the reload.
    paramOnChannel(p, "4")->setShort_label(Text("PanF"));
    // An absent label: the file's own label stays.
    paramOnChannel(p, "14")->setShort_label(Text());

    // strikeMacro() must already exist in the fixture, since it is dereferenced unchecked. The
    // reload expects three macro objects, so the fixture's strike macro holds two before this step
    // is added.
    auto strike = p.control_macros()->strikeMacro();
    // The new step is built with the macro as its argument, then inserted at
    // countOfMacroObjects(), which puts it after the existing steps.
    auto step = ZoKemElementObject::create<ZoKemStep>(strike.get());
    step->setParam_name(Text("Shutter"));
    step->setValue(Text("255"));
    strike->insertObjectInMacroObjectsAtIndex(step, strike->countOfMacroObjects());

    // Three 3D values change. The reload reads the beam angle_range as "8 45", so setRangeMax
    // writes the second number of angle_range and leaves the file's first number as it was.
    p.info_3d()->focus()->setTravel_pan(Text("520"));
    p.info_3d()->beam()->setRangeMax(Text("45"));
    p.info_3d()->draw()->setMax_length(Text("15000"));
}

// Bundles the unmerged file text, the loaded model and the document that owns the edits. The input
// is kept because mergeEdits needs the original bytes. The document is held through unique_ptr so
// the struct can be returned by value.
struct EditedWash {
    std::string input;
    std::shared_ptr<ZoKemProfile> profile;
    std::unique_ptr<FakeDocument> doc;
};

// Order matters: the file is read, loaded into a model, the model is attached to a FakeDocument,
// and only then edited, so every edit goes through the document.
EditedWash loadAndEditWash() {
    EditedWash w;
    w.input = readFile(kMergeData + "sanctioned_wash.ZoCtrl");
    w.profile = ZoKemProfileLoader::profileWithData(w.input);
    w.doc = std::make_unique<FakeDocument>(w.profile);
    editWashProfile(*w.doc);
    return w;
}

} // namespace

// Checks the whole edited library profile against a stored expected file, byte for byte.
TEST(ProfileMerge, EditedLibraryProfileMatchesTheExpectedFile) {
    EditedWash w = loadAndEditWash();
    // Precondition: the fixture must not load as a basic profile, so this exercises the
    // sanctioned-profile path.
    ASSERT_FALSE(w.profile->isBasicProfile());
    const ProfileMergeResult merged = ProfileMerge::mergeEdits(w.profile, w.input);
    // ASSERT stops the test on failure and prints the merge's error message, so the byte
    // comparison below never runs on a failed merge.
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_TRUE(merged.error.empty());
    // Any change in indentation, attribute order or escaping in the merge shows up here as a
    // mismatch against the stored file.
    EXPECT_EQ(merged.xml, readFile(kMergeData + "sanctioned_wash.merged.ZoCtrl"));
    EXPECT_TRUE(xmlIsWellFormed(merged.xml));
}

// Checks idempotence on the large fixture and that loading the merged file gives back each edit
// made in editWashProfile.
TEST(ProfileMerge, MergedFileCarriesTheEditsAndMergesAgainUnchanged) {
    EditedWash w = loadAndEditWash();
    const ProfileMergeResult first = ProfileMerge::mergeEdits(w.profile, w.input);
    ASSERT_TRUE(first.ok) << first.error;

    // Saving the merged file again (the document keeps the bytes it saved) changes nothing, and
    // the profile keeps a single profile_editor element.
    const ProfileMergeResult second = ProfileMerge::mergeEdits(w.profile, first.xml);
    // The second merge takes the first merge's output as its input, with the model unchanged.
    ASSERT_TRUE(second.ok) << second.error;
    // Equal bytes mean the second merge adds, moves and re-escapes nothing.
    EXPECT_EQ(second.xml, first.xml);
    // Counts profile_editor elements at one tab of indent, that is, direct children of the root
    // profile. The next search starts one byte past the last hit, so no match is counted twice.
    std::size_t markers = 0;
    for (std::size_t at = second.xml.find("\n\t<profile_editor "); at != std::string::npos;
         at = second.xml.find("\n\t<profile_editor ", at + 1))
        ++markers;
    EXPECT_EQ(markers, 1u);

    // Loading the merged file gives back every edit.
    auto reloaded = ZoKemProfileLoader::profileWithData(first.xml);
    EXPECT_FALSE(reloaded->isBasicProfile());
    EXPECT_EQ(reloaded->name(), "Lumen 300 Wash & Beam");
    EXPECT_EQ(reloaded->short_name(), "LM300B");
    EXPECT_EQ(reloaded->option(), "Ext <16 bit>");
    // The merged file carries manufacturer "Basic Profile" even though the user never set it. The
    // small cases show the same value replacing an input manufacturer of "M".
    EXPECT_EQ(reloaded->manufacturer(), "Basic Profile");
    EXPECT_EQ(reloaded->chronicle()->mod_date(), "2024-05-06T07:08:09+00:00");
    // Three records from the fixture plus the one editWashProfile added.
    ASSERT_EQ(reloaded->chronicle()->countOfEdits(), 4u);
    EXPECT_EQ(reloaded->chronicle()->edits()[3]->editText(), "Pan label \"P&T\", zoom moved");
    // The note's trailing line break is gone after the merge and reload.
    EXPECT_EQ(reloaded->patch()->notation()->comment()->comment(), "Needs firmware 3.4 <or later> & a fan check");
    EXPECT_EQ(paramOnChannel(*reloaded, "3")->short_label(), "P&T");
    EXPECT_EQ(paramOnChannel(*reloaded, "3")->home_value(), "30000");
    EXPECT_EQ(paramOnChannel(*reloaded, "7")->short_label(), "Colour");
    EXPECT_TRUE(paramOnChannel(*reloaded, "5")->reverse());
    EXPECT_EQ(paramOnChannel(*reloaded, "4")->short_label(), "PanF");
    // Setting an empty Text on channel 14 left the file's own label, "Fan", in place.
    EXPECT_EQ(paramOnChannel(*reloaded, "14")->short_label(), "Fan");
    // The moved zoom's element kept its file channel and label, so the reload still finds "Zoom"
    // on channel 10.
    EXPECT_EQ(paramOnChannel(*reloaded, "10")->short_label(), "Zoom");
    ASSERT_TRUE(reloaded->control_macros()->strikeMacro());
    // The two steps from the fixture plus the step appended in editWashProfile.
    EXPECT_EQ(reloaded->control_macros()->strikeMacro()->countOfMacroObjects(), 3u);
    EXPECT_EQ(reloaded->info_3d()->focus()->travel_pan(), "520");
    // The merged angle_range keeps the file's first number and takes the new range max as its
    // second.
    EXPECT_EQ(reloaded->info_3d()->beam()->angle_range(), "8 45");
    EXPECT_EQ(reloaded->info_3d()->draw()->max_length(), "15000");
}

namespace {

// Every merged output starts with this UTF-8 declaration. expectMerged prepends it to each
// expected string, and it replaces declarations in other encodings or without one.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The line the merge inserts as the first child of a profile that has no profile_editor of its
// own. For a profile nested deeper, the expected strings add tabs in front of it.
const std::string kMarker = "\t<profile_editor profile_type=\"User Edited Sanctioned Profile\"/>\n";

// Like paramOnChannel but with any predicate, so cases can also pick entries whose channel is
// null.
std::shared_ptr<ZoKemParam> firstParam(const ZoKemProfile& profile, const std::function<bool(const ZoKemParam&)>& test) {
    for (const auto& p : profile.mappings()->params())
        if (test(*p)) return p;
    return nullptr;
}

// One table-driven case. `what` labels the SCOPED_TRACE, `edit` may be null to merge the model
// unchanged, and `expected` omits the kHead declaration.
struct MergeCase {
    const char* what;
    std::string input;
    std::function<void(ZoKemProfile&)> edit;
    std::string expected;
};

} // namespace

namespace {

// Merges the case's input onto the model loaded from it and edited, and checks the merged XML;
// the model, for more merges.
std::shared_ptr<ZoKemProfile> expectMerged(const MergeCase& c, ProfileMergeResult& merged) {
    // Each case loads its own model, so the cases in one table do not share state.
    auto profile = ZoKemProfileLoader::profileWithData(c.input);
    if (c.edit) c.edit(*profile);
    // The merge runs over the same text the model was loaded from, the same way the document
    // saves.
    merged = ProfileMerge::mergeEdits(profile, c.input);
    EXPECT_TRUE(merged.ok) << merged.error;
    // The expected output is the UTF-8 declaration followed by the case's string, with tab
    // indentation and one element per line.
    EXPECT_EQ(merged.xml, kHead + c.expected);
    EXPECT_TRUE(xmlIsWellFormed(merged.xml));
    // Checks that no null value was written as the text "(null)" anywhere in the output.
    EXPECT_EQ(merged.xml.find("(null)"), std::string::npos);
    // The edited model is returned so expectMerge can merge again onto the same state. The result
    // comes back through the out parameter.
    return profile;
}

} // namespace

// Small sanctioned inputs, each loaded into the model, edited and merged back.
TEST(ProfileMerge, KeepsWhatTheModelDoesNotHold) {
    // Cases for what the merge keeps unchanged: attribute order and escapes, the encoding, empty
    // elements, CDATA, chronicle records, notes, parameters, encoders, macros, wrapping elements,
    // and elements of handled names that sit outside the profile.
    const MergeCase cases[] = {
        {"values are escaped; attributes keep their order; tabs and line breaks in attributes stay",
         "<profile x=\"&lt;&quot;&gt;\" name=\"A&amp;B\" y=\"a&#9;b&#10;c\" manufacturer=\"M\">"
         "<note>1 &lt; 2 &amp;&amp; 3 &gt; 2</note></profile>",
         [](ZoKemProfile& p) { p.setName(Text("\"Q\" <&>")); },
         "<profile x=\"&lt;&quot;&gt;\" name=\"&quot;Q&quot; &lt;&amp;&gt;\" y=\"a&#9;b&#10;c\" "
         "manufacturer=\"Basic Profile\">\n" + kMarker +
             "\t<note>\n\t\t1 &lt; 2 &amp;&amp; 3 &gt; 2\n\t</note>\n</profile>\n"},
        {"a file in another encoding is written in UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><profile maker=\"Caf\xe9\"><t>\xb5s</t></profile>", nullptr,
         "<profile maker=\"Caf\xc3\xa9\">\n" + kMarker + "\t<t>\n\t\t\xc2\xb5s\n\t</t>\n</profile>\n"},
        {"an element of the empty-element list keeps the children and text it has",
         "<profile><palette/><palette></palette><palette> \n </palette>"
         "<palette name=\"P\"><value select=\"1\"/><value select=\"2\"></value></palette>"
         "<value>text</value><group_of_values><!-- none --></group_of_values></profile>",
         nullptr,
         "<profile>\n" + kMarker +
             "\t<palette/>\n\t<palette/>\n\t<palette/>\n"
             "\t<palette name=\"P\">\n\t\t<value select=\"1\"/>\n\t\t<value select=\"2\"/>\n\t</palette>\n"
             "\t<value>\n\t\ttext\n\t</value>\n\t<group_of_values>\n\t\t<!-- none -->\n\t</group_of_values>\n</profile>\n"},
        {"character data sections are kept as text",
         "<profile><info><![CDATA[a <b> & c]]></info></profile>", nullptr,
         "<profile>\n" + kMarker + "\t<info>\n\t\ta &lt;b&gt; &amp; c\n\t</info>\n</profile>\n"},
        {"a chronicle without edit elements gets no edit records",
         "<profile name=\"N\"><profile_editor profile_type=\"User Edited Sanctioned Profile\"/>"
         "<chronicle status=\"x\"/></profile>",
         [](ZoKemProfile& p) { p.chronicle()->addEditsObject(); },
         "<profile name=\"N\">\n" + kMarker + "\t<chronicle status=\"b\">\n\t</chronicle>\n</profile>\n"},
        {"the model's edit records stand once in place of the first edit element",
         "<profile><chronicle mod_date=\"D\"><edit person=\"A\" dts=\"1\">one</edit><note/>"
         "<edit person=\"B\" dts=\"2\"><sub/>two</edit></chronicle></profile>",
         [](ZoKemProfile& p) {
             // Changes the chronicle's mod_date attribute, which the expected output shows in
             // place of "D".
             p.chronicle()->setMod_date(Text("E"));
             // The second record's text changes. The expected output writes the new text before
             // its kept <sub> child, and writes the record in place of the first edit element,
             // ahead of <note>.
             p.chronicle()->edits()[1]->setEditText(Text("second"));
         },
         "<profile>\n" + kMarker +
             "\t<chronicle mod_date=\"E\">\n\t\t<edit person=\"A\" dts=\"1\">one</edit>\n"
             "\t\t<edit person=\"B\" dts=\"2\">second<sub></sub></edit>\n\t\t<note>\n\t\t</note>\n\t</chronicle>\n"
             "</profile>\n"},
        {"an absent note keeps the file's own text",
         "<profile><patch><notation><comment a=\"1\">Keep &amp; me</comment></notation></patch></profile>",
         [](ZoKemProfile& p) { p.patch()->notation()->comment()->setComment(Text()); },
         "<profile>\n" + kMarker +
             "\t<patch>\n\t\t<notation>\n\t\t\t<comment a=\"1\">Keep &amp; me</comment>\n\t\t</notation>\n"
             "\t</patch>\n</profile>\n"},
        {"an emptied note empties the comment",
         "<profile><patch><notation><comment>Old</comment></notation></patch></profile>",
         [](ZoKemProfile& p) { p.patch()->notation()->comment()->setComment(Text("  ")); },
         "<profile>\n" + kMarker +
             "\t<patch>\n\t\t<notation>\n\t\t\t<comment></comment>\n\t\t</notation>\n\t</patch>\n</profile>\n"},
        {"no note in the model nor in the file writes an empty comment",
         "<profile><patch><notation><comment/></notation></patch></profile>", nullptr,
         "<profile>\n" + kMarker +
             "\t<patch>\n\t\t<notation>\n\t\t\t<comment></comment>\n\t\t</notation>\n\t</patch>\n</profile>\n"},
        {"parameters and reference entries are found by channel; a parameter's short label and home value "
         "come first; unmatched ones keep their values",
         "<profile><mappings>"
         "<param param_name=\"Pan\" short_label=\"Pan\" dmx_channel=\"1\" bits=\"8\" home_value=\"0\"/>"
         "<reference short_label=\"R0\" dmx_channel=\"0\"/><reference short_label=\"Rx\"/>"
         "<param param_name=\"Iris\" short_label=\"Iris\" dmx_channel=\"2\" bits=\"8\"/>"
         "<reference short_label=\"R3\" dmx_channel=\"3\"/>"
         "<param param_name=\"Intensity\" short_label=\"I\" dmx_channel=\"9\" home_value=\"5\"/>"
         "</mappings></profile>",
         [](ZoKemProfile& p) {
             // Pan on channel 1 gets both values. The expected output moves short_label and
             // home_value to the front of its attributes.
             auto pan = firstParam(p, [](const ZoKemParam& e) { return e.dmx_channel() == "1"; });
             pan->setShort_label(Text("PP"));
             pan->setHome_value(Text("7"));
             // Edits the entry on channel 0. Its element still reads R0 in the expected output,
             // matching LooksUpParametersByChannelValue, where channel "0" finds no entry.
             firstParam(p, [](const ZoKemParam& e) { return e.dmx_channel() == "0"; })->setShort_label(Text("Z0"));
             // Edits the entry with no channel. Its element keeps "Rx", since a null channel finds
             // nothing.
             firstParam(p, [](const ZoKemParam& e) { return e.dmx_channel().isNull(); })->setShort_label(Text("ZX"));
             auto iris = firstParam(p, [](const ZoKemParam& e) { return e.dmx_channel() == "2"; });
             // Both values of Iris are set to absent Text, so its element keeps the file's short
             // label and gains no home_value.
             iris->setShort_label(Text());
             iris->setHome_value(Text());
             // Removes an entry by index. Every input element still appears in the expected output
             // with the file's values, so removing a model entry does not drop its element.
             p.mappings()->removeObjectFromParamsAtIndex(4);
         },
         "<profile>\n" + kMarker +
             "\t<mappings>\n"
             "\t\t<param short_label=\"PP\" home_value=\"7\" param_name=\"Pan\" dmx_channel=\"1\" bits=\"8\">\n"
             "\t\t</param>\n"
             "\t\t<reference short_label=\"R0\" dmx_channel=\"0\"/>\n\t\t<reference short_label=\"Rx\"/>\n"
             "\t\t<param short_label=\"Iris\" param_name=\"Iris\" dmx_channel=\"2\" bits=\"8\">\n\t\t</param>\n"
             "\t\t<reference short_label=\"R3\" dmx_channel=\"3\"/>\n"
             "\t\t<param param_name=\"Intensity\" short_label=\"I\" dmx_channel=\"9\" home_value=\"5\">\n\t\t</param>\n"
             "\t</mappings>\n</profile>\n"},
        {"an encoder left as opened keeps what the model does not hold; one the model no longer has is left out",
         "<profile><representations><encoder value_id=\"E1\" sensitivity=\"3\"><encoder value_id=\"E2\"/>"
         "<param param_name=\"X\" dmx_channel=\"1\"/><snap/>loose</encoder><encoder value_id=\"GONE\"/>"
         "<button value_id=\"b\" name=\"reset\"/></representations></profile>",
         [](ZoKemProfile& p) {
             // Removes the GONE encoder from the model. The expected output drops its element,
             // while E1 keeps its nested encoder, param, snap and loose text.
             auto& encoders = p.representations()->encoders();
             for (std::size_t i = 0; i < encoders.size(); ++i)
                 if (encoders[i]->value_id() == "GONE") p.representations()->removeObjectFromEncodersAtIndex(i);
         },
         "<profile>\n" + kMarker +
             "\t<representations>\n\t\t<encoder value_id=\"E1\" sensitivity=\"3\">\n"
             "\t\t\t<encoder value_id=\"E2\">\n\t\t\t</encoder>\n\t\t\t<param param_name=\"X\" dmx_channel=\"1\">\n"
             "\t\t\t</param>\n\t\t\t<snap/>\n\t\t\tloose\n\t\t</encoder>\n"
             "\t\t<button value_id=\"b\" name=\"reset\"/>\n\t</representations>\n</profile>\n"},
        {"a macro the model emptied is left out; one the model does not hold is copied",
         "<profile><control_macros><macro_value id=\"lamp_douse\" label=\"douse\"><step param_name=\"X\" value=\"1\"/>"
         "</macro_value><macro_value id=\"other\"><step param_name=\"Y\" value=\"2\"/><delay seconds=\"1\"></delay>"
         "</macro_value></control_macros><representations><button value_id=\"lamp_douse\" name=\"lamp_douse\"/>"
         "</representations></profile>",
         [](ZoKemProfile& p) { p.control_macros()->douseMacro()->removeObjectFromMacroObjectsAtIndex(0); },
         "<profile>\n" + kMarker +
             "\t<control_macros>\n\t\t<macro_value id=\"other\">\n\t\t\t<step param_name=\"Y\" value=\"2\"/>\n"
             "\t\t\t<delay seconds=\"1\"/>\n\t\t</macro_value>\n\t</control_macros>\n"
             "\t<representations>\n\t\t<button value_id=\"lamp_douse\" name=\"lamp_douse\"/>\n\t</representations>\n"
             "</profile>\n"},
        {"the elements that wrap a profile are copied with their attributes and text, the profile merged inside them",
         "<?xml version=\"1.0\"?>\n<profile_library version=\"2\" origin=\"export\">\n <shelf name=\"Spots\">\n"
         "  <profile name=\"A\" manufacturer=\"M\" option=\"O\"><chronicle status=\"pd\" mod_date=\"D\"/>"
         "<mappings><param param_name=\"Pan\" short_label=\"P\" dmx_channel=\"1\" home_value=\"0\"/></mappings></profile>\n"
         " </shelf>\n <note>kept &amp; here</note>\n</profile_library>\n",
         [](ZoKemProfile& p) {
             // The profile here sits two levels deep inside a library and a shelf, which are
             // copied as they stand. Only the profile's contents are merged.
             p.setName(Text("B"));
             // The nested param takes the new label, and the expected output adds home_value="0".
             paramOnChannel(p, "1")->setShort_label(Text("PP"));
         },
         "<profile_library version=\"2\" origin=\"export\">\n\t<shelf name=\"Spots\">\n"
         "\t\t<profile name=\"B\" manufacturer=\"Basic Profile\" option=\"O\">\n\t\t" + kMarker +
             "\t\t\t<chronicle status=\"b\" mod_date=\"D\">\n\t\t\t</chronicle>\n"
             "\t\t\t<mappings>\n\t\t\t\t<param short_label=\"PP\" home_value=\"0\" param_name=\"Pan\" dmx_channel=\"1\">\n"
             "\t\t\t\t</param>\n\t\t\t</mappings>\n\t\t</profile>\n\t</shelf>\n"
             "\t<note>\n\t\tkept &amp; here\n\t</note>\n</profile_library>\n"},
        {"outside the profile, elements of the names the merge handles keep their own values",
         "<export><chronicle status=\"x\"><edit person=\"A\" dts=\"1\">old</edit></chronicle>"
         "<param param_name=\"Pan\" short_label=\"W\" dmx_channel=\"1\"/>"
         "<patch><notation><comment>library note</comment></notation></patch>"
         "<profile name=\"A\"><chronicle status=\"pd\"><edit person=\"P\" dts=\"2\">first</edit></chronicle>"
         "<mappings><param param_name=\"Pan\" short_label=\"P\" dmx_channel=\"1\"/></mappings></profile>"
         "<profile_editor profile_type=\"old\"/></export>",
         [](ZoKemProfile& p) {
             // Only the param and chronicle inside the profile change. The same-named elements in
             // <export> before the profile keep "W", "old" and the library note.
             paramOnChannel(p, "1")->setShort_label(Text("PP"));
             // Changes the first edit record inside the profile. The chronicle under <export> has
             // its own record, which stays "old".
             p.chronicle()->edits()[0]->setEditText(Text("changed"));
         },
         "<export>\n\t<chronicle status=\"x\">\n\t\t<edit person=\"A\" dts=\"1\">\n\t\t\told\n\t\t</edit>\n"
         "\t</chronicle>\n\t<param param_name=\"Pan\" short_label=\"W\" dmx_channel=\"1\">\n\t</param>\n"
         "\t<patch>\n\t\t<notation>\n\t\t\t<comment>\n\t\t\t\tlibrary note\n\t\t\t</comment>\n\t\t</notation>\n"
         "\t</patch>\n\t<profile name=\"A\">\n\t" + kMarker +
             "\t\t<chronicle status=\"b\">\n\t\t\t<edit person=\"P\" dts=\"2\">changed</edit>\n\t\t</chronicle>\n"
             "\t\t<mappings>\n\t\t\t<param short_label=\"PP\" home_value=\"0\" param_name=\"Pan\" dmx_channel=\"1\">\n"
             "\t\t\t</param>\n\t\t</mappings>\n\t</profile>\n"
             "\t<profile_editor profile_type=\"old\">\n\t</profile_editor>\n</export>\n"},
        {"a profile element inside the profile, which the loader passes over, is copied as it stands",
         "<profile name=\"A\"><variant><profile name=\"inner\" manufacturer=\"X\">"
         "<profile_editor profile_type=\"old\"/></profile></variant></profile>",
         [](ZoKemProfile& p) { p.setName(Text("B")); },
         "<profile name=\"B\">\n" + kMarker +
             "\t<variant>\n\t\t<profile name=\"inner\" manufacturer=\"X\">\n"
             "\t\t\t<profile_editor profile_type=\"old\">\n\t\t\t</profile_editor>\n\t\t</profile>\n"
             "\t</variant>\n</profile>\n"},
    };
    // Each case runs under its own trace label, so a failure names the case that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileMergeResult merged;
        expectMerged(c, merged);
    }
}

namespace {

// As expectMerged; besides, the merged file merged again onto the same model gives the same bytes
// (nothing piles up), and reads back as a profile that is not this editor's own.
void expectMerge(const MergeCase& c) {
    // Labels every failure below with the case description.
    SCOPED_TRACE(c.what);
    ProfileMergeResult merged;
    const auto profile = expectMerged(c, merged);
    // Stops here if the first merge failed, since the second merge needs its output.
    ASSERT_TRUE(merged.ok);
    // Merges the merged text again onto the same edited model. Equal bytes mean markers, edit
    // records and moved text do not pile up.
    const ProfileMergeResult again = ProfileMerge::mergeEdits(profile, merged.xml);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.xml, merged.xml);
    // Checks both the text-level classifier and the loader, so a merged file is never taken for a
    // basic profile.
    EXPECT_FALSE(DetermineProfileType::isBasicProfile(merged.xml));
    EXPECT_FALSE(ZoKemProfileLoader::profileWithData(merged.xml)->isBasicProfile());
}

// Appends one edit record with the given dts and text. The expected outputs show the merge writing
// it last among the records, with a person attribute the model supplies.
std::shared_ptr<ZoKemEdit> addEdit(ZoKemProfile& p, const char* dts, const char* text) {
    auto edit = p.chronicle()->addEditsObject();
    edit->setDts(Text(dts));
    edit->setEditText(Text(text));
    return edit;
}

} // namespace

// The merge writes the model's values only in place of the elements that the loader read into the
// model, where it read them (an unknown element between is passed over by both). An element of
// the same name elsewhere holds nothing of the model and is copied as it stands, with its text.
TEST(ProfileMerge, ReplacesOnlyWhatTheLoaderRead) {
    // Cases where an element shares a name with one the loader reads but sits elsewhere, so it
    // keeps its own text and attributes.
    const MergeCase cases[] = {
        {"a parameter's own comment keeps its text; the note goes to the notation's comment",
         "<profile><patch><notation><comment>Old note</comment></notation></patch><mappings>"
         "<param param_name=\"Pan\" short_label=\"P\" dmx_channel=\"1\"><comment>PAN IS INVERTED</comment></param>"
         "</mappings></profile>",
         [](ZoKemProfile& p) { p.patch()->notation()->comment()->setComment(Text("New note")); },
         "<profile>\n" + kMarker +
             "\t<patch>\n\t\t<notation>\n\t\t\t<comment>New note</comment>\n\t\t</notation>\n\t</patch>\n"
             "\t<mappings>\n\t\t<param short_label=\"P\" home_value=\"0\" param_name=\"Pan\" dmx_channel=\"1\">\n"
             "\t\t\t<comment>\n\t\t\t\tPAN IS INVERTED\n\t\t\t</comment>\n\t\t</param>\n\t</mappings>\n</profile>\n"},
        {"an edit record of another element after the chronicle is kept",
         "<profile><chronicle mod_date=\"D\"><edit person=\"A\" dts=\"1\">one</edit></chronicle>"
         "<service_log><edit person=\"Tech\" dts=\"2\">LAMP REPLACED</edit></service_log></profile>",
         [](ZoKemProfile& p) { addEdit(p, "3", "two"); },
         "<profile>\n" + kMarker +
             "\t<chronicle mod_date=\"D\">\n\t\t<edit person=\"A\" dts=\"1\">one</edit>\n"
             "\t\t<edit person=\"TND\" dts=\"3\">two</edit>\n\t</chronicle>\n"
             "\t<service_log>\n\t\t<edit person=\"Tech\" dts=\"2\">\n\t\t\tLAMP REPLACED\n\t\t</edit>\n"
             "\t</service_log>\n</profile>\n"},
        {"an edit record of another element before the chronicle takes none of its history",
         "<profile><service_log><edit person=\"Tech\" dts=\"2\">LAMP REPLACED</edit></service_log>"
         "<chronicle mod_date=\"D\"><edit person=\"A\" dts=\"1\">one</edit></chronicle></profile>",
         [](ZoKemProfile& p) { addEdit(p, "3", "two"); },
         "<profile>\n" + kMarker +
             "\t<service_log>\n\t\t<edit person=\"Tech\" dts=\"2\">\n\t\t\tLAMP REPLACED\n\t\t</edit>\n"
             "\t</service_log>\n"
             "\t<chronicle mod_date=\"D\">\n\t\t<edit person=\"A\" dts=\"1\">one</edit>\n"
             "\t\t<edit person=\"TND\" dts=\"3\">two</edit>\n\t</chronicle>\n</profile>\n"},
        {"an unknown element between is passed over: the note and the edit records are written where "
         "the loader read them",
         "<profile><chronicle><log><edit person=\"A\" dts=\"1\">one</edit></log></chronicle>"
         "<patch><notation><text lang=\"en\"><comment>Old</comment></text></notation></patch></profile>",
         [](ZoKemProfile& p) {
             // The record lies inside an unknown <log> within the chronicle. The new text is
             // written there, where the loader read it.
             p.chronicle()->edits()[0]->setEditText(Text("changed"));
             // The comment lies inside an unknown <text> within the notation. The new note
             // replaces it there, and the wrapper's attribute is kept.
             p.patch()->notation()->comment()->setComment(Text("New"));
         },
         "<profile>\n" + kMarker +
             "\t<chronicle>\n\t\t<log>\n\t\t\t<edit person=\"A\" dts=\"1\">changed</edit>\n\t\t</log>\n"
             "\t</chronicle>\n\t<patch>\n\t\t<notation>\n\t\t\t<text lang=\"en\">\n"
             "\t\t\t\t<comment>New</comment>\n\t\t\t</text>\n\t\t</notation>\n\t</patch>\n</profile>\n"},
        {"a comment and an edit out of their places are copied",
         "<profile><comment>top</comment><patch><comment>icon note</comment><notation><edit>stray</edit>"
         "</notation></patch><chronicle><comment>history</comment></chronicle></profile>",
         [](ZoKemProfile& p) { p.patch()->notation()->comment()->setComment(Text("model note")); },
         "<profile>\n" + kMarker +
             "\t<comment>\n\t\ttop\n\t</comment>\n"
             "\t<patch>\n\t\t<comment>\n\t\t\ticon note\n\t\t</comment>\n\t\t<notation>\n"
             "\t\t\t<edit>\n\t\t\t\tstray\n\t\t\t</edit>\n\t\t</notation>\n\t</patch>\n"
             "\t<chronicle>\n\t\t<comment>\n\t\t\thistory\n\t\t</comment>\n\t</chronicle>\n</profile>\n"},
        {"encoders, parameters, a chronicle and 3D elements outside their places keep their own values",
         "<profile><representations><encoder value_id=\"E1\" sensitivity=\"3\"/><chronicle status=\"x\"/>"
         "</representations><extras><encoder value_id=\"E1\" sensitivity=\"9\"/><encoder value_id=\"GONE\"/>"
         "<param param_name=\"Pan\" short_label=\"W\" dmx_channel=\"1\"/><draw max_length=\"1\"/></extras>"
         "<mappings><param param_name=\"Pan\" short_label=\"P\" dmx_channel=\"1\"/></mappings></profile>",
         [](ZoKemProfile& p) { paramOnChannel(p, "1")->setShort_label(Text("PP")); },
         "<profile>\n" + kMarker +
             "\t<representations>\n\t\t<encoder value_id=\"E1\" sensitivity=\"3\"/>\n"
             "\t\t<chronicle status=\"x\">\n\t\t</chronicle>\n\t</representations>\n"
             "\t<extras>\n\t\t<encoder value_id=\"E1\" sensitivity=\"9\">\n\t\t</encoder>\n"
             "\t\t<encoder value_id=\"GONE\">\n\t\t</encoder>\n"
             "\t\t<param param_name=\"Pan\" short_label=\"W\" dmx_channel=\"1\">\n\t\t</param>\n"
             "\t\t<draw max_length=\"1\"/>\n\t</extras>\n"
             "\t<mappings>\n\t\t<param short_label=\"PP\" home_value=\"0\" param_name=\"Pan\" dmx_channel=\"1\">\n"
             "\t\t</param>\n\t</mappings>\n</profile>\n"},
    };
    // Every case in this test also checks idempotence and the profile type through expectMerge.
    for (const auto& c : cases) expectMerge(c);
}

// A profile_editor directly under the profile, left by an earlier merge or by another program:
// one that holds nothing but its profile type gives way to the merge's own; one that holds more
// is kept where it stands with the merge's profile type, in place of the merge's own. The profile
// keeps one such element however often it is merged.
TEST(ProfileMerge, AnOldProfileEditorKeepsWhatItHolds) {
    // The attribute text the merge gives any profile_editor it keeps. Expected strings splice it
    // into the kept elements.
    const std::string marker = "profile_type=\"User Edited Sanctioned Profile\"";
    const MergeCase cases[] = {
        {"other attributes and children are kept",
         "<profile name=\"N\"><chronicle status=\"x\"/><profile_editor profile_type=\"Console Library\" "
         "last_tab=\"3\"><window_state x=\"10\"/></profile_editor></profile>",
         nullptr,
         "<profile name=\"N\">\n\t<chronicle status=\"b\">\n\t</chronicle>\n\t<profile_editor " + marker +
             " last_tab=\"3\">\n\t\t<window_state x=\"10\">\n\t\t</window_state>\n\t</profile_editor>\n</profile>\n"},
        {"ones that hold nothing but a profile type go, however many piled up",
         "<profile><profile_editor profile_type=\"User Edited Sanctioned Profile\"/>"
         "<profile_editor profile_type=\"User Edited Sanctioned Profile\"></profile_editor>"
         "<profile_editor profile_type=\"Basic Profile\">  </profile_editor><profile_editor/></profile>",
         nullptr, "<profile>\n" + kMarker + "</profile>\n"},
        {"an attribute without a profile type is kept, the profile type added",
         "<profile><profile_editor last_tab=\"3\"/></profile>", nullptr,
         "<profile>\n\t<profile_editor " + marker + " last_tab=\"3\"/>\n</profile>\n"},
        {"text is kept", "<profile><profile_editor profile_type=\"old\">notes</profile_editor></profile>", nullptr,
         "<profile>\n\t<profile_editor " + marker + ">\n\t\tnotes\n\t</profile_editor>\n</profile>\n"},
        {"an earlier merge's marker gives way to an old one that holds more, which keeps its place",
         "<profile name=\"N\"><profile_editor profile_type=\"User Edited Sanctioned Profile\"/><chronicle/>"
         "<profile_editor profile_type=\"Basic Profile\" last_tab=\"3\"/></profile>",
         [](ZoKemProfile& p) { p.setName(Text("M")); },
         "<profile name=\"M\">\n\t<chronicle>\n\t</chronicle>\n\t<profile_editor " + marker +
             " last_tab=\"3\"/>\n</profile>\n"},
        {"one elsewhere is copied as it stands",
         "<profile><extras><profile_editor profile_type=\"Console\" x=\"1\"/></extras></profile>", nullptr,
         "<profile>\n" + kMarker +
             "\t<extras>\n\t\t<profile_editor profile_type=\"Console\" x=\"1\">\n\t\t</profile_editor>\n"
             "\t</extras>\n</profile>\n"},
    };
    // The second merge of each case must find exactly the kept element and add no marker of its
    // own.
    for (const auto& c : cases) expectMerge(c);
}

namespace {

// Returns the first encoder in the model with the given value_id, or nullptr.
std::shared_ptr<ZoKemEncoder> encoderWithValueID(const ZoKemProfile& p, const char* valueID) {
    for (const auto& e : p.representations()->encoders())
        if (e->value_id() == valueID) return e;
    return nullptr;
}

// Appends a step at the end of the macro, after its existing objects.
void addStep(ZoKemMacroValue& macro, const char* param, const char* value) {
    auto step = ZoKemElementObject::create<ZoKemStep>(&macro);
    step->setParam_name(Text(param));
    step->setValue(Text(value));
    macro.insertObjectInMacroObjectsAtIndex(step, macro.countOfMacroObjects());
}

// The note and the edit records of the merged file, read back, are those of the model (the file's
// own note where the model has none).
void expectTextsReadBack(const MergeCase& c) {
    // Loads and edits a fresh model rather than sharing one with expectMerge, so the two checks
    // stay independent.
    SCOPED_TRACE(c.what);
    auto profile = ZoKemProfileLoader::profileWithData(c.input);
    if (c.edit) c.edit(*profile);
    const ProfileMergeResult merged = ProfileMerge::mergeEdits(profile, c.input);
    ASSERT_TRUE(merged.ok) << merged.error;
    const auto reread = ZoKemProfileLoader::profileWithData(merged.xml);
    // A null note means the user left it absent. The expected value then falls back to the note a
    // fresh load of the input reads, not to null.
    const Text note = profile->patch()->notation()->comment()->comment();
    EXPECT_EQ(reread->patch()->notation()->comment()->comment().orNull(),
              (note.isNull() ? ZoKemProfileLoader::profileWithData(c.input)->patch()->notation()->comment()->comment() : note)
                  .orNull());
    // The reloaded record count must equal the model's count, including records whose text was
    // added empty.
    ASSERT_EQ(reread->chronicle()->countOfEdits(), profile->chronicle()->countOfEdits());
    // Compares each record's text by index. orNull() lets a null text compare equal only to a null
    // text.
    for (std::size_t i = 0; i < profile->chronicle()->countOfEdits(); ++i)
        EXPECT_EQ(reread->chronicle()->edits()[i]->editText().orNull(), profile->chronicle()->edits()[i]->editText().orNull());
}

} // namespace

// XML comments and processing instructions are copied where they stand: around the profile, in
// it, and in the elements the merge writes from the model (after what the model writes there).
TEST(ProfileMerge, KeepsCommentsAndProcessingInstructionsWhereTheyStand) {
    // Cases for XML comments and processing instructions. They stay in place around and in the
    // profile, and inside elements written from the model they follow what the model writes.
    const MergeCase cases[] = {
        {"around and in the profile, between edit records, in an element of the empty-element list and in an "
         "old profile_editor, which they keep",
         "<?xml version=\"1.0\"?>\n<!-- head --><?pi data?><profile name=\"A\"><!-- inside --><?x y?>"
         "<chronicle><edit person=\"A\" dts=\"1\">one</edit><!-- between --><edit person=\"B\" dts=\"2\">two</edit>"
         "</chronicle><info>before<!-- c -->after</info><palette><!-- p --></palette>"
         "<profile_editor profile_type=\"User Edited Sanctioned Profile\"><!-- old --></profile_editor></profile>"
         "<!-- tail --><?end?>",
         [](ZoKemProfile& p) {
             // Renaming the profile forces the root element to be written from the model while its
             // leading comment and instruction stay first.
             p.setName(Text("B"));
             // A record with empty text is written as a self-closing element, and the "between"
             // comment moves after all the records.
             addEdit(p, "3", "");
         },
         "<!-- head -->\n<?pi data?>\n<profile name=\"B\">\n\t<!-- inside -->\n\t<?x y?>\n\t<chronicle>\n"
         "\t\t<edit person=\"A\" dts=\"1\">one</edit>\n\t\t<edit person=\"B\" dts=\"2\">two</edit>\n"
         "\t\t<edit person=\"TND\" dts=\"3\" />\n\t\t<!-- between -->\n\t</chronicle>\n"
         "\t<info>\n\t\tbefore\n\t\t<!-- c -->\n\t\tafter\n\t</info>\n"
         "\t<palette>\n\t\t<!-- p -->\n\t</palette>\n"
         "\t<profile_editor profile_type=\"User Edited Sanctioned Profile\">\n\t\t<!-- old -->\n"
         "\t</profile_editor>\n</profile>\n<!-- tail -->\n<?end?>\n"},
        {"in a macro, encoder and focus the user changed, and in an encoder the user removed",
         "<profile><control_macros><macro_value id=\"lamp_douse\"><!-- m --><step param_name=\"X\" value=\"1\">"
         "<!-- s -->st</step></macro_value></control_macros><representations>"
         "<encoder value_id=\"E1\" sensitivity=\"3\"><!-- e --><reverse/></encoder>"
         "<encoder value_id=\"GONE\"><!-- gone -->gt<default value_id=\"x\"/></encoder>"
         "<button value_id=\"lamp_douse\" name=\"lamp_douse\"/></representations>"
         "<info_3d><focus travel_pan=\"1\"><!-- f --></focus></info_3d></profile>",
         [](ZoKemProfile& p) {
             // The douse macro gains a step. The expected output writes both steps first, then the
             // macro's comment and the first step's comment and text.
             addStep(*p.control_macros()->douseMacro(), "Y", "2");
             // The changed E1 encoder keeps its <reverse/> child and its comment, written after
             // the child.
             encoderWithValueID(p, "E1")->setSensitivity(Text("5"));
             // Removing GONE drops its element but keeps its comment and loose text in place. Its
             // <default> child is dropped.
             auto& encoders = p.representations()->encoders();
             for (std::size_t i = 0; i < encoders.size(); ++i)
                 if (encoders[i]->value_id() == "GONE") p.representations()->removeObjectFromEncodersAtIndex(i);
             // The changed focus is written with further attributes the model supplies besides
             // travel_pan, and its comment follows.
             p.info_3d()->focus()->setTravel_pan(Text("9"));
         },
         "<profile>\n" + kMarker +
             "\t<control_macros>\n\t\t<macro_value id=\"lamp_douse\">\n\t\t\t<step param_name=\"X\" value=\"1\"/>\n"
             "\t\t\t<step param_name=\"Y\" value=\"2\"/>\n\t\t\t<!-- m -->\n\t\t\t<!-- s -->\n\t\t\tst\n"
             "\t\t</macro_value>\n\t</control_macros>\n\t<representations>\n"
             "\t\t<encoder value_id=\"E1\" sensitivity=\"5\">\n\t\t\t<reverse/>\n\t\t\t<!-- e -->\n\t\t</encoder>\n"
             "\t\t<!-- gone -->\n\t\tgt\n"
             "\t\t<button value_id=\"lamp_douse\" name=\"lamp_douse\"/>\n\t</representations>\n\t<info_3d>\n"
             "\t\t<focus travel_pan=\"9\" travel_tilt=\"240\" orthogonal_value_pan=\"32767\" orthogonal_value_tilt=\"32767\">\n"
             "\t\t\t<!-- f -->\n\t\t</focus>\n\t</info_3d>\n</profile>\n"},
    };
    // Runs each case through the merge-twice check.
    for (const auto& c : cases) expectMerge(c);
}

// The note's comment and an edit record hold a text in the model; what they hold besides (elements,
// comments, instructions, attributes) is written back as it stood while the user leaves the text
// as it was opened. A note the user changed keeps, after the new text, what held no text.
TEST(ProfileMerge, ANoteOrAnEditRecordKeepsWhatTheModelCannotHold) {
    // Common start of the expected output for the notation cases, shared with notationEnd below.
    const std::string notation = "<profile>\n" + kMarker + "\t<patch>\n\t\t<notation>\n";
    const std::string notationEnd = "\t\t</notation>\n\t</patch>\n</profile>\n";
    const MergeCase cases[] = {
        {"a note left as opened keeps its elements and comments",
         "<profile><patch><notation><comment lang=\"en\">Needs <b>3.2</b> or later<!-- c --><br/></comment>"
         "</notation></patch></profile>",
         nullptr,
         notation + "\t\t\t<comment lang=\"en\">Needs <b>3.2</b> or later<!-- c --><br></br></comment>\n" + notationEnd},
        {"a changed note keeps what held no text",
         "<profile><patch><notation><comment lang=\"en\">Needs <b>3.2</b> or later<!-- c --><?p q?><br/>"
         "<x><!-- y --></x></comment></notation></patch></profile>",
         [](ZoKemProfile& p) { p.patch()->notation()->comment()->setComment(Text("New & <better>")); },
         notation +
             "\t\t\t<comment lang=\"en\">New &amp; &lt;better&gt;<!-- c --><?p q?><br></br><x><!-- y --></x></comment>\n" +
             notationEnd},
        {"two comments left as opened keep their own texts",
         "<profile><patch><notation><comment>first</comment><comment>second <![CDATA[<2>]]></comment></notation>"
         "</patch></profile>",
         nullptr,
         notation + "\t\t\t<comment>first</comment>\n\t\t\t<comment>second &lt;2&gt;</comment>\n" + notationEnd},
        {"edit records keep their attributes, elements and comments; a new one comes last",
         "<profile><chronicle><edit person=\"A\" dts=\"1\" ticket=\"T-1\">one</edit><note/>"
         "<edit person=\"B\" dts=\"2\">Fixed <b>gobo</b> order<?mark x?></edit>"
         "<edit person=\"C\" dts=\"3\">Part <![CDATA[<one>]]> &amp; two</edit>"
         "<edit person=\"D\">undated<!-- d --></edit></chronicle></profile>",
         [](ZoKemProfile& p) { addEdit(p, "9", "new"); },
         "<profile>\n" + kMarker +
             "\t<chronicle>\n\t\t<edit person=\"A\" dts=\"1\" ticket=\"T-1\">one</edit>\n"
             "\t\t<edit person=\"B\" dts=\"2\">Fixed <b>gobo</b> order<?mark x?></edit>\n"
             "\t\t<edit person=\"C\" dts=\"3\">Part &lt;one&gt; &amp; two</edit>\n"
             "\t\t<edit person=\"D\">undated<!-- d --></edit>\n\t\t<edit person=\"TND\" dts=\"9\">new</edit>\n"
             "\t\t<note>\n\t\t</note>\n\t</chronicle>\n</profile>\n"},
        {"a changed edit record keeps its other attributes and what held no text",
         "<profile><chronicle><edit person=\"A\" dts=\"1\" ticket=\"T-1\">one<!-- c --></edit></chronicle></profile>",
         [](ZoKemProfile& p) { p.chronicle()->edits()[0]->setEditText(Text("changed")); },
         "<profile>\n" + kMarker +
             "\t<chronicle>\n\t\t<edit person=\"A\" dts=\"1\" ticket=\"T-1\">changed<!-- c --></edit>\n\t</chronicle>\n"
             "</profile>\n"},
    };
    // Each case is checked both as bytes and by reading the merged file back.
    for (const auto& c : cases) {
        expectMerge(c);
        expectTextsReadBack(c);
    }
}

// An encoder, a macro and the 3D elements hold values of the model. Left as opened, each is
// written as the input has it when that holds more than the model's element; changed, the model's
// element keeps the input's attributes and elements that the model does not read.
TEST(ProfileMerge, AnElementWrittenFromTheModelKeepsWhatTheModelDoesNotHold) {
    // One input with extra attributes, text and children on the macro, its step, the encoders and
    // the 3D elements, merged once as opened and once changed.
    const std::string input =
        "<profile><control_macros><macro_value id=\"lamp_douse\" x=\"1\">mt<step param_name=\"X\" value=\"1\" y=\"2\"/>"
        "<action/></macro_value></control_macros><representations>"
        "<encoder value_id=\"E1\" sensitivity=\"3\" x=\"1\"><default value_id=\"d\" button=\"middle\"/><snap/></encoder>"
        "<encoder value_id=\"E2\" sensitivity=\"4\"></encoder><button value_id=\"lamp_douse\" name=\"lamp_douse\"/>"
        "</representations><info_3d><focus travel_pan=\"1\" unit=\"deg\"/><beam angle_range=\"1 2\"/>"
        "<draw max_length=\"3\">dt<object/></draw></info_3d></profile>";
    // The case "left as opened" keeps the richer input elements, while beam and focus still gain
    // attributes from the model.
    const MergeCase cases[] = {
        {"left as opened", input, nullptr,
         "<profile>\n" + kMarker +
             "\t<control_macros>\n\t\t<macro_value id=\"lamp_douse\" x=\"1\">\n\t\t\tmt\n"
             "\t\t\t<step param_name=\"X\" value=\"1\" y=\"2\"/>\n\t\t\t<action/>\n\t\t</macro_value>\n"
             "\t</control_macros>\n\t<representations>\n\t\t<encoder value_id=\"E1\" sensitivity=\"3\" x=\"1\">\n"
             "\t\t\t<default value_id=\"d\" button=\"middle\"/>\n\t\t\t<snap/>\n\t\t</encoder>\n"
             "\t\t<encoder value_id=\"E2\" sensitivity=\"4\"/>\n"
             "\t\t<button value_id=\"lamp_douse\" name=\"lamp_douse\"/>\n\t</representations>\n\t<info_3d>\n"
             "\t\t<focus travel_pan=\"1\" unit=\"deg\"/>\n\t\t<beam angle_range=\"1 2\" zoom_ratio=\"1:1\"/>\n"
             "\t\t<draw max_length=\"3\">\n\t\t\tdt\n\t\t\t<object/>\n\t\t</draw>\n\t</info_3d>\n</profile>\n"},
        {"changed", input,
         [](ZoKemProfile& p) {
             // Casts the douse macro's first object to a step and changes its value. The expected
             // output drops the step's extra y attribute and moves the macro's text after the
             // step.
             std::static_pointer_cast<ZoKemStep>(p.control_macros()->douseMacro()->macroObjects()[0])->setValue(Text("7"));
             // The changed E1 encoder keeps x and <snap/>. A new <wrap/> is written between the
             // model's <default> and the kept <snap/>.
             auto encoder = encoderWithValueID(p, "E1");
             encoder->setSensitivity(Text("5"));
             encoder->setWrap(true);
             encoder->defaults()[0]->setButton(Text("top"));
             // The focus keeps unit="deg" after the attributes the model writes. The draw keeps
             // its text and child and gains offset.
             p.info_3d()->focus()->setTravel_pan(Text("9"));
             p.info_3d()->draw()->setMax_length(Text("8"));
         },
         "<profile>\n" + kMarker +
             "\t<control_macros>\n\t\t<macro_value id=\"lamp_douse\" x=\"1\">\n\t\t\t<step param_name=\"X\" value=\"7\"/>\n"
             "\t\t\tmt\n\t\t\t<action/>\n\t\t</macro_value>\n\t</control_macros>\n\t<representations>\n"
             "\t\t<encoder value_id=\"E1\" sensitivity=\"5\" x=\"1\">\n"
             "\t\t\t<default value_id=\"d\" button=\"top\"/>\n\t\t\t<wrap/>\n\t\t\t<snap/>\n\t\t</encoder>\n"
             "\t\t<encoder value_id=\"E2\" sensitivity=\"4\"/>\n"
             "\t\t<button value_id=\"lamp_douse\" name=\"lamp_douse\"/>\n\t</representations>\n\t<info_3d>\n"
             "\t\t<focus travel_pan=\"9\" travel_tilt=\"240\" orthogonal_value_pan=\"32767\" orthogonal_value_tilt=\"32767\" "
             "unit=\"deg\"/>\n"
             "\t\t<beam angle_range=\"1 2\" zoom_ratio=\"1:1\"/>\n\t\t<draw max_length=\"8\" offset=\"0 0 0\">\n"
             "\t\t\tdt\n\t\t\t<object/>\n\t\t</draw>\n\t</info_3d>\n</profile>\n"},
    };
    // Both variants must also survive a second merge unchanged.
    for (const auto& c : cases) expectMerge(c);
}

// Tests channel lookup alone. The ProfileMerge is built over empty text, since
// getParamWithDMXChannel reads only the model.
TEST(ProfileMerge, LooksUpParametersByChannelValue) {
    auto profile = ZoKemProfile::create();
    // Two entries share channel 3. The cases expect the first of them, not the second.
    auto first = FakeDocument::addParamTo(*profile, "3");
    auto second = FakeDocument::addParamTo(*profile, "3");
    auto other = FakeDocument::addParamTo(*profile, "0");
    // An entry with no channel must never be found, not even by a null query.
    auto noChannel = FakeDocument::addParamTo(*profile, nullptr);
    ProfileMerge merge(profile, "");
    struct Case { Text channel; std::shared_ptr<ZoKemParam> found; };
    // Worked cases: "03", " 3" and "3 fine" each match channel 3, so the lookup compares by
    // number. "0", "-3", "x", the empty text and null each find nothing, even though an entry on
    // "0" exists.
    const Case cases[] = {
        {Text("3"), first}, {Text("03"), first}, {Text(" 3"), first}, {Text("3 fine"), first},
        {Text("4"), nullptr}, {Text("0"), nullptr}, {Text(""), nullptr}, {Text(), nullptr}, {Text("-3"), nullptr},
        {Text("x"), nullptr},
    };
    // On failure, prints the queried channel, or null when it has none.
    for (const auto& c : cases) EXPECT_EQ(merge.getParamWithDMXChannel(c.channel), c.found) << c.channel.orNull();
}

// Through a whole merge: each input parameter takes the values of the first model entry on its
// channel number, and each input encoder is written as the first model encoder of its value_id,
// when the user changed that entry or encoder; left as opened, each input element keeps its own.
TEST(ProfileMerge, RepeatedChannelsAndValueIdsTakeTheFirstModelEntryOnceChanged) {
    // Three elements resolve to channel 3 ("3", "03", " 3"), and two encoders share value_id E.
    const std::string input =
        "<profile name=\"n\"><mappings>"
        "<param param_name=\"Pan\" short_label=\"A\" dmx_channel=\"3\" home_value=\"1\"/>"
        "<param param_name=\"Tilt\" short_label=\"B\" dmx_channel=\"03\" home_value=\"2\"/>"
        "<reference short_label=\"C\" dmx_channel=\" 3\"/>"
        "</mappings><representations>"
        "<encoder value_id=\"E\" sensitivity=\"1\"/><encoder value_id=\"E\" sensitivity=\"2\"/>"
        "</representations></profile>";
    // Unchanged, each element keeps its own label and sensitivity, though the second E encoder is
    // written in open form.
    const MergeCase cases[] = {
        {"left as opened", input, nullptr,
         "<profile name=\"n\">\n" + kMarker +
             "\t<mappings>\n"
             "\t\t<param short_label=\"A\" home_value=\"1\" param_name=\"Pan\" dmx_channel=\"3\">\n\t\t</param>\n"
             "\t\t<param short_label=\"B\" home_value=\"2\" param_name=\"Tilt\" dmx_channel=\"03\">\n\t\t</param>\n"
             "\t\t<reference short_label=\"C\" dmx_channel=\" 3\"/>\n"
             "\t</mappings>\n"
             "\t<representations>\n"
             "\t\t<encoder value_id=\"E\" sensitivity=\"1\"/>\n"
             "\t\t<encoder value_id=\"E\" sensitivity=\"2\">\n\t\t</encoder>\n"
             "\t</representations>\n"
             "</profile>\n"},
        {"changed", input,
         [](ZoKemProfile& p) {
             // Changes the first model entry on channel 3. In the expected output all three
             // elements on that channel, reference included, take label P and home_value 1.
             p.mappings()->params()[0]->setShort_label(Text("P"));
             // Changes the second model encoder with value_id E. In the expected output both E
             // elements read sensitivity 9.
             p.representations()->encoders()[1]->setSensitivity(Text("9"));
         },
         "<profile name=\"n\">\n" + kMarker +
             "\t<mappings>\n"
             "\t\t<param short_label=\"P\" home_value=\"1\" param_name=\"Pan\" dmx_channel=\"3\">\n\t\t</param>\n"
             "\t\t<param short_label=\"P\" home_value=\"1\" param_name=\"Tilt\" dmx_channel=\"03\">\n\t\t</param>\n"
             "\t\t<reference short_label=\"P\" dmx_channel=\" 3\"/>\n"
             "\t</mappings>\n"
             "\t<representations>\n"
             "\t\t<encoder value_id=\"E\" sensitivity=\"9\"/>\n"
             "\t\t<encoder value_id=\"E\" sensitivity=\"9\"/>\n"
             "\t</representations>\n"
             "</profile>\n"},
    };
    for (const auto& c : cases) expectMerge(c);
}

// Each bad input must fail with an empty xml and a non-empty error, never a partial output.
TEST(ProfileMerge, BadInputFailsWithoutOutput) {
    // Builds a profile wrapping kMaxDepth nested <a> elements, one level more than the merge
    // accepts.
    std::string deep = "<profile>";
    for (std::size_t i = 0; i < ProfileMerge::kMaxDepth; ++i) deep += "<a>";
    for (std::size_t i = 0; i < ProfileMerge::kMaxDepth; ++i) deep += "</a>";
    deep += "</profile>";
    // Covers empty and non-XML text, unclosed and mismatched tags, two roots, a root with no
    // profile, two profiles as siblings or in separate branches, an undefined entity, invalid
    // bytes, and a duplicate attribute.
    const char* const cases[] = {
        "",
        "not xml at all",
        "<profile name=\"x\"><patch>",
        "<profile><a></b></profile>",
        "<profile/><profile/>",
        "<fixture name=\"x\"/>",
        "<fixture name=\"x\"><patch icon=\"Spot.svg\"/></fixture>",
        "<library><profile name=\"A\"/><profile name=\"B\"/></library>",
        "<library><a><profile name=\"A\"/></a><b><c><profile name=\"B\"/></c></b></library>",
        "<profile>&undefined;</profile>",
        "<profile name=\"\xff\xfe\"/>",
        "<profile name=\"a\" name=\"b\"/>",
    };
    // An empty model is enough here, since every input fails while its text is read.
    auto profile = ZoKemProfile::create();
    for (const char* input : cases) {
        const ProfileMergeResult r = ProfileMerge::mergeEdits(profile, input);
        EXPECT_FALSE(r.ok) << input;
        EXPECT_TRUE(r.xml.empty()) << input;
        EXPECT_FALSE(r.error.empty()) << input;
    }
    EXPECT_EQ(ProfileMerge::mergeEdits(profile, "<profile>\n<a></b></profile>").error,
              "The profile XML cannot be read: mismatched tag (line 2, column 6)");
    // A root with no <profile> inside it is rejected with this message, which names the root's
    // tag.
    EXPECT_EQ(ProfileMerge::mergeEdits(profile, "<fixture name=\"x\"><patch icon=\"Spot.svg\"/></fixture>").error,
              "The XML is not a profile: its root element <fixture> holds no <profile> element");
    // A second profile is rejected because the loader would have read both into one model.
    EXPECT_EQ(ProfileMerge::mergeEdits(profile, "<library><profile name=\"A\"/><profile name=\"B\"/></library>").error,
              "The XML holds more than one profile: a second <profile> element follows the first, and the editor "
              "read both as one profile");
    const ProfileMergeResult tooDeep = ProfileMerge::mergeEdits(profile, deep);
    EXPECT_FALSE(tooDeep.ok);
    EXPECT_TRUE(tooDeep.xml.empty());
    // One level less is still merged.
    deep.erase(deep.find("<a>"), 3);
    deep.erase(deep.find("</a>"), 4);
    EXPECT_TRUE(ProfileMerge::mergeEdits(profile, deep).ok);

    // A null model fails instead of producing output.
    EXPECT_FALSE(ProfileMerge::mergeEdits(nullptr, "<profile/>").ok);

    // The instance form: merge() returns false, mergedProfile() stays empty and error() names the
    // line of the problem.
    ProfileMerge merge(profile, "<profile><patch></profile>");
    EXPECT_FALSE(merge.merge());
    EXPECT_TRUE(merge.mergedProfile().empty());
    EXPECT_NE(merge.error().find("line 1"), std::string::npos) << merge.error();
}

// The fixture declares entities in a DOCTYPE. The merge must write their expanded text in
// attribute values and element text.
TEST(ProfileMerge, ExpandsTheEntitiesAProfileDeclares) {
    const std::string input = readFile(std::string(TINDRA_TEST_DATA) + "/profiles/degrees.ZoCtrl");
    const auto profile = ZoKemProfileLoader::profileWithData(input);
    FakeDocument doc(profile);
    profile->setShort_name(Text("A270B"));
    const ProfileMergeResult merged = ProfileMerge::mergeEdits(profile, input);
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_NE(merged.xml.find("<profile format=\"0.7\" type=\"moving_head\" name=\"Arc 270\xC2\xB0\" "
                              "short_name=\"A270B\" manufacturer=\"Basic Profile\">"),
              std::string::npos)
        << merged.xml;
    EXPECT_NE(merged.xml.find("<comment>Tilt range 270\xC2\xB0</comment>"), std::string::npos) << merged.xml;
    // No DOCTYPE remains, so the output needs no entity declarations to read.
    EXPECT_EQ(merged.xml.find("DOCTYPE"), std::string::npos) << "entities are written expanded";
    EXPECT_TRUE(xmlIsWellFormed(merged.xml));
}

// Every prefix of the edited fixture that ends before the closing </profile> must fail without
// output.
TEST(ProfileMerge, TruncatedFileNeverMerges) {
    EditedWash w = loadAndEditWash();
    // Points just past the last closing profile tag. Any bytes after it are left out of every cut.
    const std::size_t end = w.input.rfind("</profile>") + std::string("</profile>").size();
    // Every third cut, and every cut near the end of the document.
    for (std::size_t cut = 0; cut < end; cut += cut + 32 < end ? 3 : 1) {
        const ProfileMergeResult r = ProfileMerge::mergeEdits(w.profile, std::string_view(w.input).substr(0, cut));
        ASSERT_FALSE(r.ok) << "cut at " << cut;
        // ASSERT stops at the first bad cut, so a failure reports a single offset.
        ASSERT_TRUE(r.xml.empty()) << "cut at " << cut;
    }
    // The prefix up to the closing tag is the whole profile and must merge, so the failures above
    // come from the truncation alone.
    EXPECT_TRUE(ProfileMerge::mergeEdits(w.profile, std::string_view(w.input).substr(0, end)).ok);
}
