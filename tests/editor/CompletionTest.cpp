/*
 * Tests MyDocument::preSaveProfileCompletion, the step run before a save. It is checked on the
 * fixture type chosen from the 3D model index and the focus parameters, the missing one of Pan and
 * Tilt, buttons for macros with steps, a chronicle edit and date per attempt, ending field
 * editing, and built-in resources for a new profile from a template. It also checks that the whole
 * completion is a single undo step. The helpers dereference the profile's parts without checks, so
 * each test relies on a new MyDocument having them.
 */
#include <gtest/gtest.h>

#include "EditorFakes.h"
#include "editor/MyDocument.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemRepresentation.h"
#include "platform/Clock.h"
#include "platform/XMLDate.h"

using platform::Text;

namespace {

ZoKemProfile& profileOf(MyDocument& doc) { return *doc.profile(); }
ZoKemMapping& mappingOf(MyDocument& doc) { return *doc.profile()->mappings(); }
ZoKemControlMacros& macrosOf(MyDocument& doc) { return *doc.profile()->control_macros(); }

// Renders each button as name=value_id in the representations' order, so the tests also check the
// order.
std::vector<std::string> buttonsOf(MyDocument& doc) {
    std::vector<std::string> out;
    for (const auto& b : doc.profile()->representations()->buttons())
        out.push_back(b->name().orNull() + "=" + b->value_id().orNull());
    return out;
}

} // namespace

// Index 0 or 1 gives moving_head, whatever the parameters; 3 gives moving_mirror. Index 2, 4, -1
// and 2^32 give no_focus, unless a Pan or Tilt parameter is present, which turns them into
// moving_mirror. Index 2^32 would read as 0, and so as moving_head, if it were cut to 32 bits.
TEST(Completion, FixtureTypeFromTheModelAndTheFocusParameters) {
    struct Case {
        long long listIndex;
        const char* focus;  // name of a parameter to add, or null
        const char* type;
    };
    const Case cases[] = {
        {0, nullptr, "moving_head"},   {1, "Pan", "moving_head"},      {3, nullptr, "moving_mirror"},
        {2, nullptr, "no_focus"},      {2, "Pan", "moving_mirror"},    {4, "Tilt", "moving_mirror"},
        {-1, nullptr, "no_focus"},     {-1, "Tilt", "moving_mirror"},  {4294967296LL, nullptr, "no_focus"},
    };
    for (const Case& c : cases) {
        MyDocument doc;
        profileOf(doc).info_3d()->setListIndexNoUndo(platform::Number::make(c.listIndex));
        if (c.focus) addEditorParam(profileOf(doc), "1", "8", c.focus);
        // The completion reports true in every one of these cases.
        EXPECT_TRUE(doc.preSaveProfileCompletion());
        EXPECT_EQ(profileOf(doc).type(), c.type) << c.listIndex << " " << (c.focus ? c.focus : "");
    }
}

TEST(Completion, AddsTheMissingOneOfPanAndTilt) {
    struct Case {
        std::vector<const char*> names;
        const char* added;  // null: nothing added
    };
    // A parameter is added only when exactly one of Pan and Tilt exists; Zoom alone, or no
    // parameter at all, adds nothing.
    const Case cases[] = {{{"Pan"}, "Tilt"}, {{"Zoom", "Tilt"}, "Pan"}, {{"Pan", "Tilt"}, nullptr}, {{"Zoom"}, nullptr},
                          {{}, nullptr}};
    for (const Case& c : cases) {
        MyDocument doc;
        int channel = 1;
        for (const char* n : c.names) addEditorParam(profileOf(doc), std::to_string(channel++).c_str(), "8", n, "L");
        const std::size_t before = mappingOf(doc).countOfParams();
        doc.preSaveProfileCompletion();
        if (!c.added) {
            EXPECT_EQ(mappingOf(doc).countOfParams(), before);
            continue;
        }
        ASSERT_EQ(mappingOf(doc).countOfParams(), before + 1);
        // The added parameter is expected at the front of the list, with channel "0", no home
        // value, 8 bits, the mapping as its parent, and an encoder that the document's encoder
        // lookup finds.
        const auto& p = mappingOf(doc).params().front();
        EXPECT_EQ(p->param_name(), c.added);
        EXPECT_EQ(p->short_label(), c.added);
        EXPECT_EQ(p->dmx_channel(), "0");
        EXPECT_TRUE(p->home_value().isNull());
        EXPECT_EQ(p->bits(), "8");
        ASSERT_TRUE(p->encoder());
        EXPECT_EQ(doc.getEncoderMatchingParam(*p), p->encoder()) << "its encoder is in the representations";
        EXPECT_EQ(p->parent(), &mappingOf(doc));
    }
}

namespace {

// A profile with its own icon and 3D model, an intensity label "(null)" and tags.
void makeCustom(MyDocument& doc) {
    profileOf(doc).patch()->setIconNoUndo(Text("Custom.svg"));
    profileOf(doc).info_3d()->setModel_3d_head(Text("Custom Head.dwg"));
    mappingOf(doc).intensityParam()->setShort_labelNoUndo(Text("(null)"));
    profileOf(doc).setTags(Text("spot"));
}

} // namespace

// The completion is one step of its own, after the user's: its undo takes back everything it did
// (the parameter it added leaves the list and its name is free again, the buttons, the edit
// record and date, the type, the template's resources) and its redo does it all again.
TEST(Completion, IsOneStepThatUndoTakesBackWholeAndRedoDoesAgain) {
    // Runs once for a basic profile and once for a profile made from a template, so undo is also
    // checked on the template's resource replacement.
    for (const bool fromTemplate : {false, true}) {
        SCOPED_TRACE(fromTemplate ? "a new profile from a template" : "a basic profile");
        MyDocument doc;
        if (fromTemplate) {
            makeCustom(doc);
            doc.setNewFromTemplate(true);
        }
        addEditorParam(profileOf(doc), "1", "8", "Pan", "P");
        addStep(profileOf(doc), *macrosOf(doc).douseMacro(), "1");
        // Closing the group and clearing the actions keeps the setup out of the undo counts below;
        // assignedParams is queried before the completion, so the later queries follow a set that
        // already existed before Tilt was added.
        doc.undoManager()->endEventGroup();
        doc.undoManager()->removeAllActions();
        doc.assignedParams();
        profileOf(doc).setName(Text("Spot"));  // the user's typing, its event not closed yet
        const std::string typed = profileOf(doc).toXML(0);

        // An undo count of two shows that the completion closes the user's open group before it
        // records its own.
        doc.preSaveProfileCompletion();
        EXPECT_EQ(doc.undoManager()->undoCount(), 2u) << "the typing, then the completion";
        EXPECT_EQ(doc.undoManager()->undoActionName(), MyDocument::kCompletionActionName);
        const std::string completed = profileOf(doc).toXML(0);
        ASSERT_NE(completed, typed);
        const auto tilt = mappingOf(doc).tiltParam();
        ASSERT_TRUE(tilt);
        EXPECT_TRUE(doc.assignedParams().count("Tilt")) << "a name in use";

        doc.undoManager()->undo();
        EXPECT_EQ(profileOf(doc).toXML(0), typed);
        EXPECT_EQ(mappingOf(doc).tiltParam(), nullptr);
        EXPECT_FALSE(doc.assignedParams().count("Tilt"));
        EXPECT_EQ(profileOf(doc).name(), "Spot") << "the user's step is the next one";
        doc.undoManager()->redo();
        EXPECT_EQ(profileOf(doc).toXML(0), completed);
        EXPECT_EQ(mappingOf(doc).tiltParam(), tilt);
        EXPECT_TRUE(doc.assignedParams().count("Tilt"));
    }
}

// The douse step is added before the reset delay, yet the reset button comes first. In the second
// pass the reset macro loses its only object and keeps its button, while the strike button is
// appended at the end.
TEST(Completion, ButtonsForTheMacrosThatHaveSteps) {
    MyDocument doc;
    auto zoom = addEditorParam(profileOf(doc), "2", "8", "Zoom", "Z");
    addStep(profileOf(doc), *macrosOf(doc).douseMacro(), "2");
    addDelay(profileOf(doc), *macrosOf(doc).resetMacro());
    doc.preSaveProfileCompletion();
    EXPECT_EQ(buttonsOf(doc), (std::vector<std::string>{"reset=fixture_reset_all", "lamp_douse=lamp_douse"}));
    // A second completion finds them in place; a button is never removed.
    macrosOf(doc).resetMacro()->removeObjectFromMacroObjectsAtIndex(0);
    addStep(profileOf(doc), *macrosOf(doc).strikeMacro(), "2");
    doc.preSaveProfileCompletion();
    EXPECT_EQ(buttonsOf(doc), (std::vector<std::string>{"reset=fixture_reset_all", "lamp_douse=lamp_douse",
                                                        "lamp_strike=lamp_strike"}));
    for (const auto& b : doc.profile()->representations()->buttons())
        EXPECT_EQ(b->parent(), doc.profile()->representations().get());
}

TEST(Completion, NoButtonsForEmptyOrMissingMacros) {
    MyDocument doc;
    // With strike removed and the other macros of a new document empty, there is nothing to make a
    // button for.
    macrosOf(doc).setStrikeMacro(nullptr);
    doc.preSaveProfileCompletion();
    EXPECT_TRUE(buttonsOf(doc).empty());
}

TEST(Completion, EachSaveAttemptAddsAnEditAndDatesTheChronicle) {
    // The clock is fixed at 1236957413 seconds since 1970, so the current XML date is the same at
    // every call; the previous source is restored at the end.
    const auto previous = platform::setClockSource([] { return platform::timeFromSecondsSince1970(1236957413.0); });
    MyDocument doc;
    ZoKemChronicle& chronicle = *profileOf(doc).chronicle();
    chronicle.setMod_date(Text("old"));
    const std::size_t before = chronicle.countOfEdits();
    addEditorParam(profileOf(doc), "1", "8", "Pan", "P");

    for (int attempt = 1; attempt <= 2; ++attempt) {
        doc.preSaveProfileCompletion();
        // Validation fails on both attempts, yet each completion still adds one edit; Tilt is
        // added only on the first, because the second finds it.
        EXPECT_NE(doc.preSaveValidations(), nullptr) << "the profile fails; the completion stays";
    }
    EXPECT_EQ(chronicle.countOfEdits(), before + 2);
    EXPECT_EQ(chronicle.mod_date(), Text(platform::currentDateInXMLFormat()));
    EXPECT_EQ(chronicle.edits().back()->dts(), Text(platform::currentDateInXMLFormat()));
    EXPECT_EQ(mappingOf(doc).countOfParams(), 2u) << "the tilt is completed once";
    platform::setClockSource(previous);
}

TEST(Completion, EndsFieldEditingFirst) {
    MyDocument doc;
    FakeDocumentWindow w;
    // Without a window there is no field editing to end; after the window is loaded, one
    // completion ends editing exactly once.
    doc.preSaveProfileCompletion();  // no window: nothing to end
    w.load(doc);
    doc.preSaveProfileCompletion();
    EXPECT_EQ(w.window.endEditingCalls, 1);
}


TEST(Completion, ANewProfileFromATemplateUsesBuiltInResources) {
    MyDocument doc;
    makeCustom(doc);
    doc.setNewFromTemplate(true);
    doc.preSaveProfileCompletion();
    // The template's resources replace the custom ones: icon, model index 4 with its head model,
    // the intensity label "(null)" replaced by "Ints", and the tags cleared.
    EXPECT_EQ(profileOf(doc).patch()->icon(), "Object.svg");
    EXPECT_EQ(profileOf(doc).info_3d()->listIndex().value(), 4);
    EXPECT_EQ(profileOf(doc).info_3d()->model_3d_head(), "Object.dwg");
    EXPECT_EQ(mappingOf(doc).intensityParam()->short_label(), "Ints");
    EXPECT_TRUE(profileOf(doc).tags().isNull());
    EXPECT_EQ(profileOf(doc).type(), "no_focus") << "the type is decided before the model changes";

    MyDocument absentLabel;
    absentLabel.setNewFromTemplate(true);
    // An absent intensity label is replaced with "Ints" as well.
    mappingOf(absentLabel).intensityParam()->setShort_labelNoUndo(Text());
    absentLabel.preSaveProfileCompletion();
    EXPECT_EQ(mappingOf(absentLabel).intensityParam()->short_label(), "Ints");
}

TEST(Completion, OtherProfilesKeepTheirOwnResources) {
    // Together with the test above, replacement is seen only when the profile is basic and also
    // new from a template; either one alone keeps the custom resources.
    for (bool basic : {true, false}) {
        MyDocument doc;
        makeCustom(doc);
        profileOf(doc).setIsBasicProfile(basic);
        doc.setNewFromTemplate(!basic);  // a template that is not basic, or a basic profile not from one
        doc.preSaveProfileCompletion();
        EXPECT_EQ(profileOf(doc).patch()->icon(), "Custom.svg");
        EXPECT_EQ(profileOf(doc).info_3d()->model_3d_head(), "Custom Head.dwg");
        EXPECT_EQ(mappingOf(doc).intensityParam()->short_label(), "(null)");
        EXPECT_EQ(profileOf(doc).tags(), "spot");
    }
}
