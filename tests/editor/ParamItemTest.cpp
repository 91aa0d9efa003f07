/*
 * Exercises one parameter row of the editor. It covers the menu of names built from the defaults
 * table, the defaults a chosen name applies, and names disabled in the other rows of the same
 * document. It also covers the sensitivity slider and stepper snapped to a table, the bit-depth
 * selector with its alerts, and the text fields' validation. RowWindow adds parameters with
 * separate names and labels and loads the panes with an empty undo history. Most tests act through
 * the window's user-like calls (choose, type, click, act), then check both the model and the row's
 * controls, often through undo and redo.
 */
#include <gtest/gtest.h>

#include <set>

#include "PaneTestWindow.h"
#include "editor/ParamItem.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemShortcut.h"

using platform::Text;

namespace {

// Shortcut accessors through the parameter's linear range, used to read back what a chosen name
// wrote.
std::shared_ptr<ZoKemShortcut> top(const ZoKemParam& p) { return p.linear_range()->topShortcut(); }
std::shared_ptr<ZoKemShortcut> bottom(const ZoKemParam& p) { return p.linear_range()->bottomShortcut(); }

// A window whose profile has the parameters given; setting them up is not part of the test's
// history (nothing to undo, not edited).
struct RowWindow : PaneTestWindow {
    std::shared_ptr<ZoKemParam> add(const char* channel, const char* bits = "8", const char* name = nullptr,
                                    const char* label = nullptr) {
        return addEditorParam(*doc.profile(), channel, bits, name, label);
    }
    // Clears setup from the undo history before loading, so canUndo and the edited flag reflect
    // only the test's own steps.
    void show() {
        undoManager().removeAllActions();
        load();
    }
    bool itemEnabled(std::size_t r, const char* title) {
        ParamItem& item = row(r);
        // Looks the title up in the row's own pop-up, since enabling differs from row to row.
        return item.paramPopUp().isItemEnabled(item.paramPopUp().indexOfItemWithTitle(title));
    }
};

} // namespace

TEST(ParamItemMenu, HoldsEveryTitleOfTheDefaultsTableUnderDisabledHeaders) {
    const std::vector<MenuItem> menu = ParamItem::createParamsMenu();
    // If each header appears once, the 65 items are 7 headers, 5 separators and 53 entries.
    ASSERT_EQ(menu.size(), 65u);
    std::set<std::string> entries, headers;
    int separators = 0;
    for (const MenuItem& item : menu) {
        switch (item.kind) {
        case MenuItem::Kind::Entry:
            EXPECT_TRUE(item.enabled);
            EXPECT_EQ(item.indentationLevel, 1);
            entries.insert(item.title);
            break;
        case MenuItem::Kind::Header:
            EXPECT_FALSE(item.enabled);
            EXPECT_EQ(item.indentationLevel, 0);
            headers.insert(item.title);
            break;
        case MenuItem::Kind::Separator: ++separators; break;
        }
    }
    std::set<std::string> titles;
    // The entries must match the table's keys exactly, no more and no fewer.
    for (const auto& [title, row] : ZoKemCommon::paramDefaultsDictionary()) titles.insert(title);
    EXPECT_EQ(entries, titles);
    EXPECT_EQ(headers, (std::set<std::string>{"Parameter", "Focus", "Color", "Beam ", "Image", "Misc", "Framing"}));
    EXPECT_EQ(separators, 5);

    PopUpControl popUp;
    popUp.setItems(menu);
    // The header is "Beam " with a trailing space, so a title lookup for "Beam" has to land on the
    // entry.
    const int beam = popUp.indexOfItemWithTitle("Beam");
    EXPECT_EQ(menu.at(static_cast<std::size_t>(beam)).kind, MenuItem::Kind::Entry) << "never the header \"Beam \"";
    // The lookup goes from a stored name to its menu title; a title passed in finds nothing.
    EXPECT_EQ(ParamItem::menuItemTitleForParamName(Text("Shutter")), "Strobe");
    EXPECT_TRUE(ParamItem::menuItemTitleForParamName(Text("Strobe")).isNull()) << "names, not titles";
}

TEST(ParamItemName, ChoosingATitleAppliesItsDefaults) {
    struct Case {
        const char* title;
        const char* intensityMode;
        const char* name;
        const char* label;
        const char* top[2];
        const char* bottom[2];
    };
    const Case cases[] = {
        {"Strobe", "0", "Shutter", "Strobe", {"--", "0"}, {"--", "0"}},
        {"Gobo Wheel", "0", "Gobo_Wheel", "Gobo", {"--", "0"}, {"open", "min"}},
        {"Color_1 [Cyan/Blue]", "0", "Color_1", "Cyan", {"full", "max"}, {"out", "min"}},
        {"Color_1 [Cyan/Blue]", "2", "Color_1", "Blue", {"full", "max"}, {"out", "min"}},
        {"Color_3 [Magenta/Red]", "2", "Color_3", "Red", {"full", "max"}, {"out", "min"}},
        {"Z Position", "0", "Z_Pos", "Z Pos", {"--", "0"}, {"--", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " mode " + c.intensityMode);
        // A fresh window per case keeps each intensity mode and choice apart.
        RowWindow w;
        auto p = w.add("1");
        // The intensity mode is set before show, so it is setup rather than an undoable step; it
        // picks between the two colours of a title, as Cyan for 0 and Blue for 2.
        w.mapping().intensityParam()->setIntensity_mode(Text(c.intensityMode));
        w.show();
        w.choose(w.row(0).paramPopUp(), c.title);

        EXPECT_EQ(p->param_name(), c.name);
        EXPECT_EQ(p->short_label(), c.label);
        EXPECT_EQ(top(*p)->label(), c.top[0]);
        EXPECT_EQ(top(*p)->select(), c.top[1]);
        EXPECT_EQ(bottom(*p)->label(), c.bottom[0]);
        EXPECT_EQ(bottom(*p)->select(), c.bottom[1]);
        // The row's fields follow.
        EXPECT_EQ(w.row(0).labelField().stringValue(), c.label);
        // The bottom field shows the shortcut's select value, not its label.
        EXPECT_EQ(w.row(0).bottomShortcutField().stringValue(), c.bottom[1]);
        EXPECT_EQ(w.undoTitle(), "Undo Select Parameter");
        EXPECT_TRUE(w.doc.isDocumentEdited());
    }
}

TEST(ParamItemName, UndoAndRedoGiveBackExactlyWhatTheUserHad) {
    RowWindow w;
    auto p = w.add("1");
    w.add("2", "8", "Pan", "Pan");
    w.show();
    ParamItem& row = w.row(0);
    w.choose(row.paramPopUp(), "Gobo Wheel");
    // The slider change is a step of its own between the two name choices.
    w.act([&] { row.sensitivitySlider().userChanged(3); });
    ASSERT_EQ(p->sensitivity(), "3");
    w.choose(row.paramPopUp(), "Beam");
    ASSERT_EQ(p->sensitivity(), "1") << "the default sensitivity of the new name";

    // This undo reverts only the Beam choice: the name, label, shortcuts and the slider's 3 come
    // back as they were before it.
    w.undo();
    EXPECT_EQ(p->param_name(), "Gobo_Wheel");
    EXPECT_EQ(p->short_label(), "Gobo");
    EXPECT_EQ(bottom(*p)->label(), "open");
    EXPECT_EQ(p->sensitivity(), "3") << "no default re-applied while undoing";
    EXPECT_EQ(row.sensitivitySlider().value(), 3);
    EXPECT_EQ(row.paramPopUp().titleOfSelectedItem(), "Gobo Wheel");
    EXPECT_EQ(w.doc.assignedParams(), (std::set<std::string>{"Gobo_Wheel", "Pan"}));
    EXPECT_FALSE(w.itemEnabled(1, "Gobo Wheel"));
    // Releasing Beam re-enables it in row 1, while the restored Gobo Wheel is disabled there
    // again.
    EXPECT_TRUE(w.itemEnabled(1, "Beam")) << "the other row is offered the released name";
    EXPECT_FALSE(row.shortLabelEdited());
    EXPECT_EQ(w.redoTitle(), "Redo Select Parameter");

    w.redo();
    EXPECT_EQ(p->param_name(), "Beam");
    EXPECT_EQ(p->short_label(), "Beam");
    EXPECT_EQ(p->sensitivity(), "1");
    EXPECT_EQ(row.sensitivitySlider().value(), 1);

    // Three undos from here: the Beam choice, the slider, then the first choice, which returns the
    // row to no name and no selection.
    w.undo();
    w.undo();  // the slider
    EXPECT_EQ(p->sensitivity(), "1");
    w.undo();  // the first choice
    EXPECT_TRUE(p->param_name().isNull());
    EXPECT_EQ(row.paramPopUp().indexOfSelectedItem(), -1);
    EXPECT_FALSE(w.doc.isDocumentEdited());
}

TEST(ParamItemName, UndoRestoresANameThatNoMenuEntryCarries) {
    RowWindow w;
    auto p = w.add("1", "8", "Custom", "Cu");
    w.add("2", "8", "Tilt");
    w.add("3", "8");
    w.show();
    // The pop-up shows the name that no entry carries in place of a selected title.
    EXPECT_EQ(w.row(0).paramPopUp().indexOfSelectedItem(), -1);
    EXPECT_EQ(w.row(0).paramPopUp().unlistedTitle(), "Custom");
    EXPECT_EQ(w.row(1).paramPopUp().unlistedTitle(), "") << "an entry is selected";
    EXPECT_EQ(w.row(2).paramPopUp().unlistedTitle(), "") << "no name";
    w.choose(w.row(0).paramPopUp(), "Pan");
    EXPECT_EQ(w.row(0).paramPopUp().unlistedTitle(), "");
    w.undo();
    // Undo writes back the exact name and label even though no menu entry carries them, and the
    // name counts as assigned again.
    EXPECT_EQ(p->param_name(), "Custom");
    EXPECT_EQ(p->short_label(), "Cu");
    EXPECT_EQ(w.row(0).paramPopUp().indexOfSelectedItem(), -1);
    EXPECT_EQ(w.row(0).paramPopUp().unlistedTitle(), "Custom");
    EXPECT_EQ(w.doc.assignedParams(), (std::set<std::string>{"Custom", "Tilt"}));
}

TEST(ParamItemName, NamesInUseAreDisabledInTheOtherRowsOnly) {
    RowWindow w;
    w.add("1");
    w.add("2");
    w.show();
    w.choose(w.row(0).paramPopUp(), "Pan");
    EXPECT_FALSE(w.itemEnabled(1, "Pan"));
    EXPECT_TRUE(w.itemEnabled(0, "Pan")) << "a row's own choice stays enabled";
    w.choose(w.row(0).paramPopUp(), "Tilt");
    // Moving row 0 to Tilt releases Pan for row 1 and takes Tilt from it.
    EXPECT_TRUE(w.itemEnabled(1, "Pan"));
    EXPECT_FALSE(w.itemEnabled(1, "Tilt"));
    // A disabled entry cannot be chosen.
    w.choose(w.row(1).paramPopUp(), "Tilt");
    // The choice is ignored, so the second parameter keeps its null name.
    EXPECT_TRUE(w.mapping().params()[1]->param_name().isNull());
}

TEST(ParamItemName, EachDocumentDisablesOnlyItsOwnNamesInUse) {
    RowWindow a, b;
    a.add("1", "8", "Pan");
    a.add("2");
    b.add("1", "8", "Tilt");
    b.add("2");
    a.show();
    b.show();
    // Each window's menus disable only the names assigned in its own document: Pan in a, Tilt in
    // b.
    EXPECT_FALSE(a.itemEnabled(1, "Pan"));
    EXPECT_TRUE(a.itemEnabled(1, "Tilt"));
    EXPECT_FALSE(b.itemEnabled(1, "Tilt"));
    EXPECT_TRUE(b.itemEnabled(1, "Pan"));
    // A change in one document leaves the other's menus as they were.
    a.choose(a.row(0).paramPopUp(), "Zoom");
    EXPECT_FALSE(a.itemEnabled(1, "Zoom"));
    EXPECT_TRUE(a.itemEnabled(1, "Pan"));
    b.choose(b.row(0).paramPopUp(), "Edge");
    // Zoom, taken in a, stays enabled in b.
    EXPECT_TRUE(b.itemEnabled(1, "Zoom"));
    EXPECT_TRUE(b.itemEnabled(1, "Tilt"));
    EXPECT_FALSE(b.itemEnabled(1, "Edge"));
}

TEST(ParamItemName, NoneReleasesTheNameAndDeselectsTheBitDepth) {
    RowWindow w;
    auto p = w.add("1", "16", "Pan", "Pan");
    w.show();
    // Segment 1 is 16 bits and segment 0 is 8, as the bit tests below show.
    ASSERT_EQ(w.row(0).bitsSelector().selectedSegment(), 1);
    w.choose(w.row(0).paramPopUp(), "None");
    // None makes the entry a reference: no depth is shown and the name is released.
    EXPECT_EQ(w.row(0).bitsSelector().selectedSegment(), -1);
    EXPECT_FALSE(p->isParam());
    EXPECT_EQ(w.doc.assignedParams().count("Pan"), 0u);
    w.choose(w.row(0).paramPopUp(), "Tilt");
    // The depth of 16 was kept while the entry was a reference, so naming it shows segment 1
    // again.
    EXPECT_EQ(w.row(0).bitsSelector().selectedSegment(), 1);
    EXPECT_TRUE(p->isParam());
}

TEST(ParamItemName, AReferenceEntryBecomingAParameterGetsItsEncoderAndShortcuts) {
    RowWindow w;
    // As the loader makes a `reference`: no encoder, a range without shortcuts.
    auto ref = ZoKemElementObject::create<ZoKemParam>(&w.mapping());
    ref->setDmx_channel(Text("3"));
    ref->setParam_name(Text("None"));
    // Inserted directly into the mapping before show, so the row is built from it without any undo
    // step.
    w.mapping().insertObjectInParamsAtIndex(ref, 0);
    w.show();
    ASSERT_EQ(ref->encoder(), nullptr);
    EXPECT_EQ(w.row(0).paramPopUp().titleOfSelectedItem(), "None");

    w.choose(w.row(0).paramPopUp(), "Gobo Wheel");
    ASSERT_NE(ref->encoder(), nullptr);
    // The created encoder is the one the document finds for the parameter.
    EXPECT_EQ(w.doc.getEncoderMatchingParam(*ref), ref->encoder());
    ASSERT_EQ(ref->linear_range()->countOfShortcuts(), 2u);
    EXPECT_EQ(bottom(*ref)->label(), "open");
    EXPECT_EQ(bottom(*ref)->select(), "min");
    EXPECT_EQ(ref->encoder()->countOfDefaults(), 2u) << "each shortcut with its encoder default";
    EXPECT_EQ(w.row(0).bottomShortcutField().stringValue(), "min");
}

TEST(ParamItemLabel, ALabelTypedByHandSurvivesOtherNames) {
    RowWindow w;
    auto p = w.add("1");
    w.show();
    w.choose(w.row(0).paramPopUp(), "Pan");
    // A typed label marks the row's label as edited, which stops later name choices from replacing
    // it.
    w.type(w.row(0).labelField(), "Mine");
    EXPECT_TRUE(w.row(0).shortLabelEdited());
    EXPECT_EQ(w.undoTitle(), "Undo Change Label");
    w.choose(w.row(0).paramPopUp(), "Tilt");
    EXPECT_EQ(p->short_label(), "Mine");
    // Typing the default label back makes the next name's label apply again.
    w.type(w.row(0).labelField(), "Tilt");
    // The typed text equals the current name's default label, so the flag clears.
    EXPECT_FALSE(w.row(0).shortLabelEdited());
    w.choose(w.row(0).paramPopUp(), "Zoom");
    EXPECT_EQ(p->short_label(), "Zoom");
}

TEST(ParamItemSensitivity, ShowingSnapsToTheTableWithoutAnyUndoOrEdit) {
    RowWindow w;
    auto wide = w.add("1", "16", "Zoom");
    auto narrow = w.add("3", "8", "Edge");
    auto between = w.add("4", "8", "Iris");
    wide->setSensitivity(Text("63"));
    between->setSensitivity(Text("9"));
    w.show();
    // The 16-bit slider has 11 tick marks for a maximum of 10; its held 63 is moved to 71 at index
    // 7.
    EXPECT_EQ(w.row(0).sensitivityIndex(), 7);
    EXPECT_EQ(wide->sensitivity(), "71") << "moved to the nearest table value";
    EXPECT_EQ(w.row(0).sensitivitySlider().maxValue(), 10);
    EXPECT_EQ(w.row(0).sensitivitySlider().numberOfTickMarks(), 11);
    // The 8-bit entry on channel 3 (the 16-bit one fills 1 and 2) has a stepper up to 6; its
    // sensitivity 1 sits at index 1.
    EXPECT_EQ(w.row(1).sensitivityIndex(), 1);
    EXPECT_DOUBLE_EQ(w.row(1).sensitivityTurns(), 1.75);
    EXPECT_EQ(narrow->sensitivity(), "1");
    EXPECT_EQ(w.row(1).sensitivityStepper().maxValue(), 6);
    // At 8 bits the expected values equal their index, and 9, above the top index of 6, is brought
    // down to 6.
    EXPECT_EQ(w.row(2).sensitivityIndex(), 6);
    EXPECT_EQ(between->sensitivity(), "6");
    // Snapping writes to the model while loading, yet records no step and leaves the document
    // unedited.
    EXPECT_FALSE(w.undoManager().canUndo());
    EXPECT_FALSE(w.doc.isDocumentEdited());
}

TEST(ParamItemSensitivity, SliderAndStepperWriteTheTableValue) {
    RowWindow w;
    auto p = w.add("1", "16", "Zoom");
    w.show();
    w.act([&] { w.row(0).sensitivitySlider().userChanged(2); });
    // At 16 bits the expected values fall as the index rises: 215 at 2, 168 at 3.
    EXPECT_EQ(p->sensitivity(), "215");
    EXPECT_EQ(w.row(0).sensitivityStepper().value(), 2);
    EXPECT_EQ(w.undoTitle(), "Undo Change Sensitivity");
    w.act([&] { w.row(0).sensitivityStepper().userChanged(3); });
    EXPECT_EQ(p->sensitivity(), "168");
    w.undo();
    EXPECT_EQ(p->sensitivity(), "215");
    // Undo restores the model value and moves the slider back to the matching index.
    EXPECT_EQ(w.row(0).sensitivitySlider().value(), 2);
}

TEST(ParamItemBits, SwitchingSetsRangeDefaultSensitivityInversionAndHomeLimit) {
    RowWindow w;
    auto p = w.add("1", "8", "Pan", "Pan");
    w.show();
    ParamItem& row = w.row(0);
    // At 8 bits the home value is limited to 255, so "256" is refused as it is typed.
    EXPECT_EQ(row.homeFormatter().maxValue(), 255);
    EXPECT_FALSE(row.homeField().isPartialStringValid("256"));

    w.click(row.bitsSelector(), 1);
    EXPECT_EQ(p->bits(), "16");
    // Switching to 16 bits picks index 8, value 55, clears the encoder's inversion and widens both
    // the slider and the home limit.
    EXPECT_EQ(row.sensitivityIndex(), 8);
    EXPECT_EQ(p->sensitivity(), "55");
    EXPECT_FALSE(p->encoder()->invert_sensitivity());
    EXPECT_EQ(row.sensitivitySlider().maxValue(), 10);
    EXPECT_EQ(row.homeFormatter().maxValue(), 65535);
    EXPECT_TRUE(row.homeField().isPartialStringValid("65535"));
    EXPECT_FALSE(row.homeField().isPartialStringValid("65536"));
    EXPECT_EQ(w.undoTitle(), "Undo Change Bit Depth");

    w.click(row.bitsSelector(), 0);
    // Back at 8 bits the sensitivity returns to 1, inversion is set again, and the footprint for
    // channel 1 is one channel.
    EXPECT_EQ(row.sensitivityIndex(), 1);
    EXPECT_EQ(p->sensitivity(), "1");
    EXPECT_TRUE(p->encoder()->invert_sensitivity());
    EXPECT_EQ(row.sensitivitySlider().maxValue(), 6);
    EXPECT_EQ(w.doc.profile()->mappings()->number_of_dmx_channels(), "1");
}

TEST(ParamItemBits, UndoOfABitChangeKeepsTheUsersSensitivity) {
    RowWindow w;
    auto p = w.add("1", "8", "Zoom", "Zoom");
    w.show();
    ParamItem& row = w.row(0);
    w.act([&] { row.sensitivitySlider().userChanged(4); });
    w.click(row.bitsSelector(), 1);
    // From index 4 at 8 bits the switch gives 71, which redo shows at slider index 7.
    ASSERT_EQ(p->sensitivity(), "71");

    w.undo();
    EXPECT_EQ(p->bits(), "8");
    // Undo gives back the 4 the user chose, not the 8-bit default, along with the slider range,
    // the selected segment and the inversion.
    EXPECT_EQ(p->sensitivity(), "4");
    EXPECT_EQ(row.sensitivitySlider().value(), 4);
    EXPECT_EQ(row.sensitivitySlider().maxValue(), 6);
    EXPECT_EQ(row.bitsSelector().selectedSegment(), 0);
    EXPECT_TRUE(p->encoder()->invert_sensitivity());

    w.redo();
    EXPECT_EQ(p->bits(), "16");
    EXPECT_EQ(p->sensitivity(), "71");
    EXPECT_EQ(row.sensitivitySlider().value(), 7);
    EXPECT_FALSE(p->encoder()->invert_sensitivity());
}

// A reference entry shows no depth when it becomes one; a depth the user then gives it (for a name
// chosen later) is shown, and so is the one that undo and redo give back: the selector never shows
// a depth the entry does not hold, so a click on the segment shown is no step.
TEST(ParamItemBits, AReferenceShowsTheDepthItHoldsOnceTheUserSetsOne) {
    RowWindow w;
    auto p = w.add("1", "16", "Pan", "Pan");
    w.show();
    ParamItem& row = w.row(0);
    w.choose(row.paramPopUp(), "None");
    ASSERT_FALSE(p->isParam());
    EXPECT_EQ(row.bitsSelector().selectedSegment(), -1);

    // A reference with no depth shown accepts a click that sets 8 bits.
    w.click(row.bitsSelector(), 0);
    EXPECT_EQ(p->bits(), "8");
    EXPECT_EQ(row.bitsSelector().selectedSegment(), 0);

    w.undo();
    EXPECT_EQ(p->bits(), "16");
    EXPECT_EQ(row.bitsSelector().selectedSegment(), 1) << "the depth undo gives back, not the one clicked";
    const std::size_t steps = w.undoManager().undoCount();
    // Clicking the segment already shown records no step and leaves the redo stack in place.
    w.click(row.bitsSelector(), 1);
    EXPECT_EQ(w.undoManager().undoCount(), steps) << "a click on the depth shown is no step";
    EXPECT_TRUE(w.undoManager().canRedo());

    w.redo();
    EXPECT_EQ(p->bits(), "8");
    EXPECT_EQ(row.bitsSelector().selectedSegment(), 0);
    // The two undos take back the 8-bit click and the None choice, so the entry is a parameter at
    // 16 bits again.
    w.undo();
    w.undo();
    EXPECT_TRUE(p->isParam());
    EXPECT_EQ(row.bitsSelector().selectedSegment(), 1);
}

TEST(ParamItemBits, SixteenBitsOnChannel512IsPresentedAndSetAllTheSame) {
    RowWindow w;
    auto p = w.add("512", "8", "Zoom");
    w.show();
    w.click(w.row(0).bitsSelector(), 1);
    // The change goes through and an alert sheet is presented once; the selector shows the new
    // depth.
    ASSERT_EQ(w.window.presenter.sheets.size(), 1u);
    EXPECT_EQ(w.window.presenter.sheets.front().alert.message, "Cannot set DMX channel 512 to 16 bits");
    EXPECT_EQ(p->bits(), "16");
    EXPECT_EQ(w.row(0).bitsSelector().selectedSegment(), 1);
}

TEST(ParamItemBits, AConflictWithTheNextChannelOffersToMoveTheFollowingAddresses) {
    RowWindow w;
    auto first = w.add("1", "8", "Pan");
    auto second = w.add("2", "8", "Tilt");
    w.show();
    // At 16 bits, Pan on 1 needs channel 2, which Tilt holds, so a conflict sheet appears.
    w.click(w.row(0).bitsSelector(), 1);
    ASSERT_EQ(w.window.presenter.sheets.size(), 1u);
    EXPECT_EQ(w.window.presenter.sheets.front().alert.message, "DMX Channel Conflict With 16 Bit Value");
    EXPECT_EQ(first->bits(), "16");
    w.window.presenter.answerSheet(1);  // Increment
    // Answering changes the model behind the panes, so they are synced before the row's field is
    // read.
    w.panes.syncFromModel();
    EXPECT_EQ(second->dmx_channel(), "3");
    EXPECT_EQ(w.row(1).dmxField().stringValue(), "3");
}

TEST(ParamItemFields, TypedValuesGoThroughTheParametersValidation) {
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;  // what the parameter then holds (and the field shows)
        const char* undoTitle;  // nullptr: no edit at all
    };
    // Rejected text leaves the held value and the field unchanged and records no edit: "12a" for
    // the channel, 300 above the 8-bit home limit, "x" for a shortcut; a label is cut to seven
    // characters.
    const Case cases[] = {
        {"dmx", "7", "7", "Undo Change Dmx Channel"},
        {"dmx", "12a", "1", nullptr},
        {"home", "200", "200", "Undo Change Home Value"},
        {"home", "300", "0", nullptr},
        {"home", "0", "0", nullptr},  // ending an edit without a change is no edit
        {"top", "128", "128", "Undo Change Shortcut Value"},
        {"bottom", "x", "0", nullptr},
        {"bottom", "64", "64", "Undo Change Shortcut Value"},
        {"top", "", "0", nullptr},  // an empty value is written as 0, the value held
        {"label", "Sweeping", "Sweepin", "Undo Change Label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        RowWindow w;
        auto p = w.add("1");
        w.show();
        ParamItem& row = w.row(0);
        const std::string f = c.field;
        TextFieldControl& field = f == "dmx"      ? row.dmxField()
                                  : f == "home"   ? row.homeField()
                                  : f == "top"    ? row.topShortcutField()
                                  : f == "bottom" ? row.bottomShortcutField()
                                                  : row.labelField();
        w.type(field, c.typed);
        // Reads back the model value that the chosen field edits.
        const Text held = f == "dmx"      ? p->dmx_channel()
                          : f == "home"   ? p->home_value()
                          : f == "top"    ? top(*p)->select()
                          : f == "bottom" ? bottom(*p)->select()
                                          : p->short_label();
        EXPECT_EQ(held, c.stored);
        EXPECT_EQ(field.stringValue(), c.stored);
        // Cases without a title expect nothing at all on the undo stack and an unedited document.
        if (c.undoTitle) {
            EXPECT_EQ(w.undoTitle(), c.undoTitle);
        } else {
            EXPECT_FALSE(w.undoManager().canUndo());
            EXPECT_FALSE(w.doc.isDocumentEdited());
        }
    }
}

TEST(ParamItemFields, ProgrammaticChangesOfControlsNeverReachTheModel) {
    RowWindow w;
    auto p = w.add("1", "8", "Pan", "Pan");
    w.show();
    ParamItem& row = w.row(0);
    row.dmxField().setStringValue(Text("9"));
    row.bitsSelector().setSelectedSegment(1);
    row.sensitivitySlider().setValue(5);
    row.paramPopUp().selectItemAtIndex(row.paramPopUp().indexOfItemWithTitle("Tilt"));
    // Even after the event ends, none of the setters above has reached the model or the undo
    // stack.
    w.endEvent();
    EXPECT_EQ(p->dmx_channel(), "1");
    EXPECT_EQ(p->bits(), "8");
    EXPECT_EQ(p->sensitivity(), "1");
    EXPECT_EQ(p->param_name(), "Pan");
    EXPECT_FALSE(w.undoManager().canUndo());
}

TEST(ParamItemFields, ControlsFollowTheModelKeyByKey) {
    RowWindow w;
    auto p = w.add("1", "8", "Pan", "Pan");
    w.show();
    ParamItem& row = w.row(0);
    std::vector<std::string> changes;
    row.dmxField().addObserver([&](ControlChange) { changes.push_back("dmx"); });
    row.labelField().addObserver([&](ControlChange) { changes.push_back("label"); });
    w.type(row.labelField(), "Swing");
    // Changes made by the typing are discarded so that only those caused by the undo are counted.
    changes.clear();
    w.undo();
    EXPECT_EQ(changes, std::vector<std::string>{"label"}) << "only the field whose key changed";
    EXPECT_EQ(row.labelField().stringValue(), "Pan");
    EXPECT_EQ(p->dmx_channel(), "1");
}
