/*
 * Checks that each undoable setter registers one undo step under its action name and obeys its own
 * rule for when a repeated set registers nothing. It also checks that undo restores the old value.
 * Objects builds a fresh document for every case, and setterCases pairs each action name with set
 * and get lambdas over that fixture. Further tests cover several orders: a value is restored
 * before the row or header is refreshed, the parameter-name flag rules apply, nothing is
 * registered or called without a document, and construction falls into the creating group. Each
 * endEventGroup closes one user event, so undoCount counts steps.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FakeDocument.h"
#include "model/ZoKemDelay.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"

using platform::Text;

namespace {

// Which repeated set registers no step. SameObject skips only when the setter receives the very
// Text object its getter returned. EqualText also skips an equal text held by another object.
// Never registers every call.
enum class Skip { SameObject, EqualText, Never };

// A document with one parameter (with its encoder and two shortcuts), a step and a delay.
struct Objects {
    FakeDocument doc;
    std::shared_ptr<ZoKemParam> param;
    std::shared_ptr<ZoKemIntensityParam> intensity;
    std::shared_ptr<ZoKemShortcut> shortcut;
    std::shared_ptr<ZoKemStep> step;
    std::shared_ptr<ZoKemDelay> delay;
    // Builds the fixture in a fixed order: parameter, encoder, two shortcuts, the intensity
    // parameter, a step and a delay. The window is loaded last.
    Objects() {
        param = doc.addParam("4", "8", "Pan");
        // The encoder and the two shortcuts must exist before topShortcut is read from the linear
        // range below.
        param->createReferencedEncoder();
        param->createShortcutAndDefaultWithLabel(Text("top"));
        param->createShortcutAndDefaultWithLabel(Text("bottom"));
        intensity = doc.profile->mappings()->intensityParam();
        shortcut = param->linear_range()->topShortcut();
        step = ZoKemElementObject::create<ZoKemStep>(doc.profile->mappings().get());
        // Uses the same channel as the parameter, which was added on channel "4".
        step->setChannel(Text("4"));
        delay = ZoKemElementObject::create<ZoKemDelay>(doc.profile->mappings().get());
        doc.loadWindow();
        // Closes the setup's own registrations into a finished group, so a test's base count
        // excludes nothing still open.
        doc.undo.endEventGroup();
    }
};

// One table row: the expected undo action name, the skip rule, and a setter and getter that act
// through the shared Objects fixture.
struct SetterCase {
    const char* action;
    Skip skip;
    std::function<void(Objects&, Text)> set;
    std::function<Text(Objects&)> get;
};

// Both step and delay values expect "Change Macro Value". The delay is set with setValue but read
// back with seconds().
const SetterCase setterCases[] = {
    {"Change Shortcut Value", Skip::SameObject, [](Objects& o, Text v) { o.shortcut->setSelect(v); },
     [](Objects& o) { return o.shortcut->select(); }},
    {"Change Shortcut Label", Skip::SameObject, [](Objects& o, Text v) { o.shortcut->setLabel(v); },
     [](Objects& o) { return o.shortcut->label(); }},
    {"Select Parameter", Skip::EqualText, [](Objects& o, Text v) { o.param->setParam_name(v); },
     [](Objects& o) { return o.param->param_name(); }},
    {"Change Label", Skip::SameObject, [](Objects& o, Text v) { o.param->setShort_label(v); },
     [](Objects& o) { return o.param->short_label(); }},
    {"Change Sensitivity", Skip::Never, [](Objects& o, Text v) { o.param->setSensitivity(v); },
     [](Objects& o) { return o.param->sensitivity(); }},
    {"Change Dmx Channel", Skip::SameObject, [](Objects& o, Text v) { o.param->setDmx_channel(v); },
     [](Objects& o) { return o.param->dmx_channel(); }},
    {"Change Bit Depth", Skip::SameObject, [](Objects& o, Text v) { o.param->setBits(v); },
     [](Objects& o) { return o.param->bits(); }},
    {"Change Home Value", Skip::SameObject, [](Objects& o, Text v) { o.param->setHome_value(v); },
     [](Objects& o) { return o.param->home_value(); }},
    {"Change Intensity Type", Skip::SameObject, [](Objects& o, Text v) { o.intensity->setIntensity_mode(v); },
     [](Objects& o) { return o.intensity->intensity_mode(); }},
    {"Change Intensity Control", Skip::SameObject, [](Objects& o, Text v) { o.intensity->setControl_mode(v); },
     [](Objects& o) { return o.intensity->control_mode(); }},
    {"Change Macro Value", Skip::SameObject, [](Objects& o, Text v) { o.step->setValue(v); },
     [](Objects& o) { return o.step->value(); }},
    {"Change Macro Channel", Skip::SameObject, [](Objects& o, Text v) { o.step->setChannel(v); },
     [](Objects& o) { return o.step->channel(); }},
    {"Change Macro Value", Skip::SameObject, [](Objects& o, Text v) { o.delay->setValue(v); },
     [](Objects& o) { return o.delay->seconds(); }},
};

} // namespace

// Runs every table row on its own fresh fixture. It sets a new value, sets the held object again,
// sets an equal text from another object, then undoes back to the start.
TEST(ParamSetters, ActionNamesAndSkipRules) {
    for (const auto& c : setterCases) {
        SCOPED_TRACE(c.action);
        Objects o;
        // The step count after setup; every later expectation is relative to it.
        const std::size_t base = o.doc.undo.undoCount();

        Text first("7");
        c.set(o, first);
        o.doc.undo.endEventGroup();
        // Setting "7" must add exactly one step, or the rest of the case is meaningless, hence
        // ASSERT.
        ASSERT_EQ(o.doc.undo.undoCount(), base + 1);
        EXPECT_EQ(o.doc.undo.undoActionName(), c.action);
        EXPECT_EQ(c.get(o), "7");

        // Passes back the getter's own object, so only rows marked Never add a second step. For
        // example, "Change Sensitivity" reaches base + 2, while the others stay at base + 1.
        c.set(o, c.get(o));  // the very object held
        o.doc.undo.endEventGroup();
        EXPECT_EQ(o.doc.undo.undoCount(), base + (c.skip == Skip::Never ? 2u : 1u));

        const std::size_t before = o.doc.undo.undoCount();
        // A fresh Text equal to the held value. Only the EqualText row ("Select Parameter") adds
        // no step here.
        c.set(o, Text("7"));  // an equal text, another object
        o.doc.undo.endEventGroup();
        EXPECT_EQ(o.doc.undo.undoCount(), before + (c.skip == Skip::EqualText ? 0u : 1u));

        // Undo back to the start restores the original value.
        while (o.doc.undo.undoCount() > base) o.doc.undo.undo();
        // Relies on no fixture value being "7" to begin with.
        EXPECT_FALSE(c.get(o) == "7");
    }
}

// Reverse and wrap are set on the parameter but stored on its encoder. Setting true twice
// registers two steps, so the first undo still leaves the flag true and only the second clears it.
TEST(ParamSetters, ReverseAndWrapNeverSkipAndUndoTheEncoderFlag) {
    struct Case {
        const char* action;
        // Member pointers let one loop drive both the setter and the matching encoder flag getter.
        void (ZoKemParam::*set)(bool);
        bool (ZoKemEncoder::*flag)() const;
    };
    const Case cases[] = {{"Change Reverse Orientation", &ZoKemParam::setReverse, &ZoKemEncoder::reverse},
                          {"Change Wrap", &ZoKemParam::setWrap, &ZoKemEncoder::wrap}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Objects o;
        const std::size_t base = o.doc.undo.undoCount();
        ((*o.param).*c.set)(true);
        o.doc.undo.endEventGroup();
        ((*o.param).*c.set)(true);
        o.doc.undo.endEventGroup();
        EXPECT_EQ(o.doc.undo.undoCount(), base + 2);
        EXPECT_EQ(o.doc.undo.undoActionName(), c.action);
        EXPECT_TRUE(((*o.param->encoder()).*c.flag)());
        o.doc.undo.undo();
        EXPECT_TRUE(((*o.param->encoder()).*c.flag)());
        o.doc.undo.undo();
        EXPECT_FALSE(((*o.param->encoder()).*c.flag)());
        o.doc.undo.redo();
        EXPECT_TRUE(((*o.param->encoder()).*c.flag)());
    }
}

// With the profile's document link cleared, every setter, validator, creation and XML export below
// still stores its value. It must make no document call, register no undo step and log nothing on
// the row or header.
TEST(ParamSetters, WithoutDocumentNothingIsRegisteredOrCalled) {
    FakeDocument doc;
    doc.loadWindow();
    ZoKemProfile& profile = *doc.profile;
    auto param = doc.addParam("4", "8", "Pan");
    param->createReferencedEncoder();
    doc.addRow(param);
    doc.undo.endEventGroup();
    // Clears the setup's steps, so the count of zero asserted later refers only to the calls made
    // after detaching.
    doc.undo.removeAllActions();

    profile.setMyDoc(nullptr);
    // Snapshot of the fake document's call counter, compared after all the calls below.
    const int calls = doc.calls;
    param->setParam_name(Text("Tilt"));
    param->setShort_label(Text("T"));
    param->setDmx_channel(Text("9"));
    param->setBits(Text("16"));
    param->setHome_value(Text("3"));
    param->setSensitivity(Text("71"));
    param->setReverse(true);
    param->setWrap(true);
    Text bits("16");
    EXPECT_TRUE(param->validateBits(bits));
    param->createShortcutAndDefaultWithLabel(Text("top"));
    param->linear_range()->topShortcut()->setSelect(Text("5"));
    profile.mappings()->intensityParam()->setIntensity_mode(Text("2"));
    profile.mappings()->intensityParam()->setControl_mode(Text("1"));
    profile.mappings()->setNumber_of_dmx_channels(Text("1"));
    auto step = ZoKemElementObject::create<ZoKemStep>(profile.mappings().get());
    step->setChannel(Text("9"));
    step->setChannel(Text("3"));
    step->setValue(Text("1"));
    auto delay = ZoKemElementObject::create<ZoKemDelay>(profile.mappings().get());
    delay->setValue(Text("2"));
    (void)profile.toXML(0);

    EXPECT_EQ(doc.calls, calls) << "no document call without a document";
    EXPECT_EQ(doc.undo.undoCount(), 0u);
    EXPECT_FALSE(doc.undo.canUndo());
    EXPECT_TRUE(doc.rowFor(param)->log.empty());
    EXPECT_TRUE(doc.header.log.empty());
    EXPECT_TRUE(doc.window.sheets.empty());
    EXPECT_EQ(param->param_name(), "Tilt");
    EXPECT_EQ(param->sensitivity(), "71");
    EXPECT_TRUE(param->encoder()->reverse());
    EXPECT_EQ(profile.mappings()->number_of_dmx_channels(), "1");
    // A step resolves its parameter name only through the document, so it stays null here.
    EXPECT_TRUE(step->param_name().isNull()) << "no lookup without a document";
    profile.setMyDoc(&doc);
}

// Undo restores the value first and refreshes the row after it; the row records the value it
// sees when it is refreshed.
TEST(ParamSetters, UndoRestoresTheValueBeforeRefreshingTheRow) {
    // Undo and redo first restore the value and then refresh the row. The row log records what the
    // row reads at refresh time, which proves the order.
    Objects o;
    FakeParamRow& row = *o.doc.rowFor(o.param);
    o.param->setShort_label(Text("Pan"));
    o.doc.undo.endEventGroup();
    o.param->setShort_label(Text("Swing"));
    o.doc.undo.endEventGroup();
    // Plain setting leaves the row untouched; only undo and redo refresh it.
    EXPECT_TRUE(row.log.empty()) << "setting refreshes nothing";
    o.doc.undo.undo();
    EXPECT_EQ(o.param->short_label(), "Pan");
    EXPECT_EQ(row.log, std::vector<std::string>{"shortLabelManuallyEdited:Pan"});
    o.doc.undo.redo();
    EXPECT_EQ(o.param->short_label(), "Swing");
    EXPECT_EQ(row.log.back(), "shortLabelManuallyEdited:Swing");
    EXPECT_EQ(o.doc.undo.undoActionName(), "Change Label");

    row.log.clear();
    // On channel 4, raising 8 bits to 16 also occupies channel 5. The mapping's channel count
    // therefore goes from 4 to 5, and undoing the bits brings it back to 4.
    o.param->setBits(Text("16"));
    o.doc.undo.endEventGroup();
    EXPECT_EQ(o.doc.profile->mappings()->number_of_dmx_channels(), "5");
    o.doc.undo.undo();
    EXPECT_EQ(row.log, std::vector<std::string>{"setSliderProperties:8"});
    EXPECT_EQ(o.doc.profile->mappings()->number_of_dmx_channels(), "4") << "the count follows the undone bits";
    o.doc.undo.redo();
    EXPECT_EQ(row.log.back(), "setSliderProperties:16");

    row.log.clear();
    // At 16 bits the row is refreshed with sensitivity 55 at index 8 and 30 at index 10, as the
    // log entries below show.
    o.param->setSensitivity(Text("55"));  // 16-bit now: index 8
    o.doc.undo.endEventGroup();
    o.param->setSensitivity(Text("30"));
    o.doc.undo.endEventGroup();
    o.doc.undo.undo();
    EXPECT_EQ(o.param->sensitivity(), "55");
    EXPECT_EQ(row.log, std::vector<std::string>{"setSensitivityIndex:8:55"});
    EXPECT_EQ(o.doc.undo.redoActionName(), "Change Sensitivity");
    o.doc.undo.redo();
    EXPECT_EQ(o.param->sensitivity(), "30");
    EXPECT_EQ(row.log.back(), "setSensitivityIndex:10:30");
}

// Undoing a name change makes the row select the old name in its menu and then apply the
// selection. Setting "None" clears the parameter flag, and restoring "Pan" sets it again.
TEST(ParamSetters, UndoingANameRunsTheRowsChoiceOfTheOldName) {
    Objects o;
    FakeParamRow& row = *o.doc.rowFor(o.param);
    o.param->setParam_name(Text("None"));
    o.doc.undo.endEventGroup();
    EXPECT_FALSE(o.param->isParam());
    EXPECT_EQ(o.param->param_name(), "None");

    o.doc.undo.undo();
    EXPECT_EQ(row.log, (std::vector<std::string>{"setMenuToParamName:Pan", "changeMenuSelection"}));
    EXPECT_EQ(o.param->param_name(), "Pan");
    EXPECT_TRUE(o.param->isParam());
    EXPECT_EQ(o.doc.undo.redoActionName(), "Select Parameter");
    o.doc.undo.redo();
    EXPECT_EQ(row.log.back(), "changeMenuSelection");
    EXPECT_EQ(row.log[row.log.size() - 2], "setMenuToParamName:None");
    EXPECT_EQ(o.param->param_name(), "None");

    // A parameter that no row shows (before the window is loaded) still gets its name back.
    FakeDocument bare;
    auto p = bare.addParam("1", "8", "Tilt");
    bare.undo.endEventGroup();
    p->setParam_name(Text("Zoom"));
    bare.undo.endEventGroup();
    bare.undo.undo();
    EXPECT_EQ(p->param_name(), "Tilt");
    bare.undo.redo();
    EXPECT_EQ(p->param_name(), "Zoom");
}

// Only the exact text "None" clears the flag. "Zoom", a null text and lowercase "none" all set it,
// and a null name reads back as null.
TEST(ParamSetters, ParamNameSetsTheParameterFlag) {
    FakeDocument doc;
    auto p = doc.addParam("1");
    struct Case { Text name; bool isParam; const char* reads; };
    const Case cases[] = {{Text("None"), false, "None"}, {Text("Zoom"), true, "Zoom"},
                          {Text(), true, nullptr},       {Text("None"), false, "None"},
                          {Text("none"), true, "none"}};
    for (const auto& c : cases) {
        p->setParam_name(c.name);
        EXPECT_EQ(p->isParam(), c.isParam) << c.name.orNull();
        if (c.reads) EXPECT_EQ(p->param_name(), c.reads);
        else EXPECT_TRUE(p->param_name().isNull());
    }
    // A reference entry reads "None" whatever it stores; setting "None" again changes nothing.
    p->setParam_name(Text("None"));
    doc.undo.endEventGroup();
    const std::size_t n = doc.undo.undoCount();
    // After the flag is cleared and the name is already "None", setting "None" again adds no step,
    // checked against n.
    p->setIsParam(false);
    p->setParam_name(Text("None"));
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), n);
}

// The header's state lambda formats "mode/control" for each log entry. Undoing the control change
// logs setIntensity with "2/0", undoing the type logs selectIntensityType with "0/0", and redo
// logs "2/0".
TEST(ParamSetters, IntensityModesRefreshTheHeaderAfterRestoring) {
    FakeDocument doc;
    doc.loadWindow();
    auto intensity = doc.profile->mappings()->intensityParam();
    doc.header.state = [&] { return intensity->intensity_mode().str() + "/" + intensity->control_mode().str(); };
    intensity->setIntensity_mode(Text("2"));
    doc.undo.endEventGroup();
    intensity->setControl_mode(Text("3"));
    doc.undo.endEventGroup();
    EXPECT_TRUE(doc.header.log.empty());

    doc.undo.undo();
    EXPECT_EQ(doc.header.log, std::vector<std::string>{"setIntensity:2/0"});
    doc.undo.undo();
    EXPECT_EQ(doc.header.log.back(), "selectIntensityType:0/0");
    EXPECT_EQ(doc.undo.redoActionName(), "Change Intensity Type");
    doc.undo.redo();
    EXPECT_EQ(doc.header.log.back(), "selectIntensityType:2/0");
    EXPECT_EQ(intensity->intensity_mode(), "2");
}

// The first endEventGroup closes the document's own setup. The parameter, its encoder and both
// shortcuts must then fold into one step, and adding the parameter must trigger a channel count
// update.
TEST(ParamSetters, ConstructionRegistersInTheCreatingOperationsGroup) {
    FakeDocument doc;
    doc.undo.endEventGroup();
    auto p = doc.addParam("2");
    p->createReferencedEncoder();
    p->createShortcutAndDefaultWithLabel(Text("top"));
    p->createShortcutAndDefaultWithLabel(Text("bottom"));
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), 1u) << "one user event, one undo step";
    EXPECT_GT(doc.updateMaxDmxChannelCalls, 0) << "a new parameter recomputes the channel count";
}
