/*
 * Tests the profile's control macros: three built-in macro values, labelled douse, strike and
 * recal all, each holding rows of steps and delays. It covers the writer's order and omission
 * rules, and the MacroObject row interface both row kinds share. It also covers text validation
 * for values, channels and delay seconds, how a step's parameter name follows the mapping's
 * parameters by DMX channel, and when changes register undo actions. Helpers build rows against
 * the profile's mappings, and FakeDocument supplies parameters and the undo manager.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FakeDocument.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemDelay.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemStep.h"

using platform::Text;

namespace {

// Passing nullptr leaves the channel unset, which the tests use for a step that holds no channel
// yet.
std::shared_ptr<ZoKemStep> newStep(FakeDocument& doc, const char* channel) {
    auto s = ZoKemElementObject::create<ZoKemStep>(doc.profile->mappings().get());
    if (channel) s->setChannel(Text(channel));
    return s;
}

std::shared_ptr<ZoKemDelay> newDelay(FakeDocument& doc, const char* seconds) {
    auto d = ZoKemElementObject::create<ZoKemDelay>(doc.profile->mappings().get());
    d->setSeconds(Text(seconds));
    return d;
}

// Inserting at the current count places the row at the end.
void append(ZoKemMacroValue& macro, std::shared_ptr<MacroObject> o) {
    macro.insertObjectInMacroObjectsAtIndex(std::move(o), macro.countOfMacroObjects());
}

} // namespace

// Macro values with no rows write nothing, so neither the element nor its tag appears in the
// profile. The reset macro starts without a position.
TEST(Macro, FreshControlMacrosWriteNothing) {
    auto profile = ZoKemProfile::create();
    auto& macros = *profile->control_macros();
    EXPECT_EQ(macros.toXML(1), "");
    EXPECT_EQ(profile->toXML(0).find("control_macros"), std::string::npos);
    EXPECT_EQ(macros.douseMacro()->elementID(), "lamp_douse");
    EXPECT_EQ(macros.douseMacro()->label(), "douse");
    EXPECT_EQ(macros.strikeMacro()->elementID(), "lamp_strike");
    EXPECT_EQ(macros.strikeMacro()->label(), "strike");
    EXPECT_EQ(macros.resetMacro()->elementID(), "fixture_reset_all");
    EXPECT_EQ(macros.resetMacro()->label(), "recal all");
    EXPECT_TRUE(macros.resetMacro()->position().isNull());

    macros.setResetMacro(nullptr);
    macros.setDouseMacro(nullptr);
    macros.setStrikeMacro(nullptr);
    // With all three macro values removed the writer also returns empty text.
    EXPECT_EQ(macros.toXML(0), "") << "all three absent";
}

// Only macro values with rows are written, always in the order reset, douse, strike, whatever
// order rows were added. A step's param_name comes from the parameter on its channel: "Intensity"
// on 1, "(null)" on the free channel 9.
TEST(Macro, WriterOrderAndContent) {
    FakeDocument doc;
    auto intensity = doc.profile->mappings()->intensityParam();
    intensity->setDmx_channel(Text("1"));
    auto& macros = *doc.profile->control_macros();

    append(*macros.douseMacro(), newStep(doc, "1"));
    EXPECT_EQ(macros.toXML(1),
              "\t<control_macros>\n"
              "\t\t<macro_value id=\"lamp_douse\" label=\"douse\">\n"
              "\t\t\t<step param_name=\"Intensity\" value=\"0\"/>\n"
              "\t\t</macro_value>\n"
              "\t</control_macros>\n");

    append(*macros.strikeMacro(), newDelay(doc, "5"));
    append(*macros.resetMacro(), newStep(doc, "9"));  // no parameter on 9: no name
    // A set position is written and an absent label is left out.
    macros.resetMacro()->setPosition(Text("2"));
    macros.resetMacro()->setLabel(Text());
    EXPECT_EQ(macros.toXML(0),
              "<control_macros>\n"
              "\t<macro_value id=\"fixture_reset_all\" position=\"2\">\n"
              "\t\t<step param_name=\"(null)\" value=\"0\"/>\n"
              "\t</macro_value>\n"
              "\t<macro_value id=\"lamp_douse\" label=\"douse\">\n"
              "\t\t<step param_name=\"Intensity\" value=\"0\"/>\n"
              "\t</macro_value>\n"
              "\t<macro_value id=\"lamp_strike\" label=\"strike\">\n"
              "\t\t<delay seconds=\"5\"/>\n"
              "\t</macro_value>\n"
              "</control_macros>\n");
}

// Both row kinds are used only through MacroObject. A delay has no channel, shows its value as
// seconds with an "s" suffix, and its setValue writes the seconds.
TEST(Macro, RowInterface) {
    FakeDocument doc;
    auto s = newStep(doc, "3");
    auto d = newDelay(doc, "4");
    MacroObject& step = *s;
    MacroObject& delay = *d;
    EXPECT_TRUE(step.isStep());
    EXPECT_FALSE(delay.isStep());
    EXPECT_EQ(step.action(), "event");
    EXPECT_EQ(delay.action(), "delay");
    EXPECT_EQ(step.getToolTip(), "Send specific to DMX channel");
    EXPECT_EQ(delay.getToolTip(), "Wait a number of seconds before proceeding");
    EXPECT_EQ(step.channel(), "3");
    EXPECT_EQ(delay.channel(), "");
    EXPECT_EQ(step.value(), "0");
    EXPECT_EQ(delay.value(), "4s");
    delay.setValue(Text("7"));
    EXPECT_EQ(d->seconds(), "7");
}

// validateValue always returns true and rewrites the text in place. "12.9" becomes "12", "3.x"
// becomes "3", ".5" becomes "" and "" stays "". Values over 65535, negatives or text with other
// characters fall back to the held "9".
TEST(Macro, StepValueValidation) {
    FakeDocument doc;
    auto s = newStep(doc, "1");
    s->setValue(Text("9"));
    struct Case { Text in; const char* out; };
    const Case cases[] = {{Text("70000"), "9"}, {Text("65535"), "65535"}, {Text("12.9"), "12"},
                          {Text(""), ""},       {Text("1a"), "9"},        {Text("-1"), "9"},
                          {Text(".5"), ""},     {Text("3.x"), "3"},       {Text("99999999999"), "9"}};
    for (const auto& c : cases) {
        Text v = c.in;
        EXPECT_TRUE(s->validateValue(v));
        EXPECT_EQ(v, c.out) << c.in.str();
    }
}

// A channel must be 1 to 512, and "4.2" becomes "4". Unlike a value, an empty channel falls back
// to the held "7".
TEST(Macro, StepChannelAndDelayValidation) {
    FakeDocument doc;
    auto s = newStep(doc, "7");
    struct Case { Text in; const char* out; };
    const Case channels[] = {{Text("0"), "7"},   {Text("513"), "7"}, {Text("512"), "512"}, {Text("1"), "1"},
                             {Text("4.2"), "4"}, {Text(""), "7"},    {Text("x"), "7"}};
    for (const auto& c : channels) {
        Text v = c.in;
        EXPECT_TRUE(s->validateChannel(v));
        EXPECT_EQ(v, c.out) << c.in.str();
    }

    auto d = newDelay(doc, "3");
    // Delays take 0 to 60 seconds with at most one trailing "s", so "60s" becomes "60" and "2.5s"
    // becomes "2". "5ss", "61" and "-2" fall back to "3", while "s" becomes empty.
    const Case delays[] = {{Text("61"), "3"}, {Text("60s"), "60"}, {Text("2.5"), "2"}, {Text("0"), "0"},
                           {Text(""), ""},    {Text("5ss"), "3"},  {Text("s"), ""},    {Text("-2"), "3"},
                           {Text("2.5s"), "2"}};
    for (const auto& c : delays) {
        Text v = c.in;
        EXPECT_TRUE(d->validateValue(v));
        EXPECT_EQ(v, c.out) << c.in.str();
    }
    Text anything("whatever");
    // A delay has no channel to check, so any text passes unchanged.
    EXPECT_TRUE(d->validateChannel(anything));
    EXPECT_EQ(anything, "whatever");
}

// Each channel change looks up the parameter whose own dmx_channel equals the new channel. Channel
// 6, the second channel of the 16-bit Pan, finds nothing, while the reference entry named "None"
// on 8 is found.
TEST(Macro, StepChannelFollowsTheParameters) {
    FakeDocument doc;
    auto pan = doc.addParam("5", "16", "Pan");
    auto ref = doc.addParam("8", "8", "None");

    auto s = newStep(doc, "1");  // a new step on channel 1, which is free
    EXPECT_TRUE(s->param_name().isNull());
    doc.undo.endEventGroup();
    // Clears the actions from creating the parameters and the step, so only the channel changes
    // are counted.
    doc.undo.removeAllActions();

    s->setChannel(Text("5"));
    EXPECT_EQ(s->param_name(), "Pan");
    s->setChannel(Text("6"));  // the second channel of the 16-bit parameter does not count
    EXPECT_TRUE(s->param_name().isNull());
    s->setChannel(Text("8"));
    EXPECT_EQ(s->param_name(), "None");
    // Three channel changes in one group make a single "Change Macro Channel" action.
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), 1u);
    EXPECT_EQ(doc.undo.undoActionName(), "Change Macro Channel");

    doc.undo.undo();  // back through 6 and 5 to 1: the name follows each restored channel
    EXPECT_EQ(s->channel(), "1");
    EXPECT_TRUE(s->param_name().isNull());
    doc.undo.redo();
    EXPECT_EQ(s->channel(), "8");
    EXPECT_EQ(s->param_name(), "None");
    (void)pan;
    (void)ref;
}

// Undoing a channel change gives the step back the name it held with that channel, also once the
// parameter that was on it has moved or gone; redo gives the name the change gave.
TEST(Macro, UndoOfAChannelChangeGivesBackTheNameItHeld) {
    // Each case alters the Pan parameter before the step moves to Zoom's channel. The restored
    // name "Pan" must therefore come from what the step held, not from looking up channel 5 again.
    const struct {
        const char* what;
        std::function<void(ZoKemParam& pan)> meanwhile;
    } cases[] = {
        {"the parameter moved", [](ZoKemParam& pan) { pan.setDmx_channel(Text("7")); }},
        {"the parameter took another name", [](ZoKemParam& pan) { pan.setParam_name(Text("Tilt")); }},
        {"nothing changed", [](ZoKemParam&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocument doc;
        auto pan = doc.addParam("5", "8", "Pan");
        doc.addParam("9", "8", "Zoom");
        auto s = newStep(doc, "5");
        ASSERT_EQ(s->param_name(), "Pan");
        c.meanwhile(*pan);
        doc.undo.endEventGroup();
        doc.undo.removeAllActions();

        s->setChannel(Text("9"));
        doc.undo.endEventGroup();
        ASSERT_EQ(s->param_name(), "Zoom");
        doc.undo.undo();
        EXPECT_EQ(s->channel(), "5");
        EXPECT_EQ(s->param_name(), "Pan");
        doc.undo.redo();
        EXPECT_EQ(s->channel(), "9");
        EXPECT_EQ(s->param_name(), "Zoom");
    }
}

// A change registers undo only when a previous value was held. Setting the first channel, or
// seconds after clearing them, adds nothing, while the next pair forms one action whose undo gives
// back "2" and "3".
TEST(Macro, RegistersOnlyWhenAValueWasHeld) {
    FakeDocument doc;
    auto s = newStep(doc, nullptr);
    auto d = newDelay(doc, "1");
    doc.undo.endEventGroup();
    doc.undo.removeAllActions();

    s->setChannel(Text("2"));  // no channel held yet
    d->setSeconds(Text());
    d->setValue(Text("3"));  // no seconds held
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), 0u);
    s->setChannel(Text("3"));
    d->setValue(Text("4"));
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), 1u);
    doc.undo.undo();
    EXPECT_EQ(s->channel(), "2");
    EXPECT_EQ(d->seconds(), "3");
}

// A step that holds only a name gets its channel by looking the parameter up by name on the first
// read, and then keeps that channel. An unknown or absent name reads as "".
TEST(Macro, ReadingTheChannelLooksItUpOnce) {
    FakeDocument doc;
    auto tilt = doc.addParam("4", "8", "Tilt");
    doc.profile->mappings()->intensityParam()->setDmx_channel(Text("2"));
    doc.undo.endEventGroup();
    doc.undo.removeAllActions();

    struct Case { Text name; const char* channel; };
    const Case cases[] = {{Text("Tilt"), "4"}, {Text("Intensity"), "2"}, {Text("Gobo"), ""}, {Text(), ""}};
    for (const auto& c : cases) {
        auto s = newStep(doc, nullptr);
        s->setParam_name(c.name);
        EXPECT_EQ(s->channel(), c.channel) << c.name.orNull();
        EXPECT_EQ(s->param_name(), c.name) << "reading keeps the name";
        // Moving Tilt after the first read must not change the step's channel.
        tilt->setDmx_channel(Text("9"));
        EXPECT_EQ(s->channel(), c.channel) << "held from the first reading";
        tilt->setDmx_channel(Text("4"));
    }
    doc.undo.endEventGroup();
    // Reading the channel registers nothing. The only action in the group is the Tilt moves,
    // merged under "Change Dmx Channel".
    EXPECT_EQ(doc.undo.undoCount(), 1u) << "only the channel changes of the parameter";
    EXPECT_EQ(doc.undo.undoActionName(), "Change Dmx Channel");
}
