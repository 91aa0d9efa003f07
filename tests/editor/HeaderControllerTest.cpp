/*
 * Drives the profile editor's header pane through a test window and checks how intensity type,
 * control, channel, bits and name choices reach the profile model, its patch flags and the undo
 * stack. Each test builds a fresh HeaderWindow and may preset the model before show(), which
 * empties undo and then loads the pane. The test then clicks or types into controls and reads back
 * both the model and the state of the controls. Cases that open a file build profile XML with
 * profileWithIntensity and check that opening alone records no undo and leaves the document
 * unedited, while each choice of the user's becomes one undoable step.
 */
#include <gtest/gtest.h>

#include "PaneTestWindow.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemProfileLoader.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemSettings.h"

using platform::Text;

namespace {

// Extends the shared pane test window with a shortcut to the intensity parameter, a show that
// starts from an empty undo stack, and a compact string form of the patch flags.
struct HeaderWindow : PaneTestWindow {
    ZoKemIntensityParam& intensity() { return *mapping().intensityParam(); }
    void show() {
        // Undo is emptied before the load, so later canUndo checks see only steps recorded from
        // the load onward and none from presetting the model.
        undoManager().removeAllActions();
        load();
    }
    // The patch flags as "separate color preheat" letters: s, c, p or "-".
    std::string flags() {
        // Letters are appended in the fixed order s, c, p, so separate intensity with preheat
        // reads "sp" and no flags at all reads "-".
        const auto& patch = *doc.profile()->patch();
        std::string out;
        if (patch.settings()->separate_intensity()) out += 's';
        if (patch.settings()->color_as_intensity()) out += 'c';
        if (patch.options()->preheat()) out += 'p';
        return out.empty() ? "-" : out;
    }
};

} // namespace

// A fresh basic profile starts with an empty intensity channel, the first type and control
// segments selected, the All control shown instead of the LED one, and nothing to undo.
TEST(HeaderController, ANewBasicProfileShowsItsEmptyChannelWithoutFlagsOrEdits) {
    HeaderWindow w;
    w.show();
    ZoKemHeaderController& h = w.header();
    EXPECT_EQ(w.intensity().dmx_channel(), "");
    EXPECT_EQ(h.intensityTypeControl().selectedSegment(), 0);
    EXPECT_EQ(h.intensityAllControl().selectedSegment(), 0);
    EXPECT_FALSE(h.intensityAllControl().isHidden());
    EXPECT_TRUE(h.intensityLEDControl().isHidden());
    EXPECT_TRUE(h.controlEnabled());
    EXPECT_TRUE(h.dmxControlEnabled());
    EXPECT_TRUE(h.dmxField().isEnabled());
    EXPECT_EQ(h.intensityBitsControl().selectedSegment(), 0);
    EXPECT_EQ(w.flags(), "-");
    EXPECT_FALSE(w.undoManager().canUndo());
    EXPECT_FALSE(w.doc.isDocumentEdited());
}

TEST(HeaderController, TypesAndControlsSetChannelAndFlags) {
    struct Case {
        int type, control;
        const char* channel;  // the intensity channel afterwards (it was "5")
        const char* flags;
        bool ledShown, dmxEnabled;
    };
    // Each row gives a type segment and control segment, then the channel, flags, LED visibility
    // and field state they should produce. For example, type 1 with control 1 clears channel 5 to
    // "0" and sets "sp". Type 4 clears the channel whatever its unused control value.
    const Case cases[] = {
        {0, 0, "5", "-", false, true},   {0, 1, "0", "s", false, false}, {1, 0, "5", "p", false, true},
        {1, 1, "0", "sp", false, false}, {2, 0, "5", "-", true, true},   {2, 1, "0", "c", true, false},
        {3, 1, "0", "s", false, false},  {4, 0, "0", "-", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " control " + std::to_string(c.control));
        HeaderWindow w;
        // Channel 5 is preset before show, so each row shows whether its choice keeps the channel
        // or clears it to "0".
        w.intensity().setDmx_channel(Text("5"));
        w.show();
        ZoKemHeaderController& h = w.header();
        w.click(h.intensityTypeControl(), c.type);
        // Type 2 shows the LED control, so it is clicked instead of the All control. Type 4 has no
        // control to click.
        if (c.type != 4) w.click(c.ledShown ? h.intensityLEDControl() : h.intensityAllControl(), c.control);
        EXPECT_EQ(w.intensity().dmx_channel(), c.channel);
        EXPECT_EQ(w.intensity().intensity_mode().str(), std::to_string(c.type));
        EXPECT_EQ(w.flags(), c.flags);
        EXPECT_EQ(h.intensityLEDControl().isHidden(), !c.ledShown);
        EXPECT_EQ(h.intensityAllControl().isHidden(), c.ledShown);
        EXPECT_EQ(h.dmxField().isEnabled(), c.dmxEnabled);
        EXPECT_EQ(h.dmxField().stringValue(), c.channel);
        // Whenever the channel field is disabled, the bits control shows no selection (-1).
        EXPECT_EQ(h.intensityBitsControl().selectedSegment(), c.dmxEnabled ? 0 : -1);
    }
}

TEST(HeaderController, TheRememberedChannelComesBackOrGivesWayToAFreeOne) {
    // Type 4 clears channel 5. Returning to type 0 keeps "0" until the All segment is picked,
    // which brings back 5 if it is still free. If the Pan row took 5 meanwhile, the first free
    // channel is used instead.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "channel 5 taken meanwhile" : "channel 5 free");
        HeaderWindow w;
        w.intensity().setDmx_channel(Text("5"));
        addEditorParam(*w.doc.profile(), "1", "8", "Pan", "Pan");
        w.show();
        ZoKemHeaderController& h = w.header();
        w.click(h.intensityTypeControl(), 4);
        EXPECT_EQ(w.intensity().dmx_channel(), "0");
        EXPECT_FALSE(h.controlEnabled());
        EXPECT_FALSE(h.intensityAllControl().isEnabled());
        EXPECT_EQ(h.intensityAllControl().selectedSegment(), -1);
        EXPECT_EQ(w.intensity().control_mode(), "-1") << "no control is chosen, as the control shows";

        // Typing 5 into the first row's channel field takes channel 5 before the intensity control
        // is chosen again.
        if (taken) w.type(w.row(0).dmxField(), "5");
        w.click(h.intensityTypeControl(), 0);
        EXPECT_EQ(w.intensity().dmx_channel(), "0") << "no All segment selected";
        // Type 0 with no control chosen carries the separate-intensity flag, like the type 0,
        // control 1 row of the table above.
        EXPECT_EQ(w.flags(), "s");
        EXPECT_TRUE(h.controlEnabled());
        w.click(h.intensityAllControl(), 0);
        EXPECT_EQ(w.intensity().dmx_channel(), taken ? "1" : "5") << "the first free channel, counted from 1";
        EXPECT_EQ(w.flags(), "-");
        // The last recorded step is the control click, not the preceding type click.
        EXPECT_EQ(w.undoTitle(), "Undo Change Intensity Control");
    }
}

// One undo of the type-4 click restores type 1's channel 5, its preheat flag and its enabled
// field. Redo reapplies the cleared state. Two more undos reach the document as first shown.
TEST(HeaderController, UndoingATypeRestoresTheChannelAndFlagsTheUserHad) {
    HeaderWindow w;
    w.intensity().setDmx_channel(Text("5"));
    w.show();
    ZoKemHeaderController& h = w.header();
    w.click(h.intensityTypeControl(), 1);
    ASSERT_EQ(w.flags(), "p");
    w.click(h.intensityTypeControl(), 4);
    EXPECT_EQ(w.undoTitle(), "Undo Change Intensity Type");

    w.undo();
    EXPECT_EQ(w.intensity().intensity_mode(), "1");
    EXPECT_EQ(w.intensity().dmx_channel(), "5");
    EXPECT_EQ(w.flags(), "p");
    EXPECT_EQ(h.intensityTypeControl().selectedSegment(), 1);
    EXPECT_EQ(h.intensityAllControl().selectedSegment(), 0);
    EXPECT_TRUE(h.dmxField().isEnabled());

    w.redo();
    EXPECT_EQ(w.intensity().intensity_mode(), "4");
    EXPECT_EQ(w.intensity().dmx_channel(), "0");
    EXPECT_EQ(w.flags(), "-");
    EXPECT_FALSE(h.intensityAllControl().isEnabled());
    w.undo();
    // The second of these undos takes back the type-1 click, leaving the document unedited.
    w.undo();
    EXPECT_EQ(w.intensity().intensity_mode(), "0");
    EXPECT_EQ(w.intensity().dmx_channel(), "5");
    EXPECT_FALSE(w.doc.isDocumentEdited());
}

// Undo puts back exactly the flags and the channel that a choice changed, also those of a profile
// whose flags its modes do not describe (one opened with "Edit", which shows no mode).
TEST(HeaderController, UndoPutsBackTheFlagsAndChannelThatTheChoiceFound) {
    HeaderWindow w;
    // A non-basic profile shows no mode, so its stored separate-intensity flag is one its modes do
    // not account for. The choice must add preheat on top of that flag, and undo must keep it.
    w.doc.profile()->setIsBasicProfile(false);
    w.doc.profile()->patch()->settings()->setSeparate_intensity(true);
    w.intensity().setDmx_channel(Text("3"));
    w.show();
    ASSERT_EQ(w.flags(), "s");
    // Serializing the whole profile before the click and after it lets undo and redo be compared
    // with everything the choice touched, not only flags and channel.
    const std::string shown = w.doc.profile()->toXML(0);
    w.click(w.header().intensityTypeControl(), 1);  // Preheat, no control chosen
    ASSERT_EQ(w.flags(), "sp");
    ASSERT_EQ(w.intensity().dmx_channel(), "0");
    const std::string chosen = w.doc.profile()->toXML(0);
    w.undo();
    EXPECT_EQ(w.flags(), "s");
    EXPECT_EQ(w.doc.profile()->toXML(0), shown);
    EXPECT_FALSE(w.doc.isDocumentEdited());
    w.redo();
    EXPECT_EQ(w.doc.profile()->toXML(0), chosen);
}

namespace {

// A profile of this editor's own whose intensity and patch flags are given: Pan on channel 3 and
// a footprint of `footprint`.
std::string profileWithIntensity(const std::string& channel, const std::string& modes, const std::string& patch,
                                 const std::string& footprint = "4") {
    // The XML is built by plain concatenation: modes is pasted as attributes of the intensity's
    // profile_editor element, and patch is pasted as the contents of the patch element. Pan holds
    // channel 3 at 16 bits, so the channels in use reach 4.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<profile format=\"0.7\" type=\"moving_head\" name=\"Spot\" manufacturer=\"Basic Profile\">\n"
           "<profile_editor profile_type=\"Basic Profile\"/>\n"
           "<patch icon=\"MovingHeadSpot.svg\">" + patch + "</patch>\n"
           "<mappings number_of_dmx_channels=\"" + footprint + "\">\n"
           "<param param_name=\"Intensity\" short_label=\"Dim\" dmx_channel=\"" + channel +
           "\" home_value=\"0\" bits=\"8\">\n"
           "<profile_editor " + modes + "/>\n"
           "<linear_range id=\"IGNORE_aaaaaaaaaaaa\" short_label=\"Dim\"/>\n"
           "</param>\n"
           "<param param_name=\"Pan\" short_label=\"Pan\" dmx_channel=\"3\" bits=\"16\" home_value=\"0\">\n"
           "<linear_range id=\"IGNORE_bbbbbbbbbbbb\" short_label=\"Pan\"/>\n"
           "</param>\n"
           "</mappings>\n"
           "<representations>\n"
           "<encoder value_id=\"IGNORE_aaaaaaaaaaaa\"/>\n"
           "<encoder value_id=\"IGNORE_bbbbbbbbbbbb\" sensitivity=\"71\"/>\n"
           "</representations>\n"
           "</profile>\n";
}

} // namespace

// The window shows the intensity settings, flags and channel as the file holds them, and a save
// of the unedited window writes them back: only a choice of the user's applies a setting, as one
// step that undo takes back.
TEST(HeaderController, AWindowShowsTheStoredIntensityAndChangesNothingUntilTheUserChooses) {
    // Each case stores intensity modes alongside a channel and patch flags that may disagree with
    // them. The chosen fields give what choosing the stored setting again yields.
    struct Case {
        const char* what;
        const char* channel;
        const char* modes;
        const char* patch;
        const char* flags;       // as stored, and still after the load
        bool ledShown, controlEnabled, dmxEnabled;
        // The user then chooses the stored control (or type, for type 4) again: what that gives.
        const char* chosenChannel;
        const char* chosenFlags;
    };
    const char* preheatAndColour = "<options><preheat/></options><settings><color_as_intensity/></settings>";
    // For example, the first row stores LED type 2 with control 1, yet on channel 1 with preheat.
    // Choosing control 1 again clears the channel to "0" and leaves "c", matching the type 2,
    // control 1 row of the earlier table.
    const Case cases[] = {
        {"LED, no channel of its own, yet on channel 1 with preheat", "1", R"(intensity_mode="2" control_mode="1")",
         preheatAndColour, "cp", true, true, true, "0", "c"},
        {"Basic with a channel, and preheat", "1", R"(intensity_mode="0" control_mode="0")",
         "<options><preheat/></options>", "p", false, true, true, "1", "-"},
        {"Preheat with a channel, without its flag", "1", R"(intensity_mode="1" control_mode="0")", "", "-", false, true,
         true, "1", "p"},
        {"Separate intensity, yet on channel 2", "2", R"(intensity_mode="0" control_mode="1")", "", "-", false, true,
         true, "0", "s"},
        {"No intensity, yet on channel 2 with colour as intensity", "2", R"(intensity_mode="4" control_mode="-1")",
         "<settings><color_as_intensity/></settings>", "c", false, false, true, "0", "-"},
        {"Consistent: separate intensity without a channel", "0", R"(intensity_mode="0" control_mode="1")",
         "<settings><separate_intensity/></settings>", "s", false, true, false, "0", "s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderWindow w;
        ZoKemProfileLoader loader(profileWithIntensity(c.channel, c.modes, c.patch), false);
        // The loaded profile goes onto the document before show, so the pane's first load reads
        // it.
        w.doc.setProfile(loader.loadProfile());
        ASSERT_TRUE(w.doc.profile()->isBasicProfile());
        // This is serialized before the pane loads, to show that loading rewrites nothing.
        const std::string asRead = w.doc.profile()->toXML(0);
        w.show();
        EXPECT_EQ(w.doc.profile()->toXML(0), asRead) << "the load changes nothing";
        EXPECT_EQ(w.flags(), c.flags);
        EXPECT_FALSE(w.undoManager().canUndo());
        EXPECT_FALSE(w.doc.isDocumentEdited());

        ZoKemHeaderController& h = w.header();
        EXPECT_EQ(h.intensityTypeControl().selectedSegment(), w.intensity().intensity_mode().intValue());
        EXPECT_EQ(h.intensityLEDControl().isHidden(), !c.ledShown);
        EXPECT_EQ(h.intensityAllControl().isHidden(), c.ledShown);
        EXPECT_EQ(h.controlEnabled(), c.controlEnabled);
        EXPECT_EQ(h.dmxField().isEnabled(), c.dmxEnabled);
        EXPECT_EQ(h.dmxField().stringValue(), c.channel);
        EXPECT_EQ(h.intensityBitsControl().selectedSegment(), c.dmxEnabled ? 0 : -1);

        // Choosing the setting the window shows applies it, as one step.
        const int type = w.intensity().intensity_mode().intValue();
        // Type 4 has no control to choose, so its type is clicked again instead.
        if (type == 4)
            w.click(h.intensityTypeControl(), 4);
        else
            w.click(c.ledShown ? h.intensityLEDControl() : h.intensityAllControl(), w.intensity().control_mode().intValue());
        EXPECT_EQ(w.intensity().dmx_channel(), c.chosenChannel);
        EXPECT_EQ(w.flags(), c.chosenFlags);
        // Choosing again may leave the profile exactly as stored, as in the last row where channel
        // "0" and "s" already agree. The edited state must follow whether the XML actually
        // changed.
        const bool changed = w.doc.profile()->toXML(0) != asRead;
        EXPECT_EQ(w.doc.isDocumentEdited(), changed);
        // Only a real change records an undo step, so undo is tried only then.
        if (changed) {
            w.undo();
            EXPECT_EQ(w.doc.profile()->toXML(0), asRead) << "undo gives back the profile as opened";
            EXPECT_FALSE(w.doc.isDocumentEdited());
            EXPECT_EQ(h.dmxField().stringValue(), c.channel);
            EXPECT_EQ(h.dmxField().isEnabled(), c.dmxEnabled) << "shown as when the window opened";
        }
    }
}

// A footprint entered by hand (wider than the channels in use) is shown as entered by hand and
// kept; one narrower than the channels in use follows the channels.
TEST(HeaderController, AWindowKeepsAFootprintWiderThanTheChannelsInUse) {
    struct Case {
        const char* stored;
        bool byHand;
        const char* shown;
    };
    // A stored 24 is wider than the channels in use (up to 4), so it counts as entered by hand and
    // is kept. A stored 4 matches the channels in use. A stored 2 is narrower and is shown as 4.
    for (const Case& c : {Case{"24", true, "24"}, Case{"4", false, "4"}, Case{"2", false, "4"}}) {
        SCOPED_TRACE(c.stored);
        HeaderWindow w;
        ZoKemProfileLoader loader(profileWithIntensity("1", R"(intensity_mode="0" control_mode="0")", "", c.stored), false);
        w.doc.setProfile(loader.loadProfile());
        w.show();
        EXPECT_EQ(w.side().autoDmxOverride(), c.byHand);
        EXPECT_EQ(w.mapping().number_of_dmx_channels(), c.shown);
        // Even widening 2 to 4 on load records no undo and leaves the document unedited.
        EXPECT_FALSE(w.undoManager().canUndo());
        EXPECT_FALSE(w.doc.isDocumentEdited());
    }
}

// A non-basic profile gets -1 for both modes and shows no selected segment in any of the three
// intensity controls.
TEST(HeaderController, ASanctionedProfileShowsNoSegmentAndNoModes) {
    HeaderWindow w;
    w.doc.profile()->setIsBasicProfile(false);
    w.show();
    ZoKemHeaderController& h = w.header();
    EXPECT_EQ(w.intensity().intensity_mode(), "-1");
    EXPECT_EQ(w.intensity().control_mode(), "-1");
    for (SegmentsControl* c : {&h.intensityTypeControl(), &h.intensityAllControl(), &h.intensityLEDControl()})
        EXPECT_EQ(c->selectedSegment(), -1);
    EXPECT_FALSE(w.undoManager().canUndo());
    // Its channel is not edited here until the user chooses an intensity setting.
    h.syncFromModel();
    // Even after a fresh sync from the model, the channel field stays disabled.
    EXPECT_FALSE(h.dmxField().isEnabled());
}

TEST(HeaderController, NameFieldsEditTheProfileUndoably) {
    // Member pointers pair each header field with the profile getter it edits, so one loop covers
    // name, option and short name.
    struct Case {
        TextFieldControl& (ZoKemHeaderController::*field)();
        const Text& (ZoKemProfile::*held)() const;
        const char* undoTitle;
    };
    const Case cases[] = {
        {&ZoKemHeaderController::nameField, &ZoKemProfile::name, "Undo Change Name"},
        {&ZoKemHeaderController::optionField, &ZoKemProfile::option, "Undo Change Option"},
        {&ZoKemHeaderController::shortNameField, &ZoKemProfile::short_name, "Undo Change Short Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undoTitle);
        HeaderWindow w;
        w.show();
        TextFieldControl& field = (w.header().*c.field)();
        const Text before = ((*w.doc.profile()).*c.held)();
        w.type(field, "Spot 1");
        EXPECT_EQ(((*w.doc.profile()).*c.held)(), "Spot 1");
        EXPECT_EQ(w.undoTitle(), c.undoTitle);
        w.undo();
        EXPECT_EQ(((*w.doc.profile()).*c.held)(), before);
        // The field must show the restored text too, not only the model.
        EXPECT_EQ(field.stringValue().str(), before.str());
    }
}

TEST(HeaderController, IntensityChannelAndBitsFollowTheParametersRules) {
    HeaderWindow w;
    w.show();
    ZoKemHeaderController& h = w.header();
    // Text that is not a channel is refused without changing the model or recording an undo step.
    w.type(h.dmxField(), "12b");
    EXPECT_EQ(w.intensity().dmx_channel(), "");
    EXPECT_FALSE(w.undoManager().canUndo());
    w.type(h.dmxField(), "512");
    EXPECT_EQ(w.intensity().dmx_channel(), "512");
    EXPECT_EQ(w.undoTitle(), "Undo Change Dmx Channel");

    // Channel 7 at 16 bits raises the footprint to 8, which shows that 16 bits take two channels.
    // On channel 512 the request is refused with an alert sheet.
    w.click(h.intensityBitsControl(), 1);
    ASSERT_EQ(w.window.presenter.sheets.size(), 1u);
    EXPECT_EQ(w.window.presenter.sheets.front().alert.message, "Cannot set DMX channel 512 to 16 bits");
    EXPECT_EQ(w.intensity().bits(), "8") << "refused";
    // The refused click leaves the bits control on its previous segment.
    EXPECT_EQ(h.intensityBitsControl().selectedSegment(), 0);

    w.type(h.dmxField(), "7");
    w.click(h.intensityBitsControl(), 1);
    EXPECT_EQ(w.intensity().bits(), "16");
    // The footprint follows the widened parameter: channels 7 and 8 in use give "8".
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "8");
    EXPECT_EQ(w.undoTitle(), "Undo Change Bit Depth");
}
