/*
 * Tests of the side pane's controller, driven through a document window with the real panes: the
 * shutter channel and its open and closed values, the douse, start and reset macro tables with
 * their editing, removal and drag and drop, the painting of cells that fail validation, the DMX
 * footprint override, and the icon, 3D model and note sections. SideWindow adds parameters
 * straight to the profile, then clears the undo history and loads the window, so every undo in a
 * test walks back only what was typed or acted after show(). Checks read the model, the pane's
 * fields, the undo menu title and the document's edited flag, and most tests undo or redo to prove
 * that each edit restores the earlier state exactly.
 */
#include <gtest/gtest.h>

#include "PaneTestWindow.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemDelay.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"

using platform::Text;
using Macro = ZoKemSideController::Macro;

namespace {

// A pane window with helpers that build parameters before loading and that read the shutter and
// the douse macro back as plain strings for compact assertions.
struct SideWindow : PaneTestWindow {
    // Passes the name as both of addEditorParam's last two arguments; a call such as add("3")
    // gives an 8-bit parameter named "Zoom" on channel 3.
    std::shared_ptr<ZoKemParam> add(const char* channel, const char* bits = "8", const char* name = "Zoom") {
        return addEditorParam(*doc.profile(), channel, bits, name, name);
    }
    // Clearing the undo history before load keeps the parameters added above out of the undo
    // stack, so a test's first undo reverses its own first edit rather than a setup step.
    void show() {
        undoManager().removeAllActions();
        load();
    }
    ZoKemRepresentation& reps() { return *doc.profile()->representations(); }
    ZoKemMacroValue& douse() { return *doc.profile()->control_macros()->douseMacro(); }
    ZoKemShortcut& openShortcut() { return *mapping().shutterOpenShortcut(); }
    ZoKemShortcut& closedShortcut() { return *mapping().shutterClosedShortcut(); }
    // The shutter as a text: the shutter parameter's channel, which shutter shortcuts its range
    // holds ("o", "c"), and the shutter buttons ("O", "C").
    std::string shutter() {
        // With no shutter parameter, the first part reads "none" and the shortcut part stays
        // empty, so an open value typed with no channel shows as "none::".
        const auto sp = mapping().shutterParam();
        std::string out = sp ? sp->dmx_channel().str() : std::string("none");
        out += ":";
        if (sp)
            for (const auto& s : sp->linear_range()->shortcuts()) {
                if (s.get() == &openShortcut()) out += "o";
                if (s.get() == &closedShortcut()) out += "c";
            }
        out += ":";
        if (reps().shutterOpenButton()) out += "O";
        if (reps().shutterClosedButton()) out += "C";
        // Counts every parameter flagged as the shutter parameter; more than one adds a suffix
        // that makes any expected string fail, so a move that forgot to clear the old flag is
        // caught.
        int flagged = 0;
        for (const auto& p : mapping().params()) flagged += p->isShutterParam() ? 1 : 0;
        if (flagged > 1) out += " (several flagged)";
        return out;
    }
    // Every douse macro object, steps and delays alike, in macro order; four delays give {"1s",
    // "2s", "3s", "4s"}.
    std::vector<std::string> douseValues() {
        std::vector<std::string> out;
        for (const auto& o : douse().macroObjects()) out.push_back(o->value().str());
        return out;
    }
};

} // namespace

// The channel typed into the shutter field takes the parameter already on that channel as the
// shutter parameter, and with it the shortcuts and buttons for whatever values are set.
TEST(SideShutter, AChannelOfAParameterMakesItTheShutterParameterUndoably) {
    SideWindow w;
    auto p3 = w.add("3");
    w.add("5");
    w.show();
    ZoKemSideController& side = w.side();
    w.type(side.shutterOpenTextField(), "255");
    EXPECT_EQ(w.openShortcut().select(), "255");
    // The open value is stored in its shortcut even though no parameter's range holds it yet.
    EXPECT_EQ(w.shutter(), "none::") << "no shutter parameter yet: nothing to hold the value";
    w.type(side.shutterDMXTextField(), "3");
    EXPECT_EQ(w.shutter(), "3:o:O");
    EXPECT_EQ(w.reps().shutterOpenButton()->value_id(), w.openShortcut().elementID());
    EXPECT_EQ(w.undoTitle(), "Undo Change Shutter Channel");

    // With a shutter parameter in place, a typed value gets its shortcut and button at once, as
    // one shortcut-value edit.
    w.type(side.shutterClosedTextField(), "0");
    EXPECT_EQ(w.shutter(), "3:oc:OC");
    EXPECT_EQ(w.undoTitle(), "Undo Change Shortcut Value");
    // Moving to channel 5 carries both shortcuts and both buttons to the parameter there and
    // clears the flag on the parameter at 3, which keeps only its own two shortcuts.
    w.type(side.shutterDMXTextField(), "5");
    EXPECT_EQ(w.shutter(), "5:oc:OC");
    EXPECT_FALSE(p3->isShutterParam());
    EXPECT_EQ(p3->linear_range()->countOfShortcuts(), 2u);

    // Three undos reverse the channel move, the closed value and the first channel; the open value
    // typed before any channel stays, and three redos bring back "5:oc:OC" with the field showing
    // 5.
    w.undo();
    EXPECT_EQ(w.shutter(), "3:oc:OC");
    EXPECT_EQ(side.shutterDMXTextField().stringValue(), "3");
    w.undo();
    EXPECT_EQ(w.shutter(), "3:o:O");
    EXPECT_EQ(w.closedShortcut().select(), "");
    EXPECT_EQ(side.shutterClosedTextField().stringValue(), "");
    w.undo();
    EXPECT_EQ(w.shutter(), "none::");
    EXPECT_EQ(side.shutterDMXTextField().stringValue(), "");
    w.redo();
    w.redo();
    w.redo();
    EXPECT_EQ(w.shutter(), "5:oc:OC");
    EXPECT_EQ(side.shutterDMXTextField().stringValue(), "5");
}

// Emptying the channel field clears the shutter parameter and takes the shutter shortcuts back out
// of its range.
TEST(SideShutter, EmptyingTheChannelDropsTheShutterParameter) {
    SideWindow w;
    auto p = w.add("3");
    w.show();
    ZoKemSideController& side = w.side();
    w.type(side.shutterOpenTextField(), "255");
    w.type(side.shutterClosedTextField(), "0");
    w.type(side.shutterDMXTextField(), "3");
    ASSERT_EQ(w.shutter(), "3:oc:OC");
    w.type(side.shutterDMXTextField(), "");
    EXPECT_EQ(w.shutter(), "none::");
    EXPECT_EQ(p->linear_range()->countOfShortcuts(), 2u) << "only the top and bottom shortcuts";
}

// Only the emptied value's shortcut and button go; the closed pair and the channel stay.
TEST(SideShutter, AnEmptiedValueRemovesItsButtonAndShortcutOnly) {
    SideWindow w;
    w.add("3");
    w.show();
    ZoKemSideController& side = w.side();
    w.type(side.shutterOpenTextField(), "255");
    w.type(side.shutterClosedTextField(), "0");
    w.type(side.shutterDMXTextField(), "3");
    w.type(side.shutterOpenTextField(), "");
    EXPECT_EQ(w.shutter(), "3:c:C");
}

// Values are checked against the shutter parameter's bit depth: 256 exceeds 8 bits, "12x" is no
// number and -1 is negative, so each leaves the shortcut and field empty, while 40000 fits the
// 16-bit parameter on channel 7.
TEST(SideShutter, ValuesAreValidatedAgainstTheShutterParameter) {
    SideWindow w;
    w.add("3", "8");
    w.add("7", "16");
    w.show();
    ZoKemSideController& side = w.side();
    w.type(side.shutterDMXTextField(), "3");
    for (const char* typed : {"256", "12x", "-1"}) {
        w.type(side.shutterOpenTextField(), typed);
        EXPECT_EQ(w.openShortcut().select(), "") << typed;
        EXPECT_EQ(side.shutterOpenTextField().stringValue(), "") << typed;
    }
    w.type(side.shutterDMXTextField(), "7");
    w.type(side.shutterOpenTextField(), "40000");
    EXPECT_EQ(w.openShortcut().select(), "40000") << "16-bit shutter parameter";
}

// Anything outside whole numbers 1 to 512 is refused silently: the field reverts to the last
// accepted channel and no sheet asks about it.
TEST(SideShutter, OnlyChannelsOneTo512AreTaken) {
    SideWindow w;
    w.add("3");
    w.show();
    ZoKemSideController& side = w.side();
    w.type(side.shutterDMXTextField(), "3");
    for (const char* typed : {"0", "513", "abc", "3.5", "-2"}) {
        w.type(side.shutterDMXTextField(), typed);
        EXPECT_EQ(side.shutterDMXTextField().stringValue(), "3") << typed;
        EXPECT_EQ(side.shutterDMXValue(), "3") << typed;
        EXPECT_TRUE(w.window.presenter.sheets.empty()) << typed;
    }
    EXPECT_EQ(w.mapping().shutterParam()->dmx_channel(), "3");
}

TEST(SideShutter, AChannelWithoutParameterAsksWhatToDo) {
    // The sheet answers as the alert's return codes: the default button is 1, the alternate 0 and
    // the other -1.
    enum { Create = 1, Cancel = 0, Ignore = -1 };
    for (const int answer : {Create, Cancel, Ignore}) {
        SCOPED_TRACE(answer);
        SideWindow w;
        auto p3 = w.add("3");
        w.show();
        ZoKemSideController& side = w.side();
        w.type(side.shutterOpenTextField(), "255");
        w.type(side.shutterDMXTextField(), "3");
        // Channel 9 has no parameter, so a sheet asks before anything changes; each answer is
        // tried in a fresh window.
        w.type(side.shutterDMXTextField(), "9");
        ASSERT_EQ(w.window.presenter.sheets.size(), 1u);
        const platform::Alert& alert = w.window.presenter.sheets.front().alert;
        EXPECT_EQ(alert.message, "DMX Channel Non-Existant");
        EXPECT_EQ(alert.informativeText, "DMX channel 9 is not currently attached to any Parameter");
        EXPECT_EQ(alert.defaultButton, "Create");
        EXPECT_EQ(alert.alternateButton, "Cancel");
        EXPECT_EQ(alert.otherButton, "Ignore");
        EXPECT_EQ(w.shutter(), "3:o:O") << "nothing changes before the answer";

        bool focused = false;
        // The observer records whether the controller gives the channel field focus again, which
        // only the Cancel answer is expected to do.
        side.shutterDMXTextField().addObserver([&](ControlChange c) { focused |= c == ControlChange::Focus; });
        w.window.presenter.answerSheet(answer);
        w.endEvent();
        // In every case the field keeps the typed 9, even where the shutter stays on 3.
        EXPECT_EQ(side.shutterDMXTextField().stringValue(), "9");
        if (answer == Create) {
            // Create makes a new parameter on channel 9 with an encoder and a range holding top,
            // bottom and the open shortcut; one undo removes it, its list row and the move
            // together.
            EXPECT_EQ(w.shutter(), "9:o:O");
            const auto made = w.mapping().shutterParam();
            EXPECT_NE(made, p3);
            EXPECT_NE(made->encoder(), nullptr);
            EXPECT_EQ(made->linear_range()->countOfShortcuts(), 3u) << "top, bottom and shutter open";
            EXPECT_EQ(w.params().items().size(), 2u);
            EXPECT_EQ(w.undoTitle(), "Undo Change Shutter Channel");
            w.undo();
            EXPECT_EQ(w.shutter(), "3:o:O");
            EXPECT_EQ(w.mapping().countOfParams(), 1u);
            EXPECT_EQ(w.params().items().size(), 1u);
        } else if (answer == Ignore) {
            // Ignore drops the shutter parameter altogether, and that drop is undoable back to
            // channel 3.
            EXPECT_EQ(w.shutter(), "none::");
            w.undo();
            EXPECT_EQ(w.shutter(), "3:o:O");
        } else {
            EXPECT_EQ(w.shutter(), "3:o:O");
            EXPECT_TRUE(focused);
            EXPECT_EQ(w.undoTitle(), "Undo Change Shutter Channel") << "the earlier edit";
        }
    }
}

// The answer to the question acts on the channel it asked about, and its undo puts back the
// shutter as the answer found it, even when an undo came between the question and the answer:
// no undo brings back what an earlier undo took away.
TEST(SideShutter, TheAnswerActsOnTheChannelAskedAboutAndUndoesToWhatItFound) {
    SideWindow w;
    w.add("3");
    w.show();
    ZoKemSideController& side = w.side();
    w.type(side.shutterOpenTextField(), "255");
    w.type(side.shutterDMXTextField(), "9");
    ASSERT_EQ(w.window.presenter.sheets.size(), 1u);
    // Undoes the open value while the sheet is still waiting, so the state the answer finds
    // differs from the one the question was asked in.
    w.undo();  // the value, while the question waits
    ASSERT_EQ(w.openShortcut().select(), "");
    // The profile's XML as the answer finds it; undoing the created shutter must give back exactly
    // these bytes.
    const std::string found = w.doc.profile()->toXML(0);
    w.window.presenter.answerSheet(1);  // Create
    w.endEvent();
    const auto made = w.mapping().shutterParam();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->dmx_channel(), "9");
    w.undo();
    EXPECT_EQ(w.doc.profile()->toXML(0), found);
    EXPECT_EQ(w.openShortcut().select(), "") << "the undone value stays undone";
}

TEST(SideMacros, AddedStepsAndDelaysGoLastAndUndo) {
    SideWindow w;
    w.add("1", "8", "Pan");
    w.show();
    ZoKemSideController& side = w.side();
    // A new step goes on the first parameter's channel and carries its name; a new delay starts at
    // "0s".
    w.act([&] { side.addDouseAction(); });
    w.act([&] { side.addDouseDelay(); });
    ASSERT_EQ(w.douse().countOfMacroObjects(), 2u);
    auto* step = dynamic_cast<ZoKemStep*>(w.douse().macroObjects()[0].get());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->channel(), "1");
    EXPECT_EQ(step->param_name(), "Pan");
    EXPECT_EQ(w.undoTitle(), "Undo Add Douse Macro Object");
    MacroTable& table = side.table(Macro::Douse);
    ASSERT_EQ(table.numberOfRows(), 2u);
    EXPECT_EQ(table.cell(MacroTable::kAction, 0)->stringValue(), "event");
    EXPECT_EQ(table.cell(MacroTable::kValue, 1)->stringValue(), "0s");
    EXPECT_EQ(table.toolTipForRow(1), "Wait a number of seconds before proceeding");
    EXPECT_FALSE(table.cell(MacroTable::kChannel, 1)->isEnabled()) << "a delay has no channel";

    w.act([&] { side.addStartAction(); });
    auto* free = dynamic_cast<ZoKemStep*>(w.doc.profile()->control_macros()->strikeMacro()->macroObjects()[0].get());
    // Moving Pan from channel 1 to 2 leaves the earlier start step on channel 1 still naming Pan,
    // while the reset step added afterwards finds channel 1 free and gets no parameter name.
    w.type(w.row(0).dmxField(), "2");
    w.act([&] { side.addResetAction(); });
    auto* onTwo = dynamic_cast<ZoKemStep*>(w.doc.profile()->control_macros()->resetMacro()->macroObjects()[0].get());
    EXPECT_EQ(free->param_name(), "Pan");
    EXPECT_TRUE(onTwo->param_name().isNull()) << "channel 1 is free now";

    // Four undos reverse the reset step, the channel move, the start step and the delay, leaving
    // the first douse step and a one-row table.
    w.undo();
    w.undo();
    w.undo();
    w.undo();
    EXPECT_EQ(w.douse().countOfMacroObjects(), 1u);
    EXPECT_EQ(table.numberOfRows(), 1u);
}

TEST(SideMacros, CellsEditThroughTheirValidation) {
    SideWindow w;
    w.add("1", "16", "Pan");
    w.add("4", "8", "Zoom");
    w.show();
    ZoKemSideController& side = w.side();
    w.act([&] { side.addDouseAction(); });
    w.act([&] { side.addDouseDelay(); });
    MacroTable& table = side.table(Macro::Douse);
    // A fractional value is cut to its whole part, "12.9" becoming "12".
    w.type(*table.cell(MacroTable::kValue, 0), "12.9");
    EXPECT_EQ(w.douseValues()[0], "12");
    EXPECT_EQ(w.undoTitle(), "Undo Change Macro Value");
    // 70000 exceeds the 16-bit maximum of 65535, so the cell reverts to the kept value.
    w.type(*table.cell(MacroTable::kValue, 0), "70000");
    EXPECT_EQ(w.douseValues()[0], "12");
    EXPECT_EQ(table.cell(MacroTable::kValue, 0)->stringValue(), "12");
    // A step's channel carries the name of the parameter found there, here Zoom on channel 4; 513
    // is outside the channel range and refused.
    w.type(*table.cell(MacroTable::kChannel, 0), "4");
    auto* step = dynamic_cast<ZoKemStep*>(w.douse().macroObjects()[0].get());
    EXPECT_EQ(step->param_name(), "Zoom");
    EXPECT_EQ(w.undoTitle(), "Undo Change Macro Channel");
    w.type(*table.cell(MacroTable::kChannel, 0), "513");
    EXPECT_EQ(step->channel(), "4");
    w.type(*table.cell(MacroTable::kValue, 1), "60s");
    EXPECT_EQ(w.douseValues()[1], "60s");
    // The delay cell refuses "61" and shows the kept "60s"; a single undo takes the delay back to
    // its starting "0s".
    w.type(*table.cell(MacroTable::kValue, 1), "61");
    EXPECT_EQ(table.cell(MacroTable::kValue, 1)->stringValue(), "60s");
    w.undo();
    EXPECT_EQ(w.douseValues()[1], "0s");
    EXPECT_EQ(table.cell(MacroTable::kValue, 1)->stringValue(), "0s");
}

TEST(SideMacros, RemovingTakesExactlyOneSelectedRowAndUndoPutsItBack) {
    SideWindow w;
    w.show();
    ZoKemSideController& side = w.side();
    for (int i = 0; i < 3; ++i) w.act([&] { side.addDouseDelay(); });
    MacroTable& table = side.table(Macro::Douse);
    const auto middle = w.douse().macroObjects()[1];
    // A second row is added to the selection, so the remove action that follows does nothing:
    // removal needs exactly one selected row.
    table.userClickedRow(0, false);
    table.userClickedRow(1, true);
    w.act([&] { side.removeDouseObject(); });
    EXPECT_EQ(w.douse().countOfMacroObjects(), 3u) << "two rows selected";
    table.userClickedRow(1, false);
    w.act([&] { side.removeDouseObject(); });
    EXPECT_EQ(w.douse().countOfMacroObjects(), 2u);
    EXPECT_EQ(w.undoTitle(), "Undo Remove Douse Macro Object");
    // Undo reinserts the same object at its old index and leaves the table with no selection.
    w.undo();
    EXPECT_EQ(w.douse().macroObjects()[1], middle);
    EXPECT_EQ(table.selectedRowIndexes(), std::vector<std::size_t>{});
}

TEST(SideMacros, RemovalIsByObjectAndInsertionIndexesAreClamped) {
    SideWindow w;
    w.show();
    ZoKemSideController& side = w.side();
    for (int i = 0; i < 3; ++i) w.act([&] { side.addDouseDelay(); });
    const auto first = w.douse().macroObjects()[0];
    // Removal finds the object by identity, so the stale index 2 is ignored and the first object
    // goes.
    side.removeObject(Macro::Douse, first, 2);  // a stale index
    EXPECT_EQ(w.douse().countOfMacroObjects(), 2u);
    EXPECT_EQ(std::count(w.douse().macroObjects().begin(), w.douse().macroObjects().end(), first), 0);
    side.removeObject(Macro::Douse, first, 0);  // no longer there
    EXPECT_EQ(w.douse().countOfMacroObjects(), 2u);
    // An index past the end is clamped, so 99 appends the object last.
    side.insertObject(Macro::Douse, first, 99);
    EXPECT_EQ(w.douse().macroObjects().back(), first);
}

TEST(SideMacros, DraggingMovesARowAboveTheDropRowUndoably) {
    struct Case {
        std::size_t source, drop;
        std::vector<std::string> order;
    };
    // A dragged row lands above the drop row: moving row 0 to drop 3 places "1s" above "4s"; drop
    // 4 equals the row count and places the row last.
    const Case cases[] = {
        {0, 3, {"2s", "3s", "1s", "4s"}},
        {3, 0, {"4s", "1s", "2s", "3s"}},
        {1, 4, {"1s", "3s", "4s", "2s"}},
        {2, 2, {"1s", "2s", "3s", "4s"}},  // onto itself: no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.drop));
        SideWindow w;
        w.show();
        ZoKemSideController& side = w.side();
        // Delays added straight to the model, outside undo; the history is cleared again and the
        // panes resynced so the table shows them and the move is the only undoable step.
        for (const char* s : {"1", "2", "3", "4"}) addDelay(*w.doc.profile(), w.douse(), s);
        w.undoManager().removeAllActions();
        w.panes.syncFromModel();
        const DragPayload drag = side.tableWriteRows(Macro::Douse, {c.source});
        EXPECT_EQ(drag.type, kemFixtureControlDataType);
        ASSERT_TRUE(side.validateDrop(Macro::Douse, drag, c.drop));
        bool accepted = false;
        w.act([&] { accepted = side.acceptDrop(Macro::Douse, drag, c.drop); });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(w.douseValues(), c.order);
        EXPECT_EQ(side.table(Macro::Douse).cell(MacroTable::kValue, 0)->stringValue().str(), c.order[0]);
        // Dropping a row onto its own place is accepted but registers no undo.
        if (c.source == c.drop) {
            EXPECT_FALSE(w.undoManager().canUndo());
            continue;
        }
        EXPECT_EQ(w.undoTitle(), "Undo Move Douse Macro Object");
        w.undo();
        EXPECT_EQ(w.douseValues(), (std::vector<std::string>{"1s", "2s", "3s", "4s"}));
        // Undoing the only edit returns the document to its unedited state.
        EXPECT_FALSE(w.doc.isDocumentEdited());
    }
}

TEST(SideMacros, DropsFromAnywhereElseAreRefused) {
    SideWindow w;
    w.show();
    ZoKemSideController& side = w.side();
    for (const char* s : {"1", "2"}) addDelay(*w.doc.profile(), w.douse(), s);
    addDelay(*w.doc.profile(), *w.doc.profile()->control_macros()->strikeMacro(), "9");
    w.panes.syncFromModel();
    DocumentPanes otherWindow;
    const DragPayload own = side.tableWriteRows(Macro::Douse, {1});
    const std::string token = side.table(Macro::Douse).dragToken();
    // The payload data is the table's drag token, a newline and a row index; each entry breaks one
    // part of that: source table, window, type, a row outside the two rows, a missing row, or data
    // in another format.
    const DragPayload refused[] = {
        side.tableWriteRows(Macro::Start, {0}),                        // another table of the window
        otherWindow.side().tableWriteRows(Macro::Douse, {0}),         // the same table of another window
        {"public.text", own.data},                                     // another type
        {kemFixtureControlDataType, token + "\n2"},                    // a row past the count
        {kemFixtureControlDataType, token + "\n-1"},
        {kemFixtureControlDataType, token + "\n99999999999999999999"},
        {kemFixtureControlDataType, token},
        {kemFixtureControlDataType, std::string("bplist00\0\x01", 10)},  // an archive
        {kemFixtureControlDataType, ""},
    };
    for (const DragPayload& p : refused) {
        EXPECT_FALSE(side.validateDrop(Macro::Douse, p, 0)) << p.data;
        EXPECT_FALSE(side.acceptDrop(Macro::Douse, p, 0)) << p.data;
    }
    // With two rows, drop rows 0 to 2 are valid; 3 lies past the end.
    EXPECT_FALSE(side.validateDrop(Macro::Douse, own, 3)) << "a drop row past the end";
    EXPECT_EQ(w.douseValues(), (std::vector<std::string>{"1s", "2s"}));
    EXPECT_FALSE(w.undoManager().canUndo());
}

TEST(SideMacros, ValidationPaintsOffendingCellsAndTheNextPassStartsWhite) {
    SideWindow w;
    w.doc.profile()->setName(Text("Spot"));
    w.doc.profile()->setShort_name(Text("Sp"));
    w.mapping().intensityParam()->setDmx_channel(Text("1"));
    w.add("2", "8", "Zoom");
    w.show();
    ZoKemSideController& side = w.side();
    w.act([&] { side.addDouseAction(); });
    w.act([&] { side.addDouseAction(); });
    MacroTable& table = side.table(Macro::Douse);
    w.type(*table.cell(MacroTable::kChannel, 0), "9");
    w.type(*table.cell(MacroTable::kChannel, 1), "2");

    // Step 0 is on channel 9, where no parameter exists, so validation reports only that step;
    // step 1 on channel 2 finds Zoom.
    auto error = w.doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->messages(), std::vector<std::string>{"Parameter not defined for channel 9 in Lamp Douse macro"});
    // Attempting recovery is what paints: the offending channel cell turns the error colour and
    // the valid one stays white.
    w.doc.attemptRecoveryFromError(*error, 0);
    const auto cell0 = table.cell(MacroTable::kChannel, 0);
    EXPECT_EQ(cell0->backgroundColor(), EditorColor::errorColor());
    EXPECT_EQ(table.cell(MacroTable::kChannel, 1)->backgroundColor(), EditorColor::whiteColor());

    // Fixed in the model (not by typing into the cell): the next pass finds nothing to paint.
    auto* step = dynamic_cast<ZoKemStep*>(w.douse().macroObjects()[0].get());
    step->setChannel(Text("2"));
    EXPECT_EQ(w.doc.preSaveValidations(), nullptr);
    EXPECT_EQ(cell0->backgroundColor(), EditorColor::whiteColor());

    // Typing into a painted cell turns it white at once.
    step->setChannel(Text("9"));
    error = w.doc.preSaveValidations();
    w.doc.attemptRecoveryFromError(*error, 1);
    ASSERT_EQ(cell0->backgroundColor(), EditorColor::errorColor());
    cell0->userTyped("2");
    EXPECT_EQ(cell0->backgroundColor(), EditorColor::whiteColor());
}

// With the override off, the footprint field is disabled and shows the count taken from the
// channels, 4 for one 8-bit parameter on channel 4.
TEST(SideFootprint, EnteredByHandUndoesAndClearingTheOverrideRecounts) {
    SideWindow w;
    w.add("4");
    w.show();
    ZoKemSideController& side = w.side();
    EXPECT_FALSE(side.footprintTextField().isEnabled());
    EXPECT_EQ(side.footprintTextField().stringValue(), "4");
    // Turning the override on sets the document's flag without adding an undo step.
    w.act([&] { side.dmxOverrideCheckBox().userToggled(true); });
    EXPECT_TRUE(side.autoDmxOverride());
    EXPECT_TRUE(w.doc.overrideDmxAutoSet());
    EXPECT_FALSE(w.undoManager().canUndo()) << "the flag alone is not part of the profile";
    w.type(side.footprintTextField(), "20");
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "20");
    EXPECT_EQ(w.undoTitle(), "Undo Change DMX Footprint");
    // Turning the override off recounts the footprint from the channels; one undo restores both
    // the typed 20 and the override, and a second undo restores 4 with the document unedited.
    w.act([&] { side.dmxOverrideCheckBox().userToggled(false); });
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "4");
    EXPECT_EQ(side.footprintTextField().stringValue(), "4");
    w.undo();
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "20");
    EXPECT_TRUE(side.autoDmxOverride());
    w.undo();
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "4");
    EXPECT_FALSE(w.doc.isDocumentEdited());
}

TEST(SideSections, IconModelAndNoteEditThePatchAndThe3DInformation) {
    SideWindow w;
    // Set without undo before the window loads, so Custom.svg is the baseline the undos return to.
    w.doc.profile()->patch()->setIconNoUndo(Text("Custom.svg"));
    w.show();
    ZoKemSideController& side = w.side();
    EXPECT_EQ(side.iconPopUp().titleOfSelectedItem(), "PAR") << "an icon off the list shows as PAR";
    EXPECT_EQ(side.modelPopUp().titleOfSelectedItem(), "PAR") << "a new profile's 3D model";

    // The pop-up title maps to a file name, "LED" to "LED.svg"; "Wash" selects list index 1 for
    // the 3D model.
    w.choose(side.iconPopUp(), "LED");
    EXPECT_EQ(w.doc.profile()->patch()->icon(), "LED.svg");
    EXPECT_EQ(w.undoTitle(), "Undo Change Icon");
    w.choose(side.modelPopUp(), "Wash");
    EXPECT_EQ(side.modelListIndex(), 1);
    EXPECT_EQ(w.undoTitle(), "Undo Change 3D Model");
    // The note field writes the patch notation's description.
    w.type(side.noteTextField(), "Rigged upside down");
    EXPECT_EQ(w.doc.profile()->patch()->notation()->description(), "Rigged upside down");
    EXPECT_EQ(w.undoTitle(), "Undo Change Comment");

    // Three undos reverse the note, the model and the icon, and the pop-ups show PAR again because
    // Custom.svg is not on the list.
    w.undo();
    w.undo();
    w.undo();
    EXPECT_EQ(side.iconPopUp().titleOfSelectedItem(), "PAR");
    EXPECT_EQ(w.doc.profile()->patch()->icon(), "Custom.svg");
    EXPECT_EQ(side.modelPopUp().titleOfSelectedItem(), "PAR");
    EXPECT_EQ(side.noteTextField().stringValue(), "");
    EXPECT_FALSE(w.doc.isDocumentEdited());
}
