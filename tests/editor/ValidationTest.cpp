/*
 * Checks the editor's pre-save validation against one table of cases, each starting from a profile
 * that passes and then changing it as the case needs. The table runs through the document's
 * preSaveValidations, with and without a loaded fake window. It runs again through the window-free
 * validationFindings pass, whose fields nameOf renders with the names the fake panes use. Further
 * tests pin the order in which many broken rules are reported, the shape of the error and how
 * willPresentError replaces it, when fields turn error-coloured or white, and how parameters
 * crowded onto repeated channels are reported. Each run builds its own document, so nothing
 * carries over between cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DocumentFilesSupport.h"
#include "EditorFakes.h"
#include "editor/MyDocument.h"
#include "editor/ProfileValidation.h"
#include "model/DmxBookkeeping.h"
#include "model/ZoKemControlMacros.h"
#include "model/ModelError.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemShortcut.h"

using platform::Text;

namespace {

// These shorthands dereference the document's pointers without a check, so they rely on the
// profile, its mappings, intensity parameter and control macros being present.
ZoKemProfile& profileOf(MyDocument& doc) { return *doc.profile(); }
ZoKemMapping& mappingOf(MyDocument& doc) { return *doc.profile()->mappings(); }
ZoKemIntensityParam& intensityOf(MyDocument& doc) { return *doc.profile()->mappings()->intensityParam(); }
ZoKemControlMacros& macrosOf(MyDocument& doc) { return *doc.profile()->control_macros(); }

// A basic profile that passes every rule: named, and the intensity on channel 1.
void makeValid(MyDocument& doc) {
    // A new document fails exactly the name, short-name and intensity-channel rules (see
    // PresentingAnErrorWithoutAWindowShowsNothing), so these three setters give every case a
    // baseline with no finding.
    profileOf(doc).setName(Text("Spot"));
    profileOf(doc).setShort_name(Text("Sp"));
    // Channel 1 matters to several cases: SharedChannel marks header.dmxTextField because two
    // parameters join the intensity there, and RangeOfAParameterWithoutChannel moves the intensity
    // to 9 to avoid a clash on channel 1.
    intensityOf(doc).setDmx_channel(Text("1"));
}

// Adds an 8-bit "Pan" labelled "P" by default, and rows are numbered in the order of these calls.
// A null channel, name or label leaves that value absent, which the rules treat apart from an
// empty string: a null channel yields "DMX channel not specified", an empty one does not.
std::shared_ptr<ZoKemParam> param(MyDocument& doc, const char* channel, const char* bits = "8",
                                  const char* name = "Pan", const char* label = "P") {
    return addEditorParam(profileOf(doc), channel, bits, name, label);
}

// Writes the select text of the top shortcut in the parameter's linear range, as setBottom does
// for the bottom one; the bound checked is 255 for 8-bit and 65535 for 16-bit parameters, so 256
// is the first 8-bit failure.
void setTop(const std::shared_ptr<ZoKemParam>& p, const char* v) { p->linear_range()->topShortcut()->setSelect(Text(v)); }
void setBottom(const std::shared_ptr<ZoKemParam>& p, const char* v) {
    p->linear_range()->bottomShortcut()->setSelect(Text(v));
}

// One table row, run by both table tests; expected messages and fields are compared as ordered
// vectors, so their order within a case matters.
struct Case {
    // Fed to SCOPED_TRACE so a failing comparison names its case.
    const char* name;
    std::function<void(MyDocument&)> build;
    std::vector<std::string> messages;  // empty: the profile passes
    std::vector<std::string> fields;    // with the window loaded; without it no field is marked
    // What the user typed into the side pane: the shutter channel field, and a channel footprint
    // entered by hand. Only a loaded window has them.
    const char* typedShutterChannel = nullptr;
    // Used only by FootprintBelowTheHighestChannel: with a parameter on channel 3 and a
    // hand-entered footprint of 2, the message gives 3 as the lowest valid value and marks
    // side.dmxFootPrintTextField. Cases with this or a typed shutter channel skip the windowless
    // document run.
    const char* footprintByHand = nullptr;
};

// Function-local static, built on the first call and shared by both table tests; the lambdas
// capture nothing, so the table holds no per-run state.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"Valid", [](MyDocument&) {}, {}, {}},

        // Profile names.
        {"NoName", [](MyDocument& d) { profileOf(d).setName(Text()); }, {"No profile name specified"},
         {"header.nameTextField"}},
        {"NoShortName", [](MyDocument& d) { profileOf(d).setShort_name(Text()); }, {"No short name specified"},
         {"header.shortNameTextField"}},
        {"EmptyNamesPass",
         [](MyDocument& d) {
             // Empty text passes where absent Text() fails (NoName, NoShortName), so an empty name
             // counts as given and only an absent one is reported.
             profileOf(d).setName(Text(""));
             profileOf(d).setShort_name(Text(""));
         },
         {},
         {}},

        // Shutter.
        {"ShutterIsAReference",
         [](MyDocument& d) { param(d, "2", "8", "None", "Ref")->setIsShutterParam(true); },
         {"Shutter parameter cannot be a reference"},
         {"side.shutterDMXField"}},
        {"ShutterValueWithoutParameter",
         [](MyDocument& d) { mappingOf(d).shutterOpenShortcut()->setSelect(Text("255")); },
         {"No shutter parameter specified"},
         {"side.shutterDMXField"}},
        {"AbsentShutterValueCounts",
         [](MyDocument& d) { mappingOf(d).shutterClosedShortcut()->setSelect(Text()); },
         {"No shutter parameter specified"},
         {"side.shutterDMXField"}},
        {"ShutterValueWithATypedChannel",
         [](MyDocument& d) { mappingOf(d).shutterOpenShortcut()->setSelect(Text("255")); },
         {"Shutter parameter at channel 7, doesn't exist"},
         {"side.shutterDMXField"},
         "7"},
        {"ShutterRulesOnlyForBasicProfiles",
         [](MyDocument& d) {
             // With the basic-profile flag off, the open-shortcut value that fails in
             // ShutterValueWithoutParameter passes, as does a reference parameter that is not the
             // shutter.
             profileOf(d).setIsBasicProfile(false);
             mappingOf(d).shutterOpenShortcut()->setSelect(Text("255"));
             param(d, "2", "8", "None", "Ref")->setIsShutterParam(false);
         },
         {},
         {}},

        // Template.
        {"TemplateWithoutIntensityMode",
         [](MyDocument& d) {
             // The mode checks run only for documents made from a template;
             // ModesOnlyCheckedForTemplates passes with the same "-1", which the message reports
             // as no mode selected.
             d.setNewFromTemplate(true);
             intensityOf(d).setIntensity_mode(Text("-1"));
             // Both modes are "-1", yet only the intensity-mode message comes back, so no
             // control-mode message is given while the intensity mode is unset.
             intensityOf(d).setControl_mode(Text("-1"));
         },
         {"No Intensity mode selected"},
         {}},
        {"TemplateWithoutControlMode",
         [](MyDocument& d) {
             d.setNewFromTemplate(true);
             // With the intensity mode left as makeValid had it, only the control mode is unset
             // and its own message appears.
             intensityOf(d).setControl_mode(Text("-1"));
         },
         {"No Intensity control mode selected"},
         {}},
        {"ModesOnlyCheckedForTemplates", [](MyDocument& d) { intensityOf(d).setIntensity_mode(Text("-1")); }, {}, {}},

        // Macros.
        {"MacroStepOnAReference",
         [](MyDocument& d) {
             param(d, "3", "8", "None", "Ref");
             // Two steps on the same reference channel give one message and mark only the first
             // cell, douseTable[0], so a channel is reported once per macro.
             addStep(profileOf(d), *macrosOf(d).douseMacro(), "3");
             addStep(profileOf(d), *macrosOf(d).douseMacro(), "3");
         },
         {"Macro cannot be reference, channel 3 in Lamp Douse macro"},
         {"douseTable[0]"}},
        {"MacroStepOnAnUndefinedChannel",
         [](MyDocument& d) {
             // The delay takes step index 0, so the first bad channel step is douseTable[1]: cell
             // indices count every step, delays included.
             addDelay(profileOf(d), *macrosOf(d).douseMacro());
             addStep(profileOf(d), *macrosOf(d).douseMacro(), "9");
             addStep(profileOf(d), *macrosOf(d).douseMacro(), "9");
         },
         {"Parameter not defined for channel 9 in Lamp Douse macro"},
         {"douseTable[1]"}},
        // A step that names a parameter instead of a channel takes that parameter's channel; one
        // naming no parameter, or one without a channel, is reported by that name, once per name;
        // a step with neither once per macro.
        {"MacroStepsNamingParametersInsteadOfChannels",
         [](MyDocument& d) {
             // Zoom has channel 2 and Iris an empty one. Of the six start steps below, the two
             // "Ctrl" steps give one message at startTable[0], Zoom resolves to channel 2 and
             // passes, the two nameless steps give one at startTable[3], and Iris at startTable[5]
             // fails for lacking a channel.
             param(d, "2", "8", "Zoom", "Zm");
             param(d, "", "8", "Iris", "Ir");
             for (const char* name :
                  std::initializer_list<const char*>{"Ctrl", "Ctrl", "Zoom", nullptr, nullptr, "Iris"}) {
                 // A null channel leaves the step with neither channel nor name until
                 // setParam_name gives it one.
                 auto step = addStep(profileOf(d), *macrosOf(d).strikeMacro(), nullptr);
                 if (name) step->setParam_name(Text(name));
             }
             // Added after the start steps, yet its message and cell come first: the douse macro
             // is checked before the start macro.
             addStep(profileOf(d), *macrosOf(d).douseMacro(), "");
         },
         {"Parameter not defined for a step without channel or parameter name in Lamp Douse macro",
          "Parameter Ctrl not defined in Lamp Start macro",
          "Parameter not defined for a step without channel or parameter name in Lamp Start macro",
          "Parameter Iris in Lamp Start macro has no DMX channel"},
         {"douseTable[0]", "startTable[0]", "startTable[3]", "startTable[5]"}},
        {"MacroStepOnTheSecondChannelOfA16BitParameter",
         [](MyDocument& d) {
             // The 16-bit parameter spans channels 2 and 3, but a macro step on 3 is still
             // undefined: steps match a parameter's own channel, not the second channel of its
             // pair.
             param(d, "2", "16");
             addStep(profileOf(d), *macrosOf(d).resetMacro(), "3");
         },
         {"Parameter not defined for channel 3 in Fixture Reset macro"},
         {"resetTable[0]"}},
        {"MacroValueOver16Bits",
         [](MyDocument& d) {
             // Both values exceed 65535, yet one message comes back and no cell is marked: this
             // rule reports once per macro and points at no field.
             param(d, "2", "16", "Zoom", "Zm");
             addStep(profileOf(d), *macrosOf(d).strikeMacro(), "2", "70000");
             addStep(profileOf(d), *macrosOf(d).strikeMacro(), "2", "70001");
         },
         {"Lamp Start macro action value > 65535 for 16bit param"},
         {}},
        {"MacroValueOver8Bits",
         [](MyDocument& d) {
             param(d, "2", "8", "Zoom", "Zm");
             // 255 itself passes; 300 and 301 together give one message, so the 8-bit bound is
             // inclusive at 255.
             addStep(profileOf(d), *macrosOf(d).resetMacro(), "2", "255");
             addStep(profileOf(d), *macrosOf(d).resetMacro(), "2", "300");
             addStep(profileOf(d), *macrosOf(d).resetMacro(), "2", "301");
         },
         {"Fixture Reset macro action value > 255 for 8bit param"},
         {}},

        // Parameters.
        {"ParameterWithoutName", [](MyDocument& d) { param(d, "2", "8", nullptr, "L"); },
         {"No parameter specified on DMX Channel 2"},
         {}},
        {"ParameterWithoutLabel", [](MyDocument& d) { param(d, "2", "8", "Pan", nullptr); },
         {"No label on parameter with DMX Channel 2"},
         {"row0.labelTextField"}},
        // Parameters without a channel are named by their parameter name, never "(null)" or "".
        {"ParameterWithoutChannelOrName", [](MyDocument& d) { param(d, "", "8", nullptr, "L"); },
         {"No parameter specified on a parameter without a DMX channel"},
         {}},
        {"ParameterWithoutChannelOrLabel", [](MyDocument& d) { param(d, nullptr, "8", "Zoom", nullptr); },
         {"No label on parameter Zoom without a DMX channel", "DMX channel not specified on one or more parameters"},
         {"row0.labelTextField", "row0.dmxTextField"}},
        {"RangeOfAParameterWithoutChannel",
         [](MyDocument& d) {
             // Zoom (row0) has an empty channel and top 256; the nameless 16-bit row1 has home
             // 70000. A channel-less parameter is named by its name when it has one, and the
             // missing-name message marks no field. No "DMX channel not specified" appears, as
             // these channels are empty rather than absent.
             setTop(param(d, "", "8", "Zoom"), "256");
             param(d, "", "16", nullptr, "Iris")->setHome_value(Text("70000"));
             // A 16-bit parameter without a channel looks for a conflict on channel 1.
             intensityOf(d).setDmx_channel(Text("9"));
         },
         {"8bit param Zoom without a DMX channel, top shortcut value > 255",
          "No parameter specified on a parameter without a DMX channel",
          "16bit param without a DMX channel, home value > 65535"},
         {"row0.topShortcutValueTextField", "row1.homeTextField"}},
        {"LabelOnlyRequiredInBasicProfiles",
         [](MyDocument& d) {
             // In a non-basic profile the missing label passes, unlike in ParameterWithoutLabel.
             profileOf(d).setIsBasicProfile(false);
             param(d, "2", "8", "Pan", nullptr);
         },
         {},
         {}},
        {"SixteenBitConflicts",
         [](MyDocument& d) {
             // Pan at 2 spans onto Tilt at 3 and Zoom at 5 onto Iris at 6: both clashes share one
             // message, and only the 16-bit rows (row0, row2) are marked, not the rows they run
             // into.
             param(d, "2", "16", "Pan");
             param(d, "3", "8", "Tilt");
             param(d, "5", "16", "Zoom");
             param(d, "6", "8", "Iris");
         },
         {"One or more 16 bit dmx conflicts"},
         {"row0.dmxTextField", "row2.dmxTextField"}},
        {"SharedChannel",
         [](MyDocument& d) {
             // Both parameters share channel 1 with the intensity from makeValid, so the header's
             // channel field is marked after the two rows.
             param(d, "1", "8", "Pan");
             param(d, "1", "8", "Tilt");
         },
         {"Multiple parameters with dmx channel 1"},
         {"row0.dmxTextField", "row1.dmxTextField", "header.dmxTextField"}},
        {"LabelOverSevenCharacters", [](MyDocument& d) { param(d, "2", "8", "Pan", "Panorama"); },
         {"Param label longer than 7 characters"},
         {"row0.labelTextField"}},
        {"SevenCharactersInUtf8Pass", [](MyDocument& d) { param(d, "2", "8", "Pan", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"); },
         {},
         {}},
        {"ThreeParametersWithoutChannel",
         [](MyDocument& d) {
             // Three absent channels give a single message but mark every row.
             param(d, nullptr, "8", "Pan");
             param(d, nullptr, "8", "Tilt");
             param(d, nullptr, "8", "Zoom");
         },
         {"DMX channel not specified on one or more parameters"},
         {"row0.dmxTextField", "row1.dmxTextField", "row2.dmxTextField"}},
        {"ChannelOver512", [](MyDocument& d) { param(d, "513"); },
         {"One or more dmx channel greater than 512"},
         {"row0.dmxTextField"}},
        {"SixteenBitsOnChannel512", [](MyDocument& d) { param(d, "512", "16"); },
         {"Param @ chan 512 cannot be 16bits"},
         {"row0.dmxTextField"}},
        {"EightBitsOnChannel512Pass", [](MyDocument& d) { param(d, "512", "8"); }, {}, {}},
        {"EightBitTopShortcut", [](MyDocument& d) { setTop(param(d, "2"), "256"); },
         {"8bit param on chan 2, top shortcut value > 255"},
         {"row0.topShortcutValueTextField"}},
        {"EightBitBottomShortcut", [](MyDocument& d) { setBottom(param(d, "2"), "300"); },
         {"8bit param on chan 2, bottom shortcut value > 255"},
         {"row0.bottomShortcutValueTextField"}},
        {"EightBitHome", [](MyDocument& d) { param(d, "2")->setHome_value(Text("999")); },
         {"8bit param on chan 2, home value > 255"},
         {"row0.homeTextField"}},
        {"EightBitLimitsPass",
         [](MyDocument& d) {
             auto p = param(d, "2");
             setTop(p, "255");
             // A non-numeric "max" is not reported as over 255, and 255 on top and home sits at
             // the bound and passes.
             setBottom(p, "max");
             p->setHome_value(Text("255"));
         },
         {},
         {}},
        {"SixteenBitRanges",
         [](MyDocument& d) {
             // 65536 is one over the 16-bit bound and gives the top message, 70000 gives the
             // bottom one, and home 65535 sits at the bound and gives none.
             auto p = param(d, "2", "16");
             setTop(p, "65536");
             setBottom(p, "70000");
             p->setHome_value(Text("65535"));
         },
         {"16bit param on chan 2, top shortcut value > 65535", "16bit param on chan 2, bottom shortcut value > 65535"},
         {"row0.topShortcutValueTextField", "row0.bottomShortcutValueTextField"}},

        // Intensity and footprint.
        {"IntensityWithoutChannel", [](MyDocument& d) { intensityOf(d).setDmx_channel(Text("")); },
         {"Intensity dmx required with current settings"},
         {"header.dmxTextField"}},
        {"IntensityWithAbsentChannel", [](MyDocument& d) { intensityOf(d).setDmx_channel(Text()); },
         {"Intensity dmx required with current settings"},
         {"header.dmxTextField"}},
        {"NoIntensityChannelNeededForType4",
         [](MyDocument& d) {
             // With intensity mode "4" an empty intensity channel is not required, as with control
             // mode "1" below.
             intensityOf(d).setDmx_channel(Text(""));
             intensityOf(d).setIntensity_mode(Text("4"));
         },
         {},
         {}},
        {"NoIntensityChannelNeededForControl1",
         [](MyDocument& d) {
             intensityOf(d).setDmx_channel(Text(""));
             intensityOf(d).setControl_mode(Text("1"));
         },
         {},
         {}},
        {"IntensityChannelZeroPasses", [](MyDocument& d) { intensityOf(d).setDmx_channel(Text("0")); }, {}, {}},
        {"IntensitySixteenBitConflict",
         [](MyDocument& d) {
             // A 16-bit intensity on channel 1 spans channel 2, where this parameter sits; that
             // clash has its own message and marks only the header field.
             intensityOf(d).setBits(Text("16"));
             param(d, "2");
         },
         {"16 bit dmx conflicts on Intensity Parameter"},
         {"header.dmxTextField"}},
        {"FootprintBelowTheHighestChannel", [](MyDocument& d) { param(d, "3"); },
         {"Max dmx channel value invaid, min valid value is 3"},
         {"side.dmxFootPrintTextField"},
         nullptr,
         "2"},
    };
    return table;
}

// What one run produced: error is null when the profile passes, and then both lists stay empty.
struct Outcome {
    std::shared_ptr<ZoKemValidationError> error;
    std::vector<std::string> messages, fields;
};

// Builds a fresh document per call, in a fixed order: baseline first, then the case's changes,
// then the optional window and typed values.
Outcome validate(const Case& c, bool withWindow) {
    MyDocument doc;
    makeValid(doc);
    c.build(doc);
    // Declared either way so it lives through preSaveValidations; when it is not loaded the
    // document has no panes and the case expects no marked field.
    FakeDocumentWindow w;
    if (withWindow) {
        w.load(doc);
        // The typed shutter channel goes into the loaded side pane after load, as the user would
        // type it.
        if (c.typedShutterChannel) w.side.shutterDMX->text = Text(c.typedShutterChannel);
        if (c.footprintByHand) {
            // autoOverride tells the side pane the footprint was typed by hand; the value itself
            // goes into the mapping.
            w.side.autoOverride = true;
            mappingOf(doc).setNumber_of_dmx_channels(Text(c.footprintByHand));
        }
    }
    Outcome out;
    out.error = doc.preSaveValidations();
    if (out.error) {
        out.messages = out.error->messages();
        // fieldNames turns the marked fields into the pane names used in the table, such as
        // "row0.dmxTextField".
        out.fields = fieldNames(out.error->fields());
    }
    return out;
}

} // namespace

TEST(Validation, EachRuleGivesItsMessageAndMarksItsFields) {
    for (const Case& c : cases()) {
        for (bool withWindow : {true, false}) {
            // A case that needs typed pane input only makes sense with a loaded window, so its
            // windowless run is skipped.
            if ((c.typedShutterChannel || c.footprintByHand) && !withWindow) continue;
            SCOPED_TRACE(std::string(c.name) + (withWindow ? " with window" : " without window"));
            const Outcome out = validate(c, withWindow);
            if (c.messages.empty()) {
                // On an unexpected error the first message is printed to show which rule fired.
                EXPECT_EQ(out.error, nullptr) << (out.messages.empty() ? "" : out.messages.front());
                continue;
            }
            // ASSERT_NE returns from the whole test, so an unexpected pass here also stops the
            // remaining cases.
            ASSERT_NE(out.error, nullptr);
            EXPECT_EQ(out.messages, c.messages);
            // Without a window no field is marked, so the expected list is empty whatever the case
            // lists.
            EXPECT_EQ(out.fields, withWindow ? c.fields : std::vector<std::string>{});
        }
    }
}

// The same table through the validation pass alone: no window, no panes; what the user typed
// comes in as values, and the fields come back as what they are, named here as the fake panes
// name them.
namespace {

// Names a field the way fieldNames names the fake panes' fields, so the windowless test compares
// against the same table. A row is the index of the field's parameter in mapping.params(), matched
// by pointer; a parameter not in the list gives "row?".
std::string nameOf(const ValidationField& field, const ZoKemMapping& mapping) {
    using Kind = ValidationField::Kind;
    const auto rowName = [&] {
        const auto& params = mapping.params();
        for (std::size_t i = 0; i < params.size(); ++i)
            if (params[i] == field.param) return "row" + std::to_string(i);
        return std::string("row?");
    };
    switch (field.kind) {
    case Kind::None: return "none";
    case Kind::HeaderName: return "header.nameTextField";
    case Kind::HeaderShortName: return "header.shortNameTextField";
    case Kind::HeaderDmx: return "header.dmxTextField";
    case Kind::SideShutterDMX: return "side.shutterDMXField";
    case Kind::SideFootPrint: return "side.dmxFootPrintTextField";
    case Kind::MacroStepCell: {
        // Any table other than Douse or Start is named resetTable.
        const char* table = field.table == ValidationMacroTable::Douse   ? "douseTable"
                            : field.table == ValidationMacroTable::Start ? "startTable"
                                                                         : "resetTable";
        // For example, a Start cell at step 3 gives "startTable[3]".
        return table + ("[" + std::to_string(field.step) + "]");
    }
    case Kind::RowDmx: return rowName() + ".dmxTextField";
    case Kind::RowHome: return rowName() + ".homeTextField";
    case Kind::RowTopShortcutValue: return rowName() + ".topShortcutValueTextField";
    case Kind::RowBottomShortcutValue: return rowName() + ".bottomShortcutValueTextField";
    case Kind::RowLabel: return rowName() + ".labelTextField";
    }
    // Reached only for a kind outside the listed enumerators.
    return "?";
}

} // namespace

// Runs every case, typed input included, because the typed values come in through ValidationInput
// instead of panes; fields are compared in full, since the pass returns them without any window.
TEST(ValidationPass, EachRuleGivesItsMessageAndFieldWithoutPanes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        MyDocument doc;
        makeValid(doc);
        c.build(doc);
        // The footprint goes into the mapping as in the window run, and the input's last member
        // says it was typed.
        if (c.footprintByHand) mappingOf(doc).setNumber_of_dmx_channels(Text(c.footprintByHand));
        // The highest used channel counts the parameters that a loaded parameter pane shows.
        const DmxBookkeeping::ParamList shown = mappingOf(doc).params();
        // shown is passed by address and is declared before dmx, so it lives at least as long.
        const DmxBookkeeping dmx(profileOf(doc), &shown);
        // An absent typed shutter channel becomes empty text.
        const ValidationInput input{dmx, doc.newFromTemplate(), Text(c.typedShutterChannel ? c.typedShutterChannel : ""),
                                    c.footprintByHand != nullptr};

        std::vector<std::string> messages, fields;
        for (const ValidationFinding& f : validationFindings(profileOf(doc), input)) {
            // Each finding carries a message, a field or both; they are gathered into two separate
            // ordered lists.
            EXPECT_TRUE(f.message || f.field) << "a finding says something";
            if (f.message) messages.push_back(*f.message);
            if (f.field) fields.push_back(nameOf(f.field, mappingOf(doc)));
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(fields, c.fields);
    }
}

// The pass only reads: naming macro steps after their parameters is the document's step.
TEST(ValidationPass, LeavesMacroStepNamesToTheDocument) {
    // Validation alone leaves the step named "Zoom" after its parameter is renamed; only
    // nameMacroStepsAfterTheirParameters renames it, and preSaveValidations does so too
    // (MacroStepsTakeTheNameOfTheirParameter).
    MyDocument doc;
    makeValid(doc);
    auto zoom = param(doc, "2", "8", "Zoom", "Zm");
    auto step = addStep(profileOf(doc), *macrosOf(doc).resetMacro(), "2");
    zoom->setParam_name(Text("Iris"));
    // Built without a shown list; ValidationInput{dmx} leaves the template flag, typed channel and
    // footprint flag at their defaults.
    const DmxBookkeeping dmx(profileOf(doc));
    EXPECT_TRUE(validationFindings(profileOf(doc), ValidationInput{dmx}).empty());
    EXPECT_EQ(step->param_name(), "Zoom");
    nameMacroStepsAfterTheirParameters(profileOf(doc), dmx);
    EXPECT_EQ(step->param_name(), "Iris");
}

// No makeValid here, so the names are absent too. Messages come rule by rule in a fixed order,
// from names through shutter, modes, macros and parameters to the intensity channel, and fields
// follow in the order of the findings that mark them; "One or more" rules give one message however
// many rows fail.
TEST(Validation, ManyBrokenRulesAreAllReportedInOrder) {
    MyDocument doc;
    doc.setNewFromTemplate(true);
    intensityOf(doc).setIntensity_mode(Text("-1"));
    intensityOf(doc).setDmx_channel(Text(""));
    mappingOf(doc).shutterOpenShortcut()->setSelect(Text("255"));
    addStep(profileOf(doc), *macrosOf(doc).douseMacro(), "9");
    // row0 lacks channel, name and label, so its label message reads "a parameter" and it also
    // gets "DMX channel not specified".
    param(doc, nullptr, "8", nullptr, nullptr);           // row0
    // row1: "Zoomlabel" is nine characters and 600 is over 512; both are marked, label first, and
    // no 16-bit message is given for a channel past 512.
    param(doc, "600", "16", "Zoom", "Zoomlabel");         // row1
    // row2 at 4 spans channel 5, where row3 and row4 share; its top 70000 is over 65535.
    setTop(param(doc, "4", "16", "Pan"), "70000");        // row2
    param(doc, "5", "8", "Tilt")->setHome_value(Text("300"));  // row3
    param(doc, "5", "8", "Iris");                         // row4
    // The start step on Pan's channel 4 is over 65535 and gives a message with no cell.
    addStep(profileOf(doc), *macrosOf(doc).strikeMacro(), "4", "70000");
    FakeDocumentWindow w;
    w.load(doc);

    const auto error = doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    const std::vector<std::string> messages = {
        "No profile name specified",
        "No short name specified",
        "No shutter parameter specified",
        "No Intensity mode selected",
        "Parameter not defined for channel 9 in Lamp Douse macro",
        "Lamp Start macro action value > 65535 for 16bit param",
        "No parameter specified on a parameter without a DMX channel",
        "No label on a parameter without a DMX channel",
        "DMX channel not specified on one or more parameters",
        "Param label longer than 7 characters",
        "One or more dmx channel greater than 512",
        "One or more 16 bit dmx conflicts",
        "16bit param on chan 4, top shortcut value > 65535",
        "Multiple parameters with dmx channel 5",
        "8bit param on chan 5, home value > 255",
        "Intensity dmx required with current settings",
    };
    EXPECT_EQ(error->messages(), messages);
    const std::vector<std::string> fields = {
        "header.nameTextField", "header.shortNameTextField", "side.shutterDMXField", "douseTable[0]",
        "row0.labelTextField",  "row0.dmxTextField",         "row1.labelTextField",  "row1.dmxTextField",
        "row2.dmxTextField",    "row2.topShortcutValueTextField", "row3.dmxTextField", "row4.dmxTextField",
        "row3.homeTextField",   "header.dmxTextField",
    };
    EXPECT_EQ(fieldNames(error->fields()), fields);

    // The error as the validation builds it.
    EXPECT_EQ(error->domain(), kCocoaErrorDomain);
    EXPECT_EQ(error->code(), 21);
    EXPECT_EQ(error->localizedDescription(), "ERROR");
    EXPECT_EQ(error->localizedFailureReason(), "DMX Shutter FAIL!");
    EXPECT_EQ(error->localizedRecoveryOptions(), (std::vector<std::string>{"Cancel", "Ignore", "Done"}));
    EXPECT_EQ(error->userInfo().recoveryOptions, (std::vector<std::string>{"Cancel", "Ignore", "Done"}));
    // The userInfo suggestion is empty, while localizedRecoverySuggestion below carries the
    // message list.
    EXPECT_EQ(error->userInfo().recoverySuggestion, std::optional<std::string>(""));
    // Each message goes behind the fixed marker and a space, joined by newlines with none
    // trailing; messages A and B give marker+" A", a newline, marker+" B".
    std::string suggestion;
    for (const auto& m : messages) {
        if (!suggestion.empty()) suggestion += '\n';
        suggestion += "\xE2\x80\xA2 ";
        suggestion += m;
    }
    EXPECT_EQ(error->localizedRecoverySuggestion(), suggestion);
}

// Unlike the pass alone, preSaveValidations renames the step after its parameter, and the document
// still passes.
TEST(Validation, MacroStepsTakeTheNameOfTheirParameter) {
    MyDocument doc;
    makeValid(doc);
    auto zoom = param(doc, "2", "8", "Zoom", "Zm");
    auto step = addStep(profileOf(doc), *macrosOf(doc).resetMacro(), "2");
    ASSERT_EQ(step->param_name(), "Zoom");
    zoom->setParam_name(Text("Iris"));
    EXPECT_EQ(doc.preSaveValidations(), nullptr);
    EXPECT_EQ(step->param_name(), "Iris");
}

// A library profile whose strike macro names the parameter "Ctrl" (which it does not have) instead
// of a channel: the message names it, and no message shows "(null)" or an empty channel. (Its
// 16-bit pan is followed by a reference on the next channel.)
TEST(Validation, ALibraryMacroStepIsNamedByItsParameter) {
    // ASSERT_TRUE stops the test if the file does not open, before any validation.
    OpenedDocument o(TINDRA_TEST_DATA "/merge/sanctioned_wash.ZoCtrl", /*"Edit"*/ 0);
    ASSERT_TRUE(o.opened);
    const auto error = o.doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->messages(), (std::vector<std::string>{"Parameter Ctrl not defined in Lamp Start macro",
                                                           "One or more 16 bit dmx conflicts"}));
}

// --- painting --------------------------------------------------------------------------------

namespace {

// A loaded document whose parameter on channel 2 has no label.
struct Painting : ::testing::Test {
    // Every pass gives one finding here: the missing label on row0, the parameter on channel 2.
    MyDocument doc;
    FakeDocumentWindow w;
    void SetUp() override {
        makeValid(doc);
        param(doc, "2", "8", "Pan", nullptr);
        w.load(doc);
    }
};

} // namespace

// Every field in the fixed list starts error-coloured, and a validation pass turns each white
// although one still fails; the douse cell keeps its colour, so the pass does not reset macro
// cells.
TEST_F(Painting, EachPassFirstPaintsTheFixedListWhiteButNotMacroCells) {
    for (const auto& f : w.paintedFields()) f->color = EditorColor::errorColor();
    auto cell = w.side.douse.preparedCellAtColumn(1, 0);
    cell->setBackgroundColor(EditorColor::errorColor());
    const auto error = doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    for (const auto& f : w.paintedFields()) EXPECT_EQ(f->color, EditorColor::whiteColor()) << f->name;
    EXPECT_EQ(cell->backgroundColor(), EditorColor::errorColor());
}

// Each round presents a fresh error and expects exactly one sheet, so the sheet answered before is
// gone. The label stays white until the sheet is answered, then takes the error colour with either
// answer; in round two it is white again because the new pass repainted it.
TEST_F(Painting, AFailedSaveShowsTheAlertThenPaintsTheFieldsWithEitherButton) {
    for (int answer : {1, 0}) {
        const auto error = doc.preSaveValidations();
        ASSERT_NE(error, nullptr);
        doc.presentError(error);
        ASSERT_EQ(w.window.presenter.sheets.size(), 1u);
        const platform::Alert& alert = w.window.presenter.sheets.front().alert;
        EXPECT_EQ(alert.message, "Cannot save the file. \n");
        EXPECT_EQ(alert.informativeText, "\u2022 No label on parameter with DMX Channel 2") << "what failed";
        EXPECT_EQ(alert.defaultButton, "Cancel");
        EXPECT_EQ(alert.alternateButton, "Ok");
        EXPECT_EQ(alert.otherButton, "");
        EXPECT_EQ(w.params.items[0]->label->color, EditorColor::whiteColor()) << "painted only when the alert closes";
        w.window.presenter.answerSheet(answer);
        EXPECT_EQ(w.params.items[0]->label->color, EditorColor::errorColor()) << answer;
        EXPECT_EQ(w.header.name->color, EditorColor::whiteColor());
        // Painting does not mark the document edited.
        EXPECT_FALSE(doc.isDocumentEdited());
    }
}

// Typing clears only the error colour: the error-coloured label turns white, while a custom colour
// stays.
TEST_F(Painting, TypingIntoAPaintedFieldTurnsItWhite) {
    auto& label = *w.params.items[0]->label;
    label.color = EditorColor::errorColor();
    doc.controlTextDidChange(label);
    EXPECT_EQ(label.color, EditorColor::whiteColor());
    const EditorColor other{0.2, 0.3, 0.4, 1};
    label.color = other;
    doc.controlTextDidChange(label);
    EXPECT_EQ(label.color, other) << "only the error colour is cleared";
}

// Only an error with kCocoaErrorDomain and code 21 is replaced, by a plain error built for the
// alert: its description and options match the sheet, and userInfo holds the document as recovery
// attempter plus the messages and fields. Any other code or domain comes back as the same pointer,
// and null stays null.
TEST_F(Painting, WillPresentErrorReplacesOnlyTheValidationError) {
    const auto error = doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    const auto presented = doc.willPresentError(error);
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(dynamic_cast<ZoKemValidationError*>(presented.get()), nullptr) << "a plain error";
    EXPECT_EQ(presented->domain(), kCocoaErrorDomain);
    EXPECT_EQ(presented->code(), 21);
    EXPECT_EQ(presented->localizedDescription(), "Cannot save the file. \n");
    EXPECT_EQ(presented->localizedRecoveryOptions(), (std::vector<std::string>{"Cancel", "Ok"}));
    EXPECT_EQ(presented->localizedRecoverySuggestion(), error->localizedRecoverySuggestion()) << "every message, one per line";
    EXPECT_EQ(presented->userInfo().recoveryAttempter, &doc);
    EXPECT_EQ(presented->userInfo().errorArray, error->messages());
    EXPECT_EQ(presented->userInfo().textFieldArray, error->fields());

    auto otherCode = std::make_shared<EditorError>(kCocoaErrorDomain, 22);
    EXPECT_EQ(doc.willPresentError(otherCode), otherCode);
    auto otherDomain = std::make_shared<EditorError>("SomeDomain", 21);
    EXPECT_EQ(doc.willPresentError(otherDomain), otherDomain);
    EXPECT_EQ(doc.willPresentError(nullptr), nullptr);
}

// Each of the three options returns false and paints the label in the error colour again after it
// was reset to white; the same error serves all three attempts.
TEST_F(Painting, RecoveryPaintsEveryFieldAndLeavesTheErrorStanding) {
    const auto error = doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    for (int option : {0, 1, 2}) {
        w.params.items[0]->label->color = EditorColor::whiteColor();
        EXPECT_FALSE(doc.attemptRecoveryFromError(*error, option));
        EXPECT_EQ(w.params.items[0]->label->color, EditorColor::errorColor());
    }
}

// A new document fails on its names and intensity channel; presentError with no window loaded
// shows no sheet and leaves the document unedited.
TEST(ValidationWithoutWindow, PresentingAnErrorWithoutAWindowShowsNothing) {
    MyDocument doc;
    const auto error = doc.preSaveValidations();
    ASSERT_NE(error, nullptr);  // a new profile has neither names nor an intensity channel
    EXPECT_EQ(error->messages(), (std::vector<std::string>{"No profile name specified", "No short name specified",
                                                           "Intensity dmx required with current settings"}));
    doc.presentError(error);  // nothing to show it in; nothing happens
    EXPECT_FALSE(doc.isDocumentEdited());
}

// --- repeated channels -------------------------------------------------------------------------

// Parameters crowded onto repeated channels, with rows in another order than the list: every
// message, in order, and every field, in order, as the rules give them. Parameters equal to one
// another (the same values and linear range) are not "others" on their channel, and a field of
// such a parameter is in the first row that shows one equal to it.
TEST(Validation, RepeatedChannelsGiveEveryMessageAndFieldInOrder) {
    // The intensity moves to channel 3 to join row0 and row2, so the channel-3 message marks those
    // rows and the header; row1's "03" is not among them, yet as a 16-bit parameter it clashes
    // with row3 on channel 4.
    MyDocument doc;
    makeValid(doc);
    intensityOf(doc).setDmx_channel(Text("3"));
    const auto twinOf = [&](const std::shared_ptr<ZoKemParam>& p) { return FakeDocument::twinOf(mappingOf(doc), *p); };
    param(doc, "3", "8", "Pan", "P");              // row0: with the intensity and row2 on "3"
    param(doc, "03", "16", "Tilt", "T");           // row1: its second channel is row3's
    param(doc, "3", "8", "Zoom", "Z");             // row2
    auto iris = param(doc, "4", "8", "Iris", "I");  // row3
    // Channel 4: row3 and its twin row4 are equal and count as one, while row7 differs by its home
    // value, so the channel-4 message marks one field for the pair and one for row7, followed by
    // row7's home 999.
    twinOf(iris);                                   // row4: equal to row3
    auto ref = param(doc, "6", "8", "None", "R");   // row5
    ref->setIsParam(false);
    // row5 and row6 are equal and alone on channel 6, so channel 6 gives nothing.
    twinOf(ref);                                    // row6: equal to row5, and alone with it on "6"
    twinOf(iris)->setHome_value(Text("999"));       // row7: on "4", not equal to row3
    // row8's clash with row9 adds row8.dmxTextField but no second 16-bit message.
    param(doc, "7", "16", "Gobo", "G");             // row8: runs into row9
    param(doc, "8", "8", "Gobo2", nullptr);         // row9
    // row9 and row10 both lack a label on channel 8, giving one label message each around the
    // shared-channel message.
    param(doc, "8", "8", "Gobo3", nullptr);         // row10: missing a label, equal to no other
    param(doc, "", "16", "Focus", "F");             // row11: no channel
    // Channels "0", "-2" and the empty one of row11 give no message at all.
    param(doc, "0", "8", "Frost", "Fr");            // row12
    param(doc, "0", "8", "Prism", "Pr");            // row13: "0" is no channel, shared by none
    param(doc, "-2", "8", "Cyan", "C");             // row14
    // Channel 600: the shared-channel message marks row15 and row16, then row15 is over 512,
    // row16's label is nine characters and row16 is over 512, so row15.dmxTextField appears twice
    // while the over-512 message appears once.
    param(doc, "600", "8", "Magenta", "M");         // row15
    param(doc, "600", "16", "Yellow", "Labelling");  // row16
    FakeDocumentWindow w;
    w.load(doc);
    // Reversed, the panes run from row16 down to row0, so of the equal pair row3 and row4 the
    // first shown is row4, and row3's field is reported as row4.dmxTextField.
    std::reverse(w.params.items.begin(), w.params.items.end());

    const auto error = doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->messages(), (std::vector<std::string>{
                                     "Multiple parameters with dmx channel 3",
                                     "One or more 16 bit dmx conflicts",
                                     "Multiple parameters with dmx channel 4",
                                     "8bit param on chan 4, home value > 255",
                                     "No label on parameter with DMX Channel 8",
                                     "Multiple parameters with dmx channel 8",
                                     "No label on parameter with DMX Channel 8",
                                     "Multiple parameters with dmx channel 600",
                                     "One or more dmx channel greater than 512",
                                     "Param label longer than 7 characters",
                                 }));
    EXPECT_EQ(fieldNames(error->fields()), (std::vector<std::string>{
                                               "row0.dmxTextField", "row2.dmxTextField", "header.dmxTextField",
                                               "row1.dmxTextField",  // the first 16-bit conflict
                                               "row4.dmxTextField",  // row3's field, in the row of its twin
                                               "row7.dmxTextField", "row7.homeTextField",
                                               "row8.dmxTextField",  // the second 16-bit conflict
                                               "row9.labelTextField", "row9.dmxTextField", "row10.dmxTextField",
                                               "row10.labelTextField", "row15.dmxTextField", "row16.dmxTextField",
                                               "row15.dmxTextField", "row16.labelTextField", "row16.dmxTextField",
                                           }));
}
