/*
 * Opens profile XML into a MyDocument, loads it into a fake window, then runs the pre-save
 * completion and validation. One test opens a stored profile file; the rest start from a small
 * template in which spoil removes a single attribute or gives it a bad value. completeAndValidate
 * is the shared path: it checks that completion adds one chronicle edit, that any validation error
 * carries messages and non-null fields, and that the profile still writes XML. Separate tests
 * match the message of each failing rule and the completion of a template's unknown resources to
 * built-in ones.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EditorFakes.h"
#include "editor/MyDocument.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfileLoader.h"
#include "model/ZoKemRepresentation.h"

using platform::Text;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Opens profile XML the way the document does: loaded without a document, then handed over;
// a new profile based on a template is made basic.
void open(MyDocument& doc, const std::string& xml, bool newFromTemplate = false) {
    ZoKemProfileLoader loader(xml, newFromTemplate);
    doc.setNewFromTemplate(newFromTemplate);
    doc.setProfile(loader.loadProfile());
    // The basic flag is set after setProfile, on the profile the document now holds.
    if (newFromTemplate) doc.profile()->setIsBasicProfile(true);
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

TEST(LoadedProfile, AValidProfileOpensUneditedAndPassesValidation) {
    MyDocument doc;
    // TINDRA_TEST_DATA names the directory of test files given by the build.
    open(doc, readFile(std::string(TINDRA_TEST_DATA) + "/profiles/rich.ZoCtrl"));
    FakeDocumentWindow w;
    w.load(doc);
    EXPECT_FALSE(doc.isDocumentEdited());
    // Closing the event group first means that any undo action the load registered would show up
    // in canUndo.
    doc.undoManager()->endEventGroup();
    EXPECT_FALSE(doc.undoManager()->canUndo());
    EXPECT_EQ(w.side.shutterDMXValue, "8");
    EXPECT_EQ(doc.profile()->mappings()->number_of_dmx_channels(), "9") << "the reference on channel 9 counts";
    EXPECT_EQ(doc.assignedParams(), (std::set<std::string>{"Pan", "Tilt", "Color_1", "Shutter"}));

    // The button count is taken before completion, so the comparison below shows that completion
    // keeps the macro buttons.
    const std::size_t buttons = doc.profile()->representations()->countOfButtons();
    doc.preSaveProfileCompletion();
    EXPECT_EQ(doc.profile()->type(), "moving_mirror") << "its own 3D model, with pan and tilt";
    EXPECT_EQ(doc.profile()->representations()->countOfButtons(), buttons) << "the macro buttons are there";
    const auto error = doc.preSaveValidations();
    // The recovery suggestion is printed only when an error came back.
    EXPECT_EQ(error, nullptr) << (error ? error->localizedRecoverySuggestion() : "");
}

// --- bad values in every field ---------------------------------------------------------------

namespace {

// A small valid basic profile. Each attribute that the cases below spoil occurs exactly once.
const char* const kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<profile format="0.7" type="no_focus" name="N" short_name="S" manufacturer="Basic Profile" tags="spot">
	<profile_editor profile_type="Basic Profile"/>
	<chronicle mod_date="2009-03-14T15:26:53+00:00" status="b"/>
	<patch icon="PAR.svg"><notation/></patch>
	<mappings number_of_dmx_channels="8">
		<param param_name="Intensity" short_label="Ints" dmx_channel="1" home_value="0" bits="8">
			<profile_editor intensity_mode="0" control_mode="0"/>
			<linear_range id="IGNORE_aaaaaaaaaaaa"/>
		</param>
		<param param_name="Zoom" short_label="Zoom" dmx_channel="3" bits="8" home_value="5">
			<linear_range id="IGNORE_bbbbbbbbbbbb">
				<shortcut select="255" label="Max" id="IGNORE_cccccccccccc"/>
				<shortcut select="0" label="--" id="IGNORE_dddddddddddd"/>
			</linear_range>
		</param>
		<param param_name="Pan" short_label="Pan" dmx_channel="5" bits="16" home_value="32768">
			<linear_range id="IGNORE_eeeeeeeeeeee"/>
		</param>
		<param param_name="Tilt" short_label="Tilt" dmx_channel="7" bits="16" home_value="32768"/>
	</mappings>
	<control_macros>
		<macro_value id="lamp_douse" label="douse">
			<step param_name="Zoom" value="10"/>
			<delay seconds="2"/>
		</macro_value>
	</control_macros>
	<representations>
		<encoder value_id="IGNORE_bbbbbbbbbbbb" sensitivity="1"/>
		<encoder value_id="IGNORE_eeeeeeeeeeee" sensitivity="71"/>
		<button value_id="lamp_douse" name="lamp_douse"/>
	</representations>
	<info_3d model_3d_head="PAR.dwg" model_3d_whole="PAR.dwg">
		<focus travel_pan="520" travel_tilt="240"/>
		<draw max_length="9000" offset="0 0 0"/>
	</info_3d>
</profile>
)";

// The attributes that the cases spoil, each as it stands in the template.
const char* const kAttributes[] = {
    R"( name="N")",          R"( short_name="S")",       R"( tags="spot")",
    R"( icon="PAR.svg")",    R"( number_of_dmx_channels="8")",
    R"( dmx_channel="1")",   R"( bits="8">)",            R"( intensity_mode="0")",
    R"( control_mode="0")",  R"( param_name="Zoom" short_label="Zoom")",    R"( short_label="Zoom")",
    R"( param_name="Zoom" value="10")",
    R"( dmx_channel="3")",   R"( home_value="5")",       R"( select="255")",
    R"( select="0")",        R"( dmx_channel="5")",      R"( bits="16" home_value="32768">)",
    R"( param_name="Tilt")", R"( value="10")",           R"( seconds="2")",
    R"( sensitivity="71")",  R"( model_3d_head="PAR.dwg")", R"( mod_date="2009-03-14T15:26:53+00:00")",
};

// The bad values: null stands for a missing attribute.
const char* const kBadValues[] = {nullptr, "", "abc", "99999999999", "-7", "(null)", " 12x", "4294967297", "\xC3\xA9"};

// The template with one attribute spoilt (the part of the attribute text after its value, such
// as the ">" of a tag, is kept).
std::string spoil(const std::string& attribute, const char* bad) {
    std::string xml = kTemplate;
    const std::size_t at = xml.find(attribute);
    EXPECT_NE(at, std::string::npos) << attribute;
    // A second match would let the replacement land on the wrong attribute, so each entry must be
    // unique in the template; entries holding two attributes give a repeated attribute its
    // context, and only the first of the two is spoilt.
    EXPECT_EQ(xml.find(attribute, at + 1), std::string::npos) << attribute << " is not unique";
    // Worked example for  bits="8">: eq is 5, the closing quote is found from 7 at 8, the key is "
    // bits" and the tail ">", so the bad value abc gives  bits="abc"> and a missing value just >.
    const std::size_t eq = attribute.find('=');
    const std::size_t close = attribute.find('"', eq + 2);
    const std::string key = attribute.substr(0, eq);
    const std::string tail = attribute.substr(close + 1);
    xml.replace(at, attribute.size(), (bad ? key + "=\"" + bad + "\"" : std::string()) + tail);
    return xml;
}

struct Result {
    std::shared_ptr<ZoKemValidationError> error;
    std::vector<std::string> messages;
};

Result completeAndValidate(const std::string& xml, bool newFromTemplate) {
    MyDocument doc;
    open(doc, xml, newFromTemplate);
    FakeDocumentWindow w;
    w.side.autoOverride = true;  // the footprint as loaded stays, and its rule runs too
    w.load(doc);
    const std::size_t edits = doc.profile()->chronicle()->countOfEdits();
    // Completion must succeed and record exactly one chronicle edit, whatever was spoilt.
    EXPECT_TRUE(doc.preSaveProfileCompletion());
    EXPECT_EQ(doc.profile()->chronicle()->countOfEdits(), edits + 1);
    Result r;
    r.error = doc.preSaveValidations();
    if (r.error) {
        r.messages = r.error->messages();
        EXPECT_FALSE(r.messages.empty());
        // Each field the error points at must exist.
        for (const auto& f : r.error->fields()) EXPECT_NE(f, nullptr);
    }
    // Writing out the completed profile must still give some XML after a bad value.
    EXPECT_FALSE(doc.profile()->toXML(0).empty());
    return r;
}

} // namespace

// The template passes both when opened as a file and when made a new basic profile.
TEST(LoadedProfile, TheUnspoiltTemplatePasses) {
    for (bool fromTemplate : {false, true}) {
        const Result r = completeAndValidate(kTemplate, fromTemplate);
        EXPECT_EQ(r.error, nullptr) << (r.messages.empty() ? "" : r.messages.front());
    }
}

TEST(LoadedProfile, BadValuesInEveryFieldAreCompletedAndValidatedWithoutACrash) {
    // 24 attributes, 9 bad values and 2 ways of opening make 432 runs; this test asserts nothing
    // beyond the checks inside completeAndValidate.
    for (const char* attribute : kAttributes)
        for (const char* bad : kBadValues)
            for (bool fromTemplate : {false, true}) {
                std::string trace = attribute;
                trace += " -> ";
                trace += bad ? bad : "(missing)";
                if (fromTemplate) trace += " (template)";
                // SCOPED_TRACE labels any failure inside the helper with the attribute, the bad
                // value and the opening mode.
                SCOPED_TRACE(trace);
                completeAndValidate(spoil(attribute, bad), fromTemplate);
            }
}

TEST(LoadedProfile, EveryFailingRuleGivesItsMessage) {
    struct Case {
        const char* attribute;
        const char* bad;
        std::vector<std::string> messages;  // each must be among the messages
    };
    // Every case is opened as a file, not as a new profile. Example: the Pan entry with bits set
    // to abc keeps home_value 32768 in its tail, which the rule then judges as an 8-bit home value
    // above 255; and dmx_channel 1 set to 3 makes Intensity share channel 3 with Zoom.
    const Case cases[] = {
        {R"( name="N")", nullptr, {"No profile name specified"}},
        {R"( name="N")", "(null)", {"No profile name specified"}},
        {R"( short_name="S")", nullptr, {"No short name specified"}},
        {R"( dmx_channel="1")", nullptr, {"Intensity dmx required with current settings"}},
        {R"( dmx_channel="1")", "", {"Intensity dmx required with current settings"}},
        {R"( dmx_channel="1")", "3", {"Multiple parameters with dmx channel 3"}},
        {R"( short_label="Zoom")", "(null)", {"No label on parameter with DMX Channel 3"}},
        {R"( short_label="Zoom")", "Zoomlens", {"Param label longer than 7 characters"}},
        {R"( dmx_channel="3")", nullptr,
         {"Parameter Zoom in Lamp Douse macro has no DMX channel",
          "DMX channel not specified on one or more parameters"}},
        {R"( dmx_channel="3")", "99999999999",
         {"One or more dmx channel greater than 512", "Max dmx channel value invaid, min valid value is 2147483647"}},
        {R"( dmx_channel="3")", "abc", {"Parameter not defined for channel abc in Lamp Douse macro"}},
        {R"( home_value="5")", "99999999999", {"8bit param on chan 3, home value > 255"}},
        {R"( select="255")", "256", {"8bit param on chan 3, top shortcut value > 255"}},
        {R"( select="0")", "4294967297", {"8bit param on chan 3, bottom shortcut value > 255"}},
        {R"( bits="16" home_value="32768">)", "abc", {"8bit param on chan 5, home value > 255"}},
        {R"( dmx_channel="5")", "6", {"One or more 16 bit dmx conflicts"}},
        {R"( dmx_channel="5")", "512", {"Param @ chan 512 cannot be 16bits"}},
        {R"( value="10")", "99999999999", {"Lamp Douse macro action value > 255 for 8bit param"}},
        {R"( number_of_dmx_channels="8")", "abc", {"Max dmx channel value invaid, min valid value is 8"}},
        {R"( number_of_dmx_channels="8")", "-7", {"Max dmx channel value invaid, min valid value is 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " -> " + (c.bad ? c.bad : "missing"));
        const Result r = completeAndValidate(spoil(c.attribute, c.bad), false);
        // ASSERT_NE returns from the whole test, so a case that gives no error skips the cases
        // after it.
        ASSERT_NE(r.error, nullptr);
        // Only the listed messages are required; others may appear alongside them.
        for (const auto& m : c.messages) EXPECT_TRUE(contains(r.messages, m)) << m;
    }
}

TEST(LoadedProfile, ATemplateWithBadModesAndResourcesIsCompletedToBuiltIns) {
    MyDocument doc;
    // The replace lengths 15 and 19 are the exact sizes of the icon and intensity_mode attribute
    // texts being swapped.
    std::string xml = spoil(R"( model_3d_head="PAR.dwg")", "Mine.dwg");
    xml.replace(xml.find(R"( icon="PAR.svg")"), 15, R"( icon="mine.svg")");
    xml.replace(xml.find(R"( intensity_mode="0")"), 19, R"( intensity_mode="-1")");
    // Opened as a new profile from a template, which also marks it basic.
    open(doc, xml, true);
    FakeDocumentWindow w;
    w.load(doc);
    // The fourth logged step is deselectSegments because the profile came from a template.
    EXPECT_EQ(w.log[3], "header.deselectSegments");
    doc.preSaveProfileCompletion();
    // Completion swaps the unknown icon and 3D model for built-in choices and leaves the tags
    // null.
    EXPECT_EQ(doc.profile()->patch()->icon(), "Object.svg");
    EXPECT_EQ(doc.profile()->info_3d()->listIndex().value(), 4);
    EXPECT_TRUE(doc.profile()->tags().isNull());
    const auto error = doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    // The intensity mode of -1 survives completion and is reported by validation.
    EXPECT_TRUE(contains(error->messages(), "No Intensity mode selected"));
}
