/*
 * Builds a window whose profile fails pre-save validation, runs the recovery attempt for that
 * error, and checks the background colour of every text field in the header, the side pane and
 * both parameter rows against the three fields expected to be flagged. It then types into flagged
 * fields and picks a row name, checking that each edit clears only its own field's colour.
 */
#include <gtest/gtest.h>

#include "PaneTestWindow.h"
#include "model/ZoKemIntensityParam.h"

using platform::Text;

// A failed validation paints exactly the offending fields of the real panes, and typing into a
// painted field turns it white again.
TEST(PanePainting, ExactlyTheOffendingFieldsArePaintedAndTypingTurnsThemBack) {
    PaneTestWindow w;
    w.doc.profile()->setShort_name(Text("Sp"));
    w.mapping().intensityParam()->setDmx_channel(Text("1"));
    addEditorParam(*w.doc.profile(), "2", "8", "Pan", "Pan");
    auto wide = addEditorParam(*w.doc.profile(), "600", "8", "Zoom", "Zoom");
    wide->setShort_labelNoUndo(Text("Lengthy1"));
    // Clearing the undo history makes the setup a starting state rather than a step the test could
    // undo.
    w.undoManager().removeAllActions();
    w.load();

    auto error = w.doc.preSaveValidations();
    ASSERT_NE(error, nullptr);
    w.doc.attemptRecoveryFromError(*error, 1);

    std::vector<TextFieldControl*> all = {&w.header().nameField(), &w.header().optionField(),
                                          &w.header().shortNameField(), &w.header().dmxField(),
                                          &w.side().shutterDMXTextField(), &w.side().shutterOpenTextField(),
                                          &w.side().shutterClosedTextField(), &w.side().footprintTextField()};
    // Rows are ordered by channel, so row 0 is Pan at 2 and row 1 is Zoom at 600, the row whose
    // channel and label the test expects to be flagged.
    for (std::size_t r = 0; r < 2; ++r)
        for (TextFieldControl* f : {&w.row(r).dmxField(), &w.row(r).homeField(), &w.row(r).topShortcutField(),
                                    &w.row(r).bottomShortcutField(), &w.row(r).labelField()})
            all.push_back(f);
    const std::set<TextFieldControl*> offending = {&w.header().nameField(), &w.row(1).dmxField(),
                                                   &w.row(1).labelField()};
    for (TextFieldControl* f : all)
        EXPECT_EQ(f->backgroundColor(),
                  offending.count(f) ? EditorColor::errorColor() : EditorColor::whiteColor())
            << f->name();

    w.header().nameField().userTyped("S");
    EXPECT_EQ(w.header().nameField().backgroundColor(), EditorColor::whiteColor());
    w.row(1).dmxField().userTyped("6");
    EXPECT_EQ(w.row(1).dmxField().backgroundColor(), EditorColor::whiteColor());
    EXPECT_EQ(w.row(1).labelField().backgroundColor(), EditorColor::errorColor());
    // Choosing a name for the row clears its painted label.
    w.choose(w.row(1).paramPopUp(), "Edge");
    EXPECT_EQ(w.row(1).labelField().backgroundColor(), EditorColor::whiteColor());
}
