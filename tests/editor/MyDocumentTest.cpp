/*
 * Tests MyDocument, which owns one profile, links it back to itself, and ties the profile's
 * undoable edits to its undo manager, change count and edited state. The tests cover a new
 * document's defaults, edited-state tracking and listener notices, profile replacement, the
 * containment of exceptions thrown by the model or a pane, and the window load through
 * FakeDocumentWindow, whose log records the order of pane calls. The last groups cover the cached
 * set of assigned parameter names, random identifier strings, and the lookups between parameters,
 * encoders, channels and pane rows.
 */
#include <gtest/gtest.h>

#include "EditorFakes.h"
#include "FakeDocument.h"
#include "editor/MyDocument.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemShortcut.h"
#include "platform/SystemLog.h"

#include <stdexcept>
#include <string>
#include <vector>

using platform::Text;

namespace {

// Dereferences the mapping's intensity parameter, so the profile must hold one; every test here
// relies on that.
ZoKemIntensityParam& intensityOf(MyDocument& doc) { return *doc.profile()->mappings()->intensityParam(); }

} // namespace

TEST(MyDocumentNew, HoldsAnEmptyBasicProfileLinkedToTheDocument) {
    MyDocument doc;
    ASSERT_TRUE(doc.profile());
    EXPECT_TRUE(doc.profile()->isBasicProfile());
    // The profile's back-pointer names this document.
    EXPECT_EQ(doc.profile()->myDoc(), &doc);
    // The model's defaults: nothing but the basic flag differs from a fresh profile.
    EXPECT_EQ(doc.profile()->manufacturer(), "Basic Profile");
    EXPECT_TRUE(doc.profile()->name().isNull());
    EXPECT_EQ(doc.profile()->mappings()->countOfParams(), 0u);
    EXPECT_EQ(doc.profile()->patch()->icon(), "PAR.svg");
    EXPECT_EQ(doc.profile()->info_3d()->listIndex().value(), 2) << "setting the basic flag leaves the 3D model alone";
    EXPECT_FALSE(doc.newFromTemplate());
    EXPECT_FALSE(doc.loadedFromBinaryFormat());
    EXPECT_FALSE(doc.canceledProfileLoad());
    EXPECT_EQ(doc.numOfProfilesInBundle(), 1);
    EXPECT_EQ(MyDocument::windowNibName(), "MyDocument");
    // Not edited, nothing to undo, no window.
    EXPECT_FALSE(doc.undoManager()->canUndo());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_EQ(doc.mainWindow(), nullptr);
    EXPECT_EQ(doc.headerController(), nullptr);
    EXPECT_EQ(doc.sideController(), nullptr);
    EXPECT_EQ(doc.paramController(), nullptr);
}

TEST(MyDocumentNew, ModelEditsRegisterWithTheDocumentsUndoManager) {
    MyDocument doc;
    doc.profile()->setName(Text("Spot"));
    doc.undoManager()->endEventGroup();
    // Setting the name registers an undo action titled Change Name once the group closes.
    EXPECT_EQ(doc.undoManager()->undoActionName(), "Change Name");
    doc.undoManager()->undo();
    EXPECT_TRUE(doc.profile()->name().isNull());
}

TEST(MyDocumentNew, TheProfileOutlivingTheDocumentIsUnlinked) {
    std::shared_ptr<ZoKemProfile> kept;
    {
        MyDocument doc;
        kept = doc.profile();
        kept->setName(Text("A"));  // an undo action holds the profile's elements
    }
    // Destroying the document clears the profile's link to it, though the profile lives on through
    // the shared pointer.
    EXPECT_EQ(kept->myDoc(), nullptr);
    kept->setName(Text("B"));  // no document: just stores
    EXPECT_EQ(kept->name(), "B");
}

TEST(MyDocumentEditedState, FollowsTheUndoManager) {
    MyDocument doc;
    platform::UndoManager& undo = *doc.undoManager();
    doc.profile()->setName(Text("A"));
    EXPECT_FALSE(doc.isDocumentEdited()) << "the event group is still open";
    undo.endEventGroup();
    // Each closed event group adds one to the change count; the two undos below bring it back to 0
    // and the redo to 1.
    EXPECT_EQ(doc.changeCount(), 1);
    EXPECT_TRUE(doc.isDocumentEdited());
    doc.profile()->setShort_name(Text("a"));
    undo.endEventGroup();
    EXPECT_EQ(doc.changeCount(), 2);
    undo.undo();
    undo.undo();
    EXPECT_EQ(doc.changeCount(), 0);
    EXPECT_FALSE(doc.isDocumentEdited());
    undo.redo();
    EXPECT_EQ(doc.changeCount(), 1);
    // A save clears the count; undoing past the saved state is an edit again.
    doc.updateChangeCount(platform::UndoManager::Change::Cleared);
    EXPECT_FALSE(doc.isDocumentEdited());
    // After the clear, undoing one step moves away from the saved state, so the document counts as
    // edited.
    undo.undo();
    EXPECT_TRUE(doc.isDocumentEdited());
}

// The document tells its listeners when its edited state turns, not on every step, and when its
// profile is replaced; a listener may outlive the document.
TEST(MyDocumentNotifications, EditedStateTurnsAndProfileReplaced) {
    using C = MyDocument::Change;
    std::vector<C> heard;
    std::vector<bool> editedWhenHeard;
    platform::Subscription kept;
    {
        MyDocument doc;
        platform::UndoManager& undo = *doc.undoManager();
        // The listener reads isDocumentEdited during the notice, so editedWhenHeard records the
        // state as already changed.
        kept = doc.addListener([&](C change) {
            heard.push_back(change);
            editedWhenHeard.push_back(doc.isDocumentEdited());
        });
        doc.profile()->setName(Text("A"));
        EXPECT_TRUE(heard.empty()) << "the event group is still open";
        undo.endEventGroup();
        doc.profile()->setName(Text("B"));
        undo.endEventGroup();
        // The second closed group leaves the document edited, so no second notice is sent.
        EXPECT_EQ(heard, std::vector<C>{C::EditedState}) << "edited once, however many steps";
        undo.undo();
        EXPECT_EQ(heard.size(), 1u) << "one step still to undo: still edited";
        undo.undo();
        undo.redo();
        // Of undo, undo, redo, only the last undo and the redo turn the state, adding two notices
        // to the first.
        EXPECT_EQ(heard, (std::vector<C>{C::EditedState, C::EditedState, C::EditedState}));
        EXPECT_EQ(editedWhenHeard, (std::vector<bool>{true, false, true}));

        heard.clear();
        doc.setProfile(ZoKemProfile::create());
        // Replacing the profile first clears the edits, sending EditedState, and then sends
        // ProfileReplaced.
        EXPECT_EQ(heard, (std::vector<C>{C::EditedState, C::ProfileReplaced}));
        EXPECT_FALSE(doc.isDocumentEdited());
        heard.clear();
        doc.setProfile(nullptr);  // refused: nothing replaced
        doc.setProfile(doc.profile());
        // Neither a null profile nor the profile already held counts as a replacement.
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_TRUE(heard.empty()) << "a document going away tells nothing";
    // The subscription outlives the document, and dropping it afterwards must not touch the
    // destroyed document.
    kept.reset();  // the document is gone: nothing happens
}

TEST(MyDocumentProfile, ReplacingTheProfileClearsUndoAndRelinks) {
    MyDocument doc;
    auto old = doc.profile();
    old->setName(Text("A"));
    doc.undoManager()->endEventGroup();
    ASSERT_TRUE(doc.isDocumentEdited());
    addEditorParam(*old, "1", "8", "Pan");
    // This first request builds the set from the old profile's mapping.
    EXPECT_EQ(doc.assignedParams().count("Pan"), 1u);

    auto replacement = ZoKemProfile::create();
    addEditorParam(*replacement, "1", "8", "Tilt");
    doc.setProfile(replacement);
    EXPECT_EQ(doc.profile(), replacement);
    EXPECT_EQ(replacement->myDoc(), &doc);
    EXPECT_EQ(old->myDoc(), nullptr);
    // The old profile's undo actions are dropped with it, so the document is unedited again.
    EXPECT_FALSE(doc.undoManager()->canUndo());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_EQ(doc.assignedParams(), (std::set<std::string>{"Tilt"})) << "built again from the new profile";

    doc.setProfile(nullptr);
    EXPECT_EQ(doc.profile(), replacement) << "a document always has a profile";
}

// --- failures --------------------------------------------------------------------------------

// Exceptions from the model or a pane stop the entry inside the document, are logged and kept,
// and never reach the document's caller.
TEST(MyDocumentFailures, NoExceptionLeavesTheDocument) {
    {
        MyDocument doc;
        // A parameter of another profile placed in this document keeps its parent; once that
        // profile is gone, the parameter belongs to none and its setters fail.
        auto other = ZoKemProfile::create();
        // The Zoom parameter is inserted into this document's mapping while its parent stays the
        // other profile.
        doc.profile()->mappings()->insertObjectInParamsAtIndex(addEditorParam(*other, "3", "8", "Zoom"), 0);
        // Releasing the other profile leaves the parameter with no profile, so its setters throw
        // when incrementDmxChannelsFrom changes the channels.
        other.reset();
        platform::ScopedLogCapture log;
        EXPECT_NO_THROW(doc.incrementDmxChannelsFrom(1));
        // The caught message is kept with the method's name in front, and the log line also puts
        // the class name first.
        EXPECT_EQ(doc.lastError(), "incrementDmxChannelsFrom: Element isn't attached to a profil!");
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"MyDocument incrementDmxChannelsFrom: Element isn't attached to a profil!"});
    }
    {
        MyDocument doc;
        EXPECT_EQ(doc.lastError(), "");
        FakeDocumentWindow w;
        // The header pane throws during the load, showing that a pane failure is contained as
        // well.
        w.header.onShowIntensitySettings = [] { throw std::runtime_error("the header pane failed"); };
        platform::ScopedLogCapture log;
        EXPECT_NO_THROW(w.load(doc));
        EXPECT_EQ(doc.lastError(), "windowControllerDidLoadNib: the header pane failed");
        // The steps done before the throw stay in effect.
        EXPECT_EQ(doc.mainWindow(), &w.window) << "the window is still the document's";
    }
}

// --- window ----------------------------------------------------------------------------------

TEST(MyDocumentWindow, LoadRunsTheStepsInOrder) {
    MyDocument doc;
    FakeDocumentWindow w;
    w.load(doc);
    // The current document is set first, then each pane gets its profile before its document, in
    // the order header, side, params, and the shutter channel comes last.
    const std::vector<std::string> expected = {
        "app.setCurrentDocument",      "header.setProfile",  "header.setMyDoc", "header.showIntensitySettings",
        "side.setProfile",             "side.setMyDoc",      "params.setProfile", "params.setMyDoc",
        "side.setShutterDMXValue:(null)"};
    // No shutter parameter exists, so the side pane is given (null) as the shutter channel.
    EXPECT_EQ(w.log, expected);
    EXPECT_EQ(w.app.current, &doc);
    EXPECT_EQ(w.header.profile, doc.profile().get());
    EXPECT_EQ(w.header.doc, &doc);
    EXPECT_EQ(w.side.doc, &doc);
    EXPECT_EQ(w.params.profile, doc.profile().get());
    EXPECT_EQ(doc.mainWindow(), &w.window);
    EXPECT_EQ(doc.headerController(), &w.header);
}

TEST(MyDocumentWindow, SanctionedOrTemplateProfilesDeselectTheIntensitySegments) {
    struct Case {
        bool basic, fromTemplate;
        const char* expected;
    };
    // Only a basic profile not made from a template shows the intensity settings; a non-basic
    // profile or one from a template deselects the segments instead.
    for (const Case& c : {Case{true, false, "header.showIntensitySettings"}, Case{false, false, "header.deselectSegments"},
                          Case{true, true, "header.deselectSegments"}}) {
        MyDocument doc;
        doc.profile()->setIsBasicProfile(c.basic);
        doc.setNewFromTemplate(c.fromTemplate);
        FakeDocumentWindow w;
        w.load(doc);
        ASSERT_GE(w.log.size(), 4u);
        // Index 3 is the fourth step, after app.setCurrentDocument, header.setProfile and
        // header.setMyDoc.
        EXPECT_EQ(w.log[3], c.expected) << c.basic << c.fromTemplate;
    }
}

TEST(MyDocumentWindow, LoadingRegistersNothingAndLeavesTheDocumentUnedited) {
    MyDocument doc;
    auto shutter = addEditorParam(*doc.profile(), "4", "16", "Shutter", "Shut");
    shutter->setIsShutterParam(true);
    doc.undoManager()->endEventGroup();
    // Clearing the actions leaves the setup out of the undo history, so canUndo below speaks only
    // of the load.
    doc.undoManager()->removeAllActions();

    FakeDocumentWindow w;
    // A pane that changes the intensity through the model's undoable setters while it loads.
    w.header.onShowIntensitySettings = [&] {
        intensityOf(doc).setIntensity_mode(Text("1"));
        intensityOf(doc).setDmx_channel(Text("1"));
    };
    // The pane's setter calls change the model during the load, yet the checks below find no undo
    // action left behind.
    w.load(doc);
    EXPECT_EQ(intensityOf(doc).dmx_channel(), "1");
    EXPECT_FALSE(doc.undoManager()->canUndo());
    doc.undoManager()->endEventGroup();
    EXPECT_FALSE(doc.undoManager()->canUndo());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_TRUE(doc.undoManager()->isUndoRegistrationEnabled()) << "registration is back on after the load";
    // The shutter channel went to the side pane, and the footprint counts the shown parameters.
    EXPECT_EQ(w.side.shutterDMXValue, "4");
    // A 16-bit shutter on channel 4 gives a footprint of 5, consistent with it taking channels 4
    // and 5.
    EXPECT_EQ(doc.profile()->mappings()->number_of_dmx_channels(), "5");

    // Edits after the load are undoable again.
    doc.profile()->setName(Text("X"));
    doc.undoManager()->endEventGroup();
    EXPECT_TRUE(doc.isDocumentEdited());
}

TEST(MyDocumentWindow, ANewProfileIsShownInTheLoadedPanes) {
    MyDocument doc;
    FakeDocumentWindow w;
    w.load(doc);
    auto replacement = ZoKemProfile::create();
    auto pan = addEditorParam(*replacement, "3", "8", "Pan");
    doc.setProfile(replacement);
    // Each loaded pane is handed the replacement profile.
    EXPECT_EQ(w.header.profile, replacement.get());
    EXPECT_EQ(w.side.profile, replacement.get());
    EXPECT_EQ(w.params.profile, replacement.get());
    EXPECT_EQ(doc.getCollectionViewItemRepresentingParam(*pan), w.params.itemFor(pan));
    // The footprint is worked out again for the new profile: an 8-bit Pan on channel 3 gives 3.
    EXPECT_EQ(replacement->mappings()->number_of_dmx_channels(), "3");
    EXPECT_FALSE(doc.undoManager()->canUndo());
}

TEST(MyDocumentWindow, ResizeLaysTheSidePaneOutAgain) {
    MyDocument doc;
    doc.windowDidResize();  // no window yet: nothing to do
    FakeDocumentWindow w;
    w.load(doc);
    doc.windowDidResize();
    doc.windowDidResize();
    // Only the two resizes after the load lay out the side pane; the one before, with no window,
    // does not.
    EXPECT_EQ(w.side.layouts, 2);
}

// --- names in use, identifiers, positions ----------------------------------------------------

TEST(MyDocumentAssignedParams, BuiltOnFirstRequestThenKeptByAddAndRemove) {
    MyDocument doc;
    addEditorParam(*doc.profile(), "1", "8", "Pan");
    addEditorParam(*doc.profile(), "2", "8", "None");  // a reference entry
    addEditorParam(*doc.profile(), "3", "8");         // no name
    // Only Pan is a name in use: the None reference entry and the unnamed parameter are left out.
    EXPECT_EQ(doc.assignedParams(), (std::set<std::string>{"Pan"}));
    EXPECT_EQ(doc.countOfAssignedParams(), 1u);

    // After the first request the mapping is not consulted again.
    addEditorParam(*doc.profile(), "4", "8", "Zoom");
    // Zoom, added to the mapping after the first request, is not picked up, since the set is not
    // rebuilt.
    EXPECT_EQ(doc.countOfAssignedParams(), 1u);
    doc.addAssignedParamsObject(Text("Zoom"));
    // An empty name is ignored, and removing an absent name changes nothing.
    doc.addAssignedParamsObject(Text());
    doc.removeAssignedParamsObject(Text("Pan"));
    doc.removeAssignedParamsObject(Text("Absent"));
    EXPECT_EQ(doc.assignedParams(), (std::set<std::string>{"Zoom"}));
}

TEST(MyDocumentAssignedParams, AddBeforeTheFirstRequestKeepsTheNamesInUse) {
    MyDocument doc;
    addEditorParam(*doc.profile(), "1", "8", "Pan");
    doc.addAssignedParamsObject(Text("Tilt"));
    // Adding before the first request still lets the later build read Pan from the mapping.
    EXPECT_EQ(doc.assignedParams(), (std::set<std::string>{"Pan", "Tilt"}));
}

TEST(MyDocumentIdentifiers, RandomStringsComeFromTheModelsGenerator) {
    MyDocument doc;
    {
        // The fixed draws 0, 25, 26, 61 and 62 give a, z, A, 9 and a: lowercase letters, then
        // uppercase, then digits, with 62 coming round to a.
        FixedRandomSource fixed({0, 25, 26, 61, 62});
        EXPECT_EQ(doc.genRandStringLength(5), "azA9a");
    }
    EXPECT_EQ(doc.genRandStringLength(0), "");
    // Once the fixed source goes out of scope the draws are random, so only the length and the
    // letters-or-digits rule are checked.
    const std::string drawn = doc.genRandStringLength(40);
    ASSERT_EQ(drawn.size(), 40u);
    for (char c : drawn) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
}

TEST(MyDocumentLookups, IndexOfParamIsThePositionOfThatVeryObject) {
    MyDocument doc;
    auto a = addEditorParam(*doc.profile(), "1");
    auto b = addEditorParam(*doc.profile(), "2");
    // Matching is by object identity, so each parameter gets the position of that very object in
    // the list.
    EXPECT_EQ(doc.indexOfParam(*a), 0u);
    EXPECT_EQ(doc.indexOfParam(*b), 1u);
    EXPECT_EQ(doc.indexOfParam(intensityOf(doc)), 0u) << "not in the list";
}

TEST(MyDocumentLookups, ParametersSharingAChannelText) {
    MyDocument doc;
    intensityOf(doc).setDmx_channel(Text("1"));
    auto a = addEditorParam(*doc.profile(), "1", "8", "Pan");
    auto b = addEditorParam(*doc.profile(), "1", "8", "Tilt");
    auto c = addEditorParam(*doc.profile(), "01", "8", "Zoom");
    const auto others = doc.getParamsWithSameDmxChanAs(*a);
    ASSERT_EQ(others.size(), 2u);
    // The other list parameter sharing the text comes before the intensity parameter, and a itself
    // is not returned.
    EXPECT_EQ(others[0], b);
    EXPECT_EQ(others[1].get(), &intensityOf(doc));
    EXPECT_TRUE(doc.getParamsWithSameDmxChanAs(*c).empty()) << "\"01\" and \"1\" differ as texts";
}

TEST(MyDocumentLookups, RowsOfTheParameterPane) {
    MyDocument doc;
    auto a = addEditorParam(*doc.profile(), "1", "8", "Pan");
    auto b = addEditorParam(*doc.profile(), "2", "8", "Tilt");
    EXPECT_EQ(doc.getCollectionViewItemRepresentingParam(*a), nullptr) << "no window yet";
    FakeDocumentWindow w;
    w.load(doc);
    EXPECT_EQ(doc.getCollectionViewItemRepresentingParam(*a), w.params.itemFor(a));
    EXPECT_EQ(doc.getCollectionViewItemRepresentingParam(*b), w.params.itemFor(b));
    // The intensity parameter has no row in the parameter pane.
    EXPECT_EQ(doc.getCollectionViewItemRepresentingParam(intensityOf(doc)), nullptr);

    // The model refreshes the row through the document when a change is undone.
    doc.undoManager()->endEventGroup();
    // Clearing earlier actions makes the undo below reverse just the label change.
    doc.undoManager()->removeAllActions();
    b->setShort_label(Text("T"));
    doc.undoManager()->endEventGroup();
    doc.undoManager()->undo();
    // Undoing the label change makes the model tell the row, through the document, that its short
    // label was edited.
    EXPECT_EQ(w.params.itemFor(b)->log.back(), "shortLabelManuallyEdited");
}

TEST(MyDocumentLookups, EncodersAndParametersFindEachOther) {
    MyDocument doc;
    auto a = addEditorParam(*doc.profile(), "1");
    ASSERT_TRUE(a->encoder());
    // Each parameter gets its encoder when added, and the two lookups map one to the other in both
    // directions.
    EXPECT_EQ(doc.getEncoderMatchingParam(*a), a->encoder());
    EXPECT_EQ(doc.getParamMatchingEncoder(*a->encoder()), a);
    // The intensity parameter has an encoder too, and the reverse lookup leads back to the
    // intensity parameter.
    auto intensityEncoder = doc.getEncoderMatchingParam(intensityOf(doc));
    ASSERT_TRUE(intensityEncoder);
    EXPECT_EQ(doc.getParamMatchingEncoder(*intensityEncoder).get(), &intensityOf(doc));
}
