/*
 * Tests ZoKemProfileLoader, which turns profile XML into a ZoKemProfile model, against the model's
 * own writer. A rich profile is built through the model's setters, written with toXML, compared
 * byte for byte with a stored fixture, then loaded and written again to show the round trip keeps
 * every byte. Other tests feed hand-written XML to check how loaded elements are linked (encoders
 * to ranges, buttons to macros and shutter shortcuts), how unknown, repeated, nested or broken
 * input is handled, how text is trimmed and escaped, and that loading registers nothing for undo.
 * The load helper runs the loader with no document and attaches a FakeDocument afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/ProfileMerge.h"
#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemDelay.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfileLoader.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemSettings.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"
#include "FixedClock.h"

using platform::Text;

namespace {

// A missing file reads as an empty string, which the fixture test catches with its non-empty
// assertion.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// TINDRA_TEST_DATA is a macro holding the test data directory.
const std::string kRichFixture = std::string(TINDRA_TEST_DATA) + "/profiles/rich.ZoCtrl";

// A profile built through the model with something in every part the writer knows.
std::shared_ptr<ZoKemProfile> buildRichProfile(FakeDocument& doc) {
    ZoKemProfile& p = *doc.profile;
    // Marked basic so the written file carries the marker that the round trip later reads back as
    // isBasicProfile.
    p.setIsBasicProfile(true);
    p.setName(Text("Beam & Spot 700"));
    p.setShort_name(Text("BS700"));
    p.setOption(Text("Mode 2"));
    p.setType(Text("moving_head"));
    p.setTags(Text("spot"));
    p.chronicle()->setLegacy_name(Text("BS700 old"));
    auto e1 = p.chronicle()->addEditsObject();
    e1->setEditText(Text("first draft"));
    // A second edit record with no text puts an empty record into the fixture as well.
    p.chronicle()->addEditsObject();

    ZoKemPatch& patch = *p.patch();
    patch.setIcon(Text("Spot.svg"));
    patch.options()->setPreheat(true);
    patch.options()->setMulti_address_intensity(true);
    patch.settings()->setColor_as_intensity(true);
    patch.notation()->comment()->setComment(Text("Line one\nLine <two> & three"));

    ZoKemMapping& mapping = *p.mappings();
    mapping.intensityParam()->setDmx_channel(Text("1"));
    mapping.intensityParam()->setBits(Text("16"));
    mapping.intensityParam()->setIntensity_mode(Text("2"));
    mapping.intensityParam()->setControl_mode(Text("1"));

    struct Spec { const char* name; const char* label; const char* channel; const char* bits; const char* home; };
    const Spec specs[] = {
        {"Pan", "Pan", "3", "16", "32768"},
        {"Tilt", "Tilt", "5", "16", "32768"},
        {"Color_1", "Col1", "7", "8", "0"},
        {"Shutter", "Strobe", "8", "8", "255"},
    };
    std::shared_ptr<ZoKemParam> shutter;
    for (const auto& s : specs) {
        auto param = FakeDocument::addParamTo(p, s.channel, s.bits, s.name);
        param->setShort_label(Text(s.label));
        param->setHome_value(Text(s.home));
        // Each parameter gets an encoder referring to its range and two shortcuts labelled top and
        // bottom. The top one then gets the full value for its depth: 65535 for 16 bits, 255 for
        // 8.
        param->createReferencedEncoder();
        param->createShortcutAndDefaultWithLabel(Text("top"));
        param->createShortcutAndDefaultWithLabel(Text("bottom"));
        param->linear_range()->topShortcut()->setSelect(Text(std::string(s.bits) == "16" ? "65535" : "255"));
        param->linear_range()->topShortcut()->setLabel(Text("Max"));
        // Kept so the shutter shortcuts can be moved into this parameter's range below.
        if (std::string(s.name) == "Shutter") shutter = param;
    }
    // A reference row named None; after loading it is the fifth entry and is not a param.
    auto reference = FakeDocument::addParamTo(p, "9", "8", "None");
    reference->setShort_label(Text("Fine"));
    // Index 0 is Pan and index 2 is Color_1, in the order the specs were added.
    mapping.params()[0]->setReverse(true);
    mapping.params()[2]->setWrap(true);
    // As the parameter rows do, 16-bit encoders do not invert their sensitivity.
    for (const auto& param : mapping.params())
        if (param->is16Bit() && param->encoder()) param->encoder()->setInvert_sensitivity(false);

    // Shutter: the mapping's shutter shortcuts go into the shutter parameter's range, with buttons.
    mapping.shutterOpenShortcut()->setSelect(Text("255"));
    mapping.shutterClosedShortcut()->setSelect(Text("0"));
    shutter->setIsShutterParam(true);
    auto& range = *shutter->linear_range();
    // Appending after top and bottom places the mapping's shutter shortcuts inside the Shutter
    // range, where the loader later finds them again.
    range.insertObjectInShortcutsAtIndex(mapping.shutterOpenShortcut(), range.countOfShortcuts());
    range.insertObjectInShortcutsAtIndex(mapping.shutterClosedShortcut(), range.countOfShortcuts());
    ZoKemRepresentation& rep = *p.representations();
    // Buttons point at their targets through value_id holding the target's elementID; this is the
    // link the loader has to rebuild.
    auto open = ZoKemElementObject::create<ZoKemButton>(&rep);
    open->setName(Text("shutter_open"));
    open->setValue_id(mapping.shutterOpenShortcut()->elementID());
    rep.setShutterOpenButton(open);
    auto closed = ZoKemElementObject::create<ZoKemButton>(&rep);
    closed->setName(Text("shutter_closed"));
    closed->setValue_id(mapping.shutterClosedShortcut()->elementID());
    rep.setShutterClosedButton(closed);

    // Macros with steps and delays, and their buttons.
    ZoKemControlMacros& macros = *p.control_macros();
    struct MacroSpec { std::shared_ptr<ZoKemMacroValue> macro; const char* button; };
    const MacroSpec macroSpecs[] = {{macros.strikeMacro(), "lamp_strike"},
                                    {macros.douseMacro(), "lamp_douse"},
                                    {macros.resetMacro(), "reset"}};
    // n shifts the step values and delay seconds, so the three macros differ.
    int n = 0;
    for (const auto& m : macroSpecs) {
        auto step = ZoKemElementObject::create<ZoKemStep>(m.macro.get());
        step->setParam_name(Text("Shutter"));
        step->setValue(Text(std::to_string(200 + n)));
        // Each macro ends up with step, delay, step: three macro objects, as the linking test
        // expects.
        m.macro->insertObjectInMacroObjectsAtIndex(step, m.macro->countOfMacroObjects());
        auto delay = ZoKemElementObject::create<ZoKemDelay>(m.macro.get());
        delay->setSeconds(Text(std::to_string(3 + n)));
        m.macro->insertObjectInMacroObjectsAtIndex(delay, m.macro->countOfMacroObjects());
        auto step2 = ZoKemElementObject::create<ZoKemStep>(m.macro.get());
        step2->setParam_name(Text("Color_1"));
        step2->setValue(Text("0"));
        m.macro->insertObjectInMacroObjectsAtIndex(step2, m.macro->countOfMacroObjects());
        auto button = ZoKemElementObject::create<ZoKemButton>(&rep);
        button->setName(Text(m.button));
        button->setValue_id(m.macro->elementID());
        rep.insertObjectInButtonsAtIndex(button, rep.countOfButtons());
        ++n;
    }

    // Custom 3D models.
    ZoKemInfo3D& info = *p.info_3d();
    info.setModel_3d_head(Text("My Head.dwg"));
    info.setModel_3d_yoke(Text("My Yoke.dwg"));
    info.setModel_3d_hook(Text("My Hook.dwg"));
    info.setModel_3d_whole(Text("My Whole.dwg"));
    // The second number of the angle range is what rangeMax returns after loading.
    info.beam()->setAngle_range(Text("12 40"));
    info.beam()->setZoom_ratio(Text("1:3"));
    info.draw()->setMax_length(Text("9000"));
    info.draw()->setOffset(Text("0 0 30"));
    return doc.profile;
}

// Loads a profile as the document does: no document while loading, then attached.
struct Loaded {
    std::shared_ptr<ZoKemProfile> profile;
    std::unique_ptr<FakeDocument> doc;
};
Loaded load(const std::string& xml, bool templateMode = false) {
    ZoKemProfileLoader loader(xml, templateMode);
    Loaded l;
    // The document is attached only after loadProfile returns, so nothing done while loading can
    // reach its undo manager.
    l.profile = loader.loadProfile();
    l.doc = std::make_unique<FakeDocument>(l.profile);
    return l;
}


} // namespace

TEST(ProfileLoader, RichProfileMatchesItsFixtureAndRoundTrips) {
    std::string written;
    {
        // Both objects exist only while the profile is built and written, and the comparison with
        // the fixture needs the same output on every run.
        FixedClock clock;
        FixedRandomSource random;
        FakeDocument doc;
        buildRichProfile(doc);
        written = doc.profile->toXML(0);
    }
    // With TINDRA_WRITE_FIXTURES set, the fixture is overwritten with the current output before
    // the comparison, so it passes by construction.
    if (std::getenv("TINDRA_WRITE_FIXTURES")) {
        std::ofstream(kRichFixture, std::ios::binary) << written;
    }
    const std::string fixture = readFile(kRichFixture);
    ASSERT_FALSE(fixture.empty()) << kRichFixture;
    EXPECT_EQ(written, fixture) << "the model no longer writes the rich fixture";
    EXPECT_TRUE(xmlIsWellFormed(fixture));

    Loaded l = load(fixture);
    EXPECT_TRUE(l.profile->isBasicProfile());
    // Loading into a fresh document leaves nothing to undo.
    EXPECT_EQ(l.doc->undo.undoCount(), 0u);
    // Writing the loaded profile again must give the fixture's exact bytes.
    EXPECT_EQ(l.profile->toXML(0), fixture);
}

TEST(ProfileLoader, FreshProfileRoundTrips) {
    std::string written;
    {
        FakeDocument doc;
        doc.profile->setIsBasicProfile(true);
        written = doc.profile->toXML(0);
    }
    // A fresh profile with only the basic flag set must load and be written back unchanged.
    Loaded l = load(written);
    EXPECT_EQ(l.profile->toXML(0), written);
}

// Short values that repeat are shared between elements as they load; many different ones
// (more than any table of shared values holds) must each still arrive where they were written.
TEST(ProfileLoader, ManyDifferentShortValuesEachArriveWhereWritten) {
    // Short labels repeat every 300 rows and selects every 97, while names, labels and ids are all
    // unique. For example, row 301 shares L1 with row 1 but has its own S301 and T301.
    const int count = 700;
    std::string xml = "<profile name=\"many\"><mappings>";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Rows where i % 3 is zero are 16-bit, so rows 0, 3, 6 and so on have bits 16.
        xml += "<param param_name=\"N" + n + "\" short_label=\"L" + std::to_string(i % 300) + "\" dmx_channel=\"" +
               std::to_string(i + 1) + "\" home_value=\"" + std::to_string(i % 256) + "\" bits=\"" +
               (i % 3 ? "8" : "16") + "\"><linear_range id=\"R" + n + "\"><shortcut select=\"" + std::to_string(i % 97) +
               "\" label=\"S" + n + "\" id=\"T" + n + "\"/></linear_range></param>";
    }
    xml += "</mappings></profile>";
    Loaded l = load(xml);
    const auto& params = l.profile->mappings()->params();
    ASSERT_EQ(params.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const ZoKemParam& p = *params[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        EXPECT_EQ(p.param_name().str(), "N" + n);
        EXPECT_EQ(p.short_label().str(), "L" + std::to_string(i % 300));
        EXPECT_EQ(p.dmx_channel().str(), std::to_string(i + 1));
        EXPECT_EQ(p.home_value().str(), std::to_string(i % 256));
        EXPECT_EQ(p.bits().str(), i % 3 ? "8" : "16");
        EXPECT_EQ(p.linear_range()->elementID().str(), "R" + n);
        // The parameter's id set holds only its range id, not the id of the shortcut inside it.
        EXPECT_EQ(p.elementIDs(), std::set<std::string>({"R" + n}));
        ASSERT_EQ(p.linear_range()->countOfShortcuts(), 1u);
        const ZoKemShortcut& s = *p.linear_range()->topShortcut();
        EXPECT_EQ(s.select().str(), std::to_string(i % 97));
        EXPECT_EQ(s.label().str(), "S" + n);
        EXPECT_EQ(s.elementID().str(), "T" + n);
    }
}

TEST(ProfileLoader, LinksButtonsEncodersAndMacros) {
    Loaded l = load(readFile(kRichFixture));
    ZoKemProfile& p = *l.profile;
    ZoKemMapping& m = *p.mappings();
    ASSERT_EQ(m.countOfParams(), 5u);
    // The fifth row is the None reference, which is not a param.
    EXPECT_FALSE(m.params()[4]->isParam());
    EXPECT_EQ(m.params()[4]->param_name(), "None");
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(m.params()[i]->encoder()) << i;
        // Each of the four real parameters has an encoder whose value_id equals its range's id.
        EXPECT_EQ(m.params()[i]->encoder()->value_id(), m.params()[i]->linear_range()->elementID());
    }
    EXPECT_TRUE(m.params()[3]->isShutterParam());
    EXPECT_FALSE(m.params()[0]->isShutterParam());
    ASSERT_TRUE(m.shutterOpenShortcut());
    EXPECT_EQ(m.shutterOpenShortcut()->select(), "255");
    // The mapping's open shortcut is the very one inside the Shutter range, not a copy.
    EXPECT_EQ(m.shutterOpenShortcut()->parent(), m.params()[3]->linear_range().get());
    EXPECT_EQ(m.shutterClosedShortcut()->select(), "0");
    ZoKemControlMacros& c = *p.control_macros();
    ASSERT_TRUE(c.resetMacro() && c.strikeMacro() && c.douseMacro());
    EXPECT_EQ(c.strikeMacro()->countOfMacroObjects(), 3u);
    // The reset macro keeps the id stored in the fixture file.
    EXPECT_EQ(c.resetMacro()->elementID(), "fixture_reset_all");
    EXPECT_TRUE(p.patch()->options()->preheat());
    EXPECT_FALSE(p.patch()->options()->multi_address_control());
    EXPECT_TRUE(p.patch()->settings()->color_as_intensity());
    EXPECT_EQ(p.patch()->notation()->comment()->comment(), "Line one\nLine <two> & three");
    EXPECT_EQ(p.chronicle()->countOfEdits(), 2u);
    EXPECT_EQ(p.chronicle()->edits()[0]->editText(), "first draft");
    EXPECT_EQ(p.info_3d()->model_3d_hook(), "My Hook.dwg");
    EXPECT_EQ(p.info_3d()->beam()->rangeMax(), "40");
    EXPECT_EQ(p.name(), "Beam & Spot 700");
}

TEST(ProfileLoader, ParameterLabelsAndIntensity) {
    const char* xml =
        "<profile name=\"n\">"
        "<mappings>"
        "<param param_name=\"Shutter\" dmx_channel=\"1\"/>"
        "<param param_name=\"Shutter\" label=\"Shut\" dmx_channel=\"2\"/>"
        "<param label=\"Shut\" param_name=\"Shutter\" short_label=\"Shtr\" dmx_channel=\"3\"/>"
        "<param param_name=\"Intensity\" dmx_channel=\"(null)\"/>"
        "<reference short_label=\"Fine\" dmx_channel=\"4\"/>"
        "<param param_name=\"Pan\" dmx_channel=\"(null)\"/>"
        "</mappings></profile>";
    Loaded l = load(xml);
    ZoKemMapping& m = *l.profile->mappings();
    // Six rows give five list entries, because the Intensity row is taken as the mapping's
    // intensityParam and not added to the list.
    ASSERT_EQ(m.countOfParams(), 5u) << "the intensity param fills the mapping's own";
    // A Shutter param with no label gets Strobe, a label attribute fills in when there is no
    // short_label, and short_label wins over label whatever the attribute order.
    EXPECT_EQ(m.params()[0]->short_label(), "Strobe");
    EXPECT_EQ(m.params()[1]->short_label(), "Shut");
    EXPECT_EQ(m.params()[2]->short_label(), "Shtr");
    EXPECT_TRUE(m.intensityParam()->short_label().isNull());
    // A dmx_channel of (null) loads as a null value, not as that text.
    EXPECT_TRUE(m.intensityParam()->dmx_channel().isNull());
    EXPECT_FALSE(m.params()[3]->isParam());
    EXPECT_EQ(m.params()[3]->param_name(), "None");
    EXPECT_EQ(m.params()[3]->short_label(), "Fine");
    EXPECT_TRUE(m.params()[4]->dmx_channel().isNull());
}

TEST(ProfileLoader, ProfileTypeMarkerAndTransparentElements) {
    Loaded basic = load("<profile><profile_editor profile_type=\"Basic Profile\"/></profile>");
    EXPECT_TRUE(basic.profile->isBasicProfile());
    Loaded sanctioned = load("<profile><profile_editor profile_type=\"User Edited Sanctioned Profile\"/></profile>");
    EXPECT_FALSE(sanctioned.profile->isBasicProfile());
    // In this non-basic profile the 3D info's list index is -1.
    EXPECT_EQ(sanctioned.profile->info_3d()->listIndex().value(), -1);

    Loaded wrapped = load("<profile><unknown a=\"b\"><patch icon=\"Wash.svg\"/></unknown></profile>");
    // The unknown wrapper element is passed through, so the patch inside it is still read.
    EXPECT_EQ(wrapped.profile->patch()->icon(), "Wash.svg");

    // A shortcut outside a linear range, and an element repeated where it does not belong,
    // are passed over without disturbing what follows.
    Loaded odd = load(
        "<profile><mappings><param param_name=\"Pan\" dmx_channel=\"1\"><shortcut select=\"9\"/>"
        "<linear_range id=\"R\"><shortcut select=\"7\" id=\"S\"/></linear_range></param></mappings>"
        "<patch><patch icon=\"inner.svg\"/><notation><comment>kept</comment></notation></patch></profile>");
    auto& pan = *odd.profile->mappings()->params()[0];
    ASSERT_EQ(pan.linear_range()->countOfShortcuts(), 1u);
    // The shortcut standing directly in the param was dropped; only the one inside the range
    // remains.
    EXPECT_EQ(pan.linear_range()->shortcuts()[0]->select(), "7");
    EXPECT_EQ(odd.profile->patch()->notation()->comment()->comment(), "kept");
    // The patch nested inside a patch does not set the icon, yet the notation after it is still
    // read.
    EXPECT_NE(odd.profile->patch()->icon(), "inner.svg");
}

TEST(ProfileLoader, EncoderSensitivitiesOf16BitParameters) {
    const char* xml =
        "<profile><mappings>"
        "<param param_name=\"Pan\" dmx_channel=\"1\" bits=\"16\"><linear_range id=\"P\"/></param>"
        "<param param_name=\"Tilt\" dmx_channel=\"3\" bits=\"16\"><linear_range id=\"T\"/></param>"
        "<param param_name=\"Zoom\" dmx_channel=\"5\" bits=\"8\"><linear_range id=\"Z\"/></param>"
        "</mappings><representations>"
        "<encoder value_id=\"P\" sensitivity=\"1\"><invert_sensitivity/></encoder>"
        "<encoder value_id=\"T\" sensitivity=\"1\"/>"
        "<encoder value_id=\"Z\" sensitivity=\"1\"/>"
        "<encoder value_id=\"Z\" sensitivity=\"4\"/>"
        "<encoder value_id=\"nobody\"/>"
        "</representations></profile>";
    Loaded l = load(xml);
    auto& params = l.profile->mappings()->params();
    // With the correction on by default, the 16-bit Pan's sensitivity becomes 55 and its invert
    // flag is cleared, the 16-bit Tilt without the flag becomes 71, and the 8-bit Zoom keeps 1.
    EXPECT_EQ(params[0]->encoder()->sensitivity(), "55");
    EXPECT_FALSE(params[0]->encoder()->invert_sensitivity());
    EXPECT_EQ(params[1]->encoder()->sensitivity(), "71");
    EXPECT_EQ(params[2]->encoder()->sensitivity(), "1");
    EXPECT_FALSE(params[2]->encoder()->invert_sensitivity());
    // Two encoders for one range: the parameter keeps the first.
    EXPECT_EQ(params[2]->encoder().get(), l.profile->representations()->encoders()[3].get());
    // The representation starts with the encoder the new profile made for its intensity.
    EXPECT_EQ(l.profile->representations()->countOfEncoders(), 6u);

    // Without the rule the encoders hold what the file gives them.
    ZoKemProfileLoader asRead(xml, false);
    // The rule must be switched off before loadProfile, since the correction is applied while
    // loading.
    asRead.setCorrectsSixteenBitEncoders(false);
    const auto raw = asRead.loadProfile();
    auto& rawParams = raw->mappings()->params();
    EXPECT_EQ(rawParams[0]->encoder()->sensitivity(), "1");
    EXPECT_TRUE(rawParams[0]->encoder()->invert_sensitivity());
    EXPECT_EQ(rawParams[1]->encoder()->sensitivity(), "1");
}

TEST(ProfileLoader, MacroButtonsWhereverTheValuesStand) {
    const char* xml =
        "<profile><control_macros>"
        "<macro_value id=\"r1\" label=\"recal\"><step param_name=\"Pan\" value=\"5\"/><delay seconds=\"2\"/></macro_value>"
        "<macro_value label=\"bylabel\"><step param_name=\"Tilt\" value=\"6\"/></macro_value>"
        "</control_macros>"
        "<representations><button name=\"reset\" value_id=\"r1\"/><button name=\"lamp_strike\" value_id=\"bylabel\"/>"
        "<button name=\"lamp_douse\" value_id=\"missing\"/></representations></profile>";
    Loaded l = load(xml);
    auto& c = *l.profile->control_macros();
    ASSERT_TRUE(c.resetMacro());
    EXPECT_EQ(c.resetMacro()->label(), "recal");
    EXPECT_EQ(c.resetMacro()->countOfMacroObjects(), 2u);
    ASSERT_TRUE(c.strikeMacro());
    EXPECT_EQ(c.strikeMacro()->countOfMacroObjects(), 1u);
    EXPECT_FALSE(c.douseMacro()) << "a button that names no macro value leaves the macro absent";
}

TEST(ProfileLoader, TemplateModeDropsRangesAndMakesNewOnes) {
    const std::string fixture = readFile(kRichFixture);
    Loaded l = load(fixture, true);
    auto& m = *l.profile->mappings();
    auto& rep = *l.profile->representations();
    ASSERT_EQ(m.countOfParams(), 5u);
    for (const auto& param : m.params()) {
        ASSERT_TRUE(param->linear_range());
        EXPECT_EQ(param->linear_range()->countOfShortcuts(), 2u);
        // Template mode drops the file's ranges: each param gets a new range with two shortcuts,
        // an empty id set, and an id that appears nowhere in the fixture.
        EXPECT_TRUE(param->elementIDs().empty());
        ASSERT_TRUE(param->encoder());
        EXPECT_EQ(param->encoder()->value_id(), param->linear_range()->elementID());
        EXPECT_EQ(fixture.find(param->linear_range()->elementID().str()), std::string::npos);
        // Encoders made for the new ranges get 71 for 16-bit params and 1 otherwise.
        EXPECT_EQ(param->encoder()->sensitivity(), param->is16Bit() ? "71" : "1");
        EXPECT_EQ(param->encoder()->countOfDefaults(), 0u) << "no document, so no defaults";
    }
    EXPECT_EQ(m.shutterOpenShortcut()->select(), "") << "the file's shutter shortcuts are gone";
    // The new encoders are added next to those read from the file, so the count goes past six.
    EXPECT_GT(rep.countOfEncoders(), 6u);
}

TEST(ProfileLoader, LoadingRegistersNothingAndNeverMarksEdited) {
    FakeDocument doc;
    int changes = 0;
    // The listener counts every change the undo manager reports while the subscription is held,
    // which lasts to the end of the test.
    const platform::Subscription listening = doc.undo.addListener([&](platform::UndoManager::Change) { ++changes; });
    // profileWithData loads without any document, so the loaded profile has none.
    auto loaded = ZoKemProfileLoader::profileWithData(readFile(kRichFixture));
    EXPECT_EQ(loaded->myDoc(), nullptr);
    EXPECT_EQ(changes, 0);
    // The unrelated open document sees no undo change and no calls.
    EXPECT_EQ(doc.calls, 0);
}

TEST(ProfileLoader, NullEntitiesAndMultiLineNotes) {
    const char* xml =
        "<profile name=\"(null)\" short_name=\"A &amp; B\" manufacturer=\"&lt;M&gt;\">"
        "<chronicle mod_date=\"d\"><edit person=\"P\" dts=\"t\">  fixed\n  twice  </edit></chronicle>"
        "<patch><notation><comment>\n  first line\n  second line\n\n  third &amp; last\n</comment></notation></patch>"
        "</profile>";
    Loaded l = load(xml);
    // A name of (null) loads as null and is written back as the same literal.
    EXPECT_TRUE(l.profile->name().isNull());
    EXPECT_EQ(l.profile->short_name(), "A & B");
    EXPECT_EQ(l.profile->manufacturer(), "<M>");
    // Only the outer white space goes: the leading line feed and spaces and the trailing line
    // feed. The indentation of inner lines stays.
    EXPECT_EQ(l.profile->patch()->notation()->comment()->comment(),
              "first line\n  second line\n\n  third & last");
    EXPECT_EQ(l.profile->chronicle()->edits()[0]->editText(), "fixed\n  twice");
    std::string out = l.profile->toXML(0);
    EXPECT_NE(out.find("short_name=\"A &amp; B\" manufacturer=\"&lt;M&gt;\""), std::string::npos);
    EXPECT_NE(out.find("name=\"(null)\""), std::string::npos);
    EXPECT_TRUE(xmlIsWellFormed(out));
}

// The text of a note or an edit record that comes in pieces (split by a character data section,
// an XML comment, a processing instruction or an element inside, whose text is part of it) is
// read whole, joined as it stands and trimmed at its ends.
TEST(ProfileLoader, ReadsTheWholeTextOfANoteAndAnEditRecord) {
    struct Case {
        const char* content;  // of both the comment and the edit element
        const char* text;     // what the model holds; null for none
    };
    // Text inside child elements is kept, XML comments and processing instructions vanish without
    // adding spaces (both spaces in the second row come from the source), CDATA is taken
    // literally, and content that trims to nothing gives null.
    const Case cases[] = {
        {"Needs firmware <b>3.2</b> or later", "Needs firmware 3.2 or later"},
        {"Fixed <!-- which --> gobo order<?mark x?>", "Fixed  gobo order"},
        {"a <![CDATA[<b> & c]]> d", "a <b> & c d"},
        {"<p>one</p>\n<p>two</p>", "one\ntwo"},
        {"  only text  ", "only text"},
        {"lead <x/>  ", "lead"},
        {"<!-- only a comment -->  <x>  </x>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string xml = std::string("<profile><chronicle><edit person=\"P\" dts=\"t\">") + c.content +
                                "</edit></chronicle><patch><notation><comment>" + c.content +
                                "</comment></notation></patch></profile>";
        const Loaded l = load(xml.c_str());
        const Text note = l.profile->patch()->notation()->comment()->comment();
        ASSERT_EQ(l.profile->chronicle()->countOfEdits(), 1u);
        const Text edit = l.profile->chronicle()->edits()[0]->editText();
        // orNull writes a null text as (null), so the null row expects that literal.
        const std::string expected = c.text ? c.text : "(null)";
        EXPECT_EQ(note.orNull(), expected);
        EXPECT_EQ(edit.orNull(), expected);
        EXPECT_EQ(note.isNull(), !c.text);
    }
    // A second comment with text is the note; a blank one leaves the earlier text.
    const Loaded two = load("<profile><patch><notation><comment>a<b/>b</comment><comment>c<!-- x -->d</comment>"
                            "<comment> <x/> </comment></notation></patch></profile>");
    // a<b/>b gives ab, then c<!-- x -->d gives cd and replaces it, and the blank third comment
    // leaves cd in place.
    EXPECT_EQ(two.profile->patch()->notation()->comment()->comment().orNull(), "cd");
}

// A carriage return in a text comes back as it was from the model's own XML and from the merge: a
// parser reads a raw one back as a line feed, so it is written as a character reference.
TEST(ProfileLoader, ACarriageReturnInATextReadsBackUnchanged) {
    const std::string xml =
        "<profile name=\"N\" manufacturer=\"M\"><chronicle mod_date=\"d\">"
        "<edit person=\"P\" dts=\"t\">fixed&#13;twice</edit></chronicle>"
        "<patch><notation><comment>Line one&#13;line two</comment></notation></patch></profile>";
    const auto texts = [](const Loaded& l) {
        return std::make_pair(l.profile->patch()->notation()->comment()->comment().str(),
                              l.profile->chronicle()->edits()[0]->editText().str());
    };
    const auto expected = std::make_pair(std::string("Line one\rline two"), std::string("fixed\rtwice"));
    const Loaded opened = load(xml);
    ASSERT_EQ(texts(opened), expected);
    // mergeEdits takes the loaded profile and the original text; its result tests true on success
    // and carries an error message and the merged XML.
    const ProfileMergeResult merged = ProfileMerge::mergeEdits(opened.profile, xml);
    ASSERT_TRUE(merged) << merged.error;
    // Both the model's own output and the merge output must keep the carriage return as a
    // character reference.
    for (const std::string& written : {opened.profile->toXML(0), merged.xml}) {
        EXPECT_NE(written.find("Line one&#13;line two"), std::string::npos) << written;
        EXPECT_EQ(written.find('\r'), std::string::npos) << written;
        EXPECT_EQ(texts(load(written)), expected) << written;
    }
}

TEST(ProfileLoader, BadInputLoadsWhatItCanAndReportsTheError) {
    struct Case { std::string xml; bool ok; };
    const std::string rich = readFile(kRichFixture);
    // Empty text, non-XML text, binary bytes, half the fixture, a missing end tag and an external
    // entity all report failure. Deep nesting, a namespaced element, a non-profile root and stray
    // nested patch tags load with no error.
    const Case cases[] = {
        {"", false},
        {"this is not xml", false},
        {"\x89PNG\r\n\x1a\n binary", false},
        {rich.substr(0, rich.size() / 2), false},
        {"<profile name=\"x\"><mappings><param param_name=\"Pan\"></mappings></profile>", false},
        {"<!DOCTYPE profile [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><profile name=\"&x;\"/>", false},
        {"<profile><a><b><c><d/></c></b></a><zz:x xmlns:zz=\"u\"/></profile>", true},
        {"<other><profile name=\"deep\"/></other>", true},
        // end tags of elements that were never accepted must not pop accepted ones
        {"<profile><patch><patch></patch><patch/><notation><comment>still here</comment></notation></patch></profile>", true},
    };
    for (const auto& c : cases) {
        ZoKemProfileLoader loader(c.xml, false);
        auto profile = loader.loadProfile();
        // For every row loadProfile returns a profile, and its output is well formed even when
        // parsing failed.
        ASSERT_TRUE(profile);
        EXPECT_EQ(loader.parseResult().ok, c.ok) << c.xml.substr(0, 60);
        if (!c.ok) {
            EXPECT_FALSE(loader.parseResult().error.empty());
        }
        EXPECT_TRUE(xmlIsWellFormed(profile->toXML(0)));
    }
    ZoKemProfileLoader truncated(rich.substr(0, rich.size() / 2), false);
    auto half = truncated.loadProfile();
    // Everything read before the cut in the half fixture is kept in the model.
    EXPECT_EQ(half->name(), "Beam & Spot 700") << "what came before the damage is loaded";
    // The error says what is wrong and where.
    ZoKemProfileLoader mismatched("<profile name=\"x\">\n\t<mappings>\n\t</patch>\n</profile>", false);
    mismatched.loadProfile();
    EXPECT_EQ(mismatched.parseResult().describe(), "mismatched tag (line 3, column 4)");

    ZoKemProfileLoader nested("<profile><patch><patch></patch><patch/><notation><comment>still here</comment>"
                              "</notation></patch></profile>", false);
    // The inner patch tags are passed over and their end tags do not close the outer patch, so the
    // notation inside it still loads.
    EXPECT_EQ(nested.loadProfile()->patch()->notation()->comment()->comment(), "still here");
    // An unknown element is transparent, even around the root.
    EXPECT_EQ(ZoKemProfileLoader::profileWithData("<other><profile name=\"deep\"/></other>")->name(), "deep");
}

// Library profiles may declare their own entities (a degree sign, a maker's name).
TEST(ProfileLoader, ExpandsTheEntitiesAProfileDeclares) {
    // The degrees fixture declares its own entities; the parse must succeed and expand them in
    // attributes and in the comment text.
    ZoKemProfileLoader loader(readFile(std::string(TINDRA_TEST_DATA) + "/profiles/degrees.ZoCtrl"), false);
    const auto profile = loader.loadProfile();
    ASSERT_TRUE(loader.parseResult().ok) << loader.parseResult().describe();
    EXPECT_EQ(profile->name(), "Arc 270\xC2\xB0");
    EXPECT_EQ(profile->manufacturer(), "Acme Lighting");
    EXPECT_EQ(profile->patch()->notation()->comment()->comment(), "Tilt range 270\xC2\xB0");
    ASSERT_EQ(profile->mappings()->params().size(), 1u);
    EXPECT_EQ(profile->mappings()->params()[0]->short_label(), "T\xC2\xB0");
}

TEST(ProfileLoader, MissingFileGivesDefaultsAndAnError) {
    // initWithURL takes a file path; when the file cannot be opened, loadProfile still returns a
    // default profile.
    auto loader = ZoKemProfileLoader::initWithURL("/nonexistent/dir/file.ZoCtrl");
    auto profile = loader->loadProfile();
    ASSERT_TRUE(profile);
    EXPECT_FALSE(loader->parseResult().ok);
    // The error names the path and the system's reason for the failed open.
    EXPECT_EQ(loader->parseResult().describe(), "cannot open /nonexistent/dir/file.ZoCtrl: No such file or directory");
    // A default profile's manufacturer reads Basic Profile.
    EXPECT_EQ(profile->manufacturer(), "Basic Profile");
}
