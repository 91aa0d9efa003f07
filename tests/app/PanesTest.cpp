// The editing panes in the document window, driven as a person would: typing into fields,
// clicking segments and buttons, choosing menu entries, dragging macro rows, and the Edit menu.

#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

#include "app/GreyOnDisableTextField.h"
#include "app/GradientPanels.h"
#include "app/MacroTableView.h"
#include "app/PaneAdapters.h"
#include "app/ParamCollectionView.h"
#include "app/ParamListView.h"
#include "app/QtBridge.h"
#include "editor/InterfaceColors.h"
#include "editor/ParamItem.h"
#include "editor/ZoKemParamController.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemIntensityParam.h"
#include "model/MacroObject.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"

namespace {

// Fixture that opens a fresh, empty document for each test and reaches its panes, rows and Edit
// menu by object name.
class PanesTest : public AppTest {
protected:
    // Waits for the window to be exposed so that visibility, geometry and grabbed pixels read in
    // the tests come from a laid-out window. A fatal failure here stops the test body from
    // running.
    void SetUp() override {
        AppTest::SetUp();
        doc = controller->newDocument();
        window = doc->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // The document is released before the base teardown, so its window goes while the application
    // support set up by AppTest still exists.
    void TearDown() override {
        doc.reset();
        AppTest::TearDown();
    }

    // Both accessors dereference without a check, so they rely on the document having a profile
    // and the profile having a mapping.
    ZoKemProfile& profile() { return *doc->document().profile(); }
    ZoKemMapping& mapping() { return *profile().mappings(); }
    QWidget* header() { return childNamed(window, "headerView"); }
    QWidget* side() { return childNamed(window, "scrollView"); }
    // Looks the row view up by its object name, "paramItem" followed by the index. It yields null
    // when no view of that index exists, which the tests use to see rows that were removed or
    // scrolled out of sight.
    QWidget* row(int i) { return childNamed(window, ("paramItem" + std::to_string(i)).c_str()); }
    template <class T = QWidget>
    T* in(QWidget* parent, const char* name) {
        T* w = parent ? childNamed<T>(parent, name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The edit state is refreshed first so the menu title follows the latest undo step, not the
    // one seen when the menu was last updated.
    QString undoTitle() {
        window->refreshEditState();
        return window->menuAction("undo")->text();
    }
    void undo() { window->menuAction("undo")->trigger(); }
    void redo() { window->menuAction("redo")->trigger(); }

    // Pending events are processed after the click so that the model edit and the pane update it
    // queues have happened before the next expectation.
    void click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void clickSegment(QWidget* control, int segment) {
        click(static_cast<SegmentedControl*>(control)->segmentButton(segment));
    }
    void choose(QComboBox* popUp, const QString& title) { choosePopUpEntry(popUp, title); }
    // A field counts as painted only when its background equals the editor's error color; any
    // other background counts as unpainted.
    bool painted(QLineEdit* field) { return lineEditBackground(*field) == toQColor(EditorColor::errorColor()); }

    // window points at the document's window and is used only while doc is held; TearDown drops
    // doc.
    std::shared_ptr<TindraDocument> doc;
    DocumentWindow* window = nullptr;
};

} // namespace

// Typing commits the name as one undoable step. Undoing it brings back a null name and an unedited
// document, so the undo stack, not the text alone, decides the edited flag.
TEST_F(PanesTest, HeaderFieldsEditTheProfileAndTheEditMenuUndoesThem) {
    auto* name = in<QLineEdit>(header(), "nameTextField");
    type(name, "Studio Spot");
    EXPECT_EQ(profile().name(), "Studio Spot");
    EXPECT_EQ(undoTitle(), "Undo Change Name");
    EXPECT_TRUE(doc->isDocumentEdited());
    undo();
    EXPECT_TRUE(profile().name().isNull());
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(doc->isDocumentEdited());
    redo();
    EXPECT_EQ(name->text(), "Studio Spot");
}

// The test starts on the first type segment, with the "all" control shown and the LED control
// hidden. It then sets channel 5 so that the channel's reset and its return can be seen.
TEST_F(PanesTest, IntensityTypesShowAndEnableTheirControls) {
    auto* typeControl = in(header(), "intensityTypeControl");
    auto* all = in(header(), "intensityAllControl");
    auto* led = in(header(), "intensityLEDControl");
    auto* dmx = in<QLineEdit>(header(), "dmxTextField");
    auto* bits = in(header(), "intensityBitsControl");
    EXPECT_TRUE(static_cast<SegmentedControl*>(typeControl)->segmentButton(0)->isChecked());
    EXPECT_TRUE(static_cast<SegmentedControl*>(all)->segmentButton(0)->isChecked());
    EXPECT_TRUE(all->isVisible());
    EXPECT_FALSE(led->isVisible());
    type(dmx, "5");
    ASSERT_EQ(mapping().intensityParam()->dmx_channel(), "5");

    // Segment 4 does several things as one undo step: it resets the channel to "0", disables the
    // DMX field and the "all" control, and leaves the "all" and bits controls with no selected
    // segment.
    clickSegment(typeControl, 4);
    EXPECT_EQ(mapping().intensityParam()->dmx_channel(), "0");
    EXPECT_FALSE(dmx->isEnabled());
    EXPECT_FALSE(all->isEnabled());
    EXPECT_EQ(static_cast<SegmentedControl*>(all)->selectedSegment(), -1);
    EXPECT_EQ(static_cast<SegmentedControl*>(bits)->selectedSegment(), -1);
    EXPECT_EQ(undoTitle(), "Undo Change Intensity Type");

    clickSegment(typeControl, 2);
    EXPECT_FALSE(all->isVisible());
    EXPECT_TRUE(led->isVisible());
    // The first undo takes back the switch to segment 2. The second takes back the switch to
    // segment 4, which restores channel "5" and the first segment.
    undo();
    undo();
    EXPECT_EQ(mapping().intensityParam()->dmx_channel(), "5");
    EXPECT_TRUE(dmx->isEnabled());
    EXPECT_EQ(dmx->text(), "5");
    EXPECT_TRUE(static_cast<SegmentedControl*>(typeControl)->segmentButton(0)->isChecked());
}

// The two rows get channels 1 and 2, in the order they were added.
TEST_F(PanesTest, ParameterRowsAreAddedChosenSwitchedAndRemoved) {
    click(in(window, "addParam"));
    click(in(window, "addParam"));
    ASSERT_EQ(mapping().countOfParams(), 2u);
    ASSERT_NE(row(1), nullptr);
    EXPECT_EQ(in<QLineEdit>(row(0), "dmxTextField")->text(), "1");
    EXPECT_EQ(in<QLineEdit>(row(1), "dmxTextField")->text(), "2");
    EXPECT_EQ(undoTitle(), "Undo Add Param");

    auto* popUp = in<QComboBox>(row(0), "paramPopUp");
    // The pop-up starts empty. Choosing an entry opens it, which fills it with 65 entries. The
    // choice stores "Gobo_Wheel" and also sets the label and the bottom shortcut value, all under
    // one undo title.
    EXPECT_EQ(popUp->count(), 0) << "no name yet; the menu is filled when it opens";
    choose(popUp, "Gobo Wheel");
    EXPECT_EQ(popUp->count(), 65);
    EXPECT_EQ(mapping().params()[0]->param_name(), "Gobo_Wheel");
    EXPECT_EQ(in<QLineEdit>(row(0), "labelTextField")->text(), "Gobo");
    EXPECT_EQ(in<QLineEdit>(row(0), "bottomShortcutValueTextField")->text(), "min");
    EXPECT_EQ(undoTitle(), "Undo Select Parameter");
    // The other row's menu offers the name no more.
    auto* other = in<QComboBox>(row(1), "paramPopUp");
    // Showing and then hiding the pop-up fills the other row's menu so that its model can be
    // inspected. The entry row 0 already uses is still listed there, but disabled.
    other->showPopup();
    other->hidePopup();
    const auto* items = qobject_cast<QStandardItemModel*>(other->model());
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->item(other->findText("Gobo Wheel"))->isEnabled());

    // 16 bits: the slider's range and the default sensitivity follow, and so does the footprint.
    auto* bits = in(row(1), "bitsSelector");
    // Segment 1 selects 16 bits. The rows sit on channels 1 and 2, and the second is now 16 bits,
    // so the footprint the mapping reports becomes 3.
    clickSegment(bits, 1);
    EXPECT_EQ(mapping().params()[1]->bits(), "16");
    EXPECT_EQ(in<QSlider>(row(1), "sensitivitySlider")->maximum(), 10);
    EXPECT_EQ(in<QSlider>(row(1), "sensitivitySlider")->value(), 7);
    EXPECT_EQ(mapping().number_of_dmx_channels(), "3");
    EXPECT_EQ(undoTitle(), "Undo Change Bit Depth");

    auto* stepper = in<QSpinBox>(row(1), "sensitivityStepper");
    stepper->setFocus();
    // One Up key on the stepper stores "55" and moves the slider from 7 to 8. Undo brings back
    // "71" and 7, so the slider follows the stored value both ways.
    QTest::keyClick(stepper, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(mapping().params()[1]->sensitivity(), "55");
    EXPECT_EQ(in<QSlider>(row(1), "sensitivitySlider")->value(), 8);
    EXPECT_EQ(undoTitle(), "Undo Change Sensitivity");
    undo();
    EXPECT_EQ(mapping().params()[1]->sensitivity(), "71");
    EXPECT_EQ(in<QSlider>(row(1), "sensitivitySlider")->value(), 7);

    // Select the first row and remove it.
    QTest::mouseClick(row(0), Qt::LeftButton, {}, QPoint(4, 4));
    click(in(window, "removeParam"));
    EXPECT_EQ(mapping().countOfParams(), 1u);
    EXPECT_EQ(row(1), nullptr);
    EXPECT_EQ(undoTitle(), "Undo Remove Param");
    undo();
    EXPECT_EQ(mapping().countOfParams(), 2u);
    EXPECT_EQ(in<QComboBox>(row(0), "paramPopUp")->currentText(), "Gobo Wheel");
}

// Three rows sit on channels 1, 2 and 3. Typing 9 into the first leaves the order 2, 3, 9, so the
// edited row moves to index 2 and the old second row becomes row 0. Undo puts channel 1 back at
// row 0.
TEST_F(PanesTest, AChannelTypedIntoARowMovesTheRowIntoItsPlace) {
    for (int i = 0; i < 3; ++i) click(in(window, "addParam"));
    auto* first = in<QLineEdit>(row(0), "dmxTextField");
    type(first, "9");
    EXPECT_EQ(in<QLineEdit>(row(2), "dmxTextField")->text(), "9");
    EXPECT_EQ(in<QLineEdit>(row(0), "dmxTextField")->text(), "2");
    EXPECT_EQ(undoTitle(), "Undo Change Dmx Channel");
    undo();
    EXPECT_EQ(in<QLineEdit>(row(0), "dmxTextField")->text(), "1");
}

TEST_F(PanesTest, AHomeValueAboveTheBitDepthCannotBeTyped) {
    click(in(window, "addParam"));
    auto* home = in<QLineEdit>(row(0), "homeTextField");
    home->setFocus();
    home->selectAll();
    // At 8 bits the field accepts "2" and "5" but refuses the "6" that would make 256, so Return
    // commits "25". After the switch to 16 bits, "65535" is accepted whole.
    QTest::keyClicks(home, "256");
    EXPECT_EQ(home->text(), "25") << "the keystroke that passes 255 is refused";
    QTest::keyClick(home, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(mapping().params()[0]->home_value(), "25");
    clickSegment(in(row(0), "bitsSelector"), 1);
    type(home, "65535");
    EXPECT_EQ(mapping().params()[0]->home_value(), "65535");
}

// The open value is set before the channel. Putting the shutter channel on 1 makes the row on
// channel 1 the shutter parameter.
TEST_F(PanesTest, ShutterChannelAndValuesInTheSidePane) {
    click(in(window, "addParam"));
    type(in<QLineEdit>(side(), "shutterOpenValueField"), "255");
    type(in<QLineEdit>(side(), "shutterDMXField"), "1");
    EXPECT_TRUE(mapping().params()[0]->isShutterParam());
    EXPECT_EQ(undoTitle(), "Undo Change Shutter Channel");
    // 513 lies outside 1 to 512, so the field falls back to the committed "1". The undo that
    // follows therefore takes back the channel setting itself.
    type(in<QLineEdit>(side(), "shutterDMXField"), "513");
    EXPECT_EQ(in<QLineEdit>(side(), "shutterDMXField")->text(), "1") << "only 1 to 512";
    undo();
    EXPECT_FALSE(mapping().params()[0]->isShutterParam());
    EXPECT_EQ(in<QLineEdit>(side(), "shutterDMXField")->text(), "");
}

// Three delays are added and then one action. The action becomes the fourth row and reads "event"
// in column 0 and "1" in column 1.
TEST_F(PanesTest, MacroRowsAreAddedEditedDraggedAndRemoved) {
    click(in(window, "addParam"));
    auto* table = in<MacroTableView>(side(), "douseTable");
    for (int i = 0; i < 3; ++i) click(in(side(), "addDouseDelay"));
    click(in(side(), "addDouseAction"));
    ASSERT_EQ(table->model()->rowCount(), 4);
    EXPECT_EQ(table->model()->index(3, 0).data().toString(), "event");
    EXPECT_EQ(table->model()->index(3, 1).data().toString(), "1");
    EXPECT_EQ(undoTitle(), "Undo Add Douse Macro Object");

    // Edit the first delay's value in its cell.
    const QModelIndex value = table->model()->index(0, 2);
    table->setFocus();
    table->setCurrentIndex(value);
    // The cell editor opened by edit() is found through the focus widget. Typing 5 and Return
    // commits the value, and the column shows it with an "s" suffix.
    table->edit(value);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, "5");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), "5s");
    EXPECT_EQ(undoTitle(), "Undo Change Macro Value");

    // Drag the step (row 3) to the top: what a drag carries is dropped above row 0.
    MacroTableModel* model = table->macroModel();
    // The drag is driven on the model directly: row 3's mime data is dropped at row 0 with no
    // parent, and the model records this as one move step.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(3, 0)}));
    ASSERT_TRUE(model->canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QCoreApplication::processEvents();
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "event");
    EXPECT_EQ(undoTitle(), "Undo Move Douse Macro Object");

    // A drag from another table, or from outside, is refused.
    auto* start = in<MacroTableView>(side(), "startTable");
    click(in(side(), "addStartDelay"));
    // Mime data built by the start table's model is refused by the douse model, and so is plain
    // text, so rows cannot be dropped across tables or from outside.
    std::unique_ptr<QMimeData> foreign(start->macroModel()->mimeData({start->model()->index(0, 0)}));
    EXPECT_FALSE(model->canDropMimeData(foreign.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QMimeData text;
    text.setText("1");
    EXPECT_FALSE(model->canDropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));

    // Remove the selected row.
    table->selectRow(1);
    click(in(side(), "removeDouseObject"));
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(undoTitle(), "Undo Remove Douse Macro Object");
    undo();
    EXPECT_EQ(table->model()->rowCount(), 4);
}

TEST_F(PanesTest, AFailedValidationPaintsTheOffendingFieldsUntilTheyAreTyped) {
    click(in(window, "addParam"));
    // A document holding a new, unnamed row fails the pre-save validation. Recovering with option
    // 0 paints the empty name and label fields but not the option field.
    auto error = doc->document().preSaveValidations();
    ASSERT_NE(error, nullptr);
    doc->document().attemptRecoveryFromError(*error, 0);
    auto* name = in<QLineEdit>(header(), "nameTextField");
    auto* label = in<QLineEdit>(row(0), "labelTextField");
    auto* option = in<QLineEdit>(header(), "optionTextField");
    EXPECT_TRUE(painted(name));
    EXPECT_TRUE(painted(label));
    EXPECT_FALSE(painted(option));
    name->setFocus();
    QTest::keyClicks(name, "S");
    // A single keystroke in the name clears its paint at once, without any commit, and leaves the
    // label painted.
    EXPECT_FALSE(painted(name)) << "white as soon as the text changes";
    EXPECT_TRUE(painted(label));
}

TEST_F(PanesTest, ShowingAndFollowingTheModelNeverEditsIt) {
    click(in(window, "addParam"));
    auto* dmx = in<QLineEdit>(row(0), "dmxTextField");
    // The controls change only through the adapters; no signal of theirs comes back as an edit.
    mapping().params()[0]->setDmx_channel(platform::Text("7"));
    QCoreApplication::processEvents();
    const std::size_t steps = doc->document().undoManager()->undoCount();
    window->syncPanes();
    EXPECT_EQ(dmx->text(), "7");
    EXPECT_EQ(doc->document().undoManager()->undoCount(), steps);
}

TEST_F(PanesTest, AListOfManyParametersMakesRowViewsOnlyForTheRowsInSight) {
    ZoKemParamController& params = window->panes().params();
    // Sixty rows on channels 1 to 60 are added through the controller, and then the panes are
    // synced. Fewer than 20 row views are visible afterwards, so the list does not build a view
    // for every row.
    for (int i = 1; i <= 60; ++i) params.addParamWithDMXChannel(platform::stringWithInt(i));
    window->syncPanes();
    QCoreApplication::processEvents();
    const auto views = window->findChildren<ParamRowWidget*>();
    int shown = 0;
    for (const ParamRowWidget* v : views) shown += v->isVisible() ? 1 : 0;
    EXPECT_LT(shown, 20);
    auto* list = in<ParamListView>(window, "paramListView");
    // After scrolling to the last row, its view exists and shows channel 60, while the view for
    // row 0 no longer exists.
    list->scrollToRow(59);
    QCoreApplication::processEvents();
    ASSERT_NE(row(59), nullptr);
    EXPECT_EQ(in<QLineEdit>(row(59), "dmxTextField")->text(), "60");
    EXPECT_EQ(row(0), nullptr) << "scrolled out of sight";
}

TEST_F(PanesTest, TheClickedRowIsHighlightedAroundItsContent) {
    ZoKemParamController& params = window->panes().params();
    for (int i = 1; i <= 2; ++i) params.addParamWithDMXChannel(platform::stringWithInt(i));
    window->syncPanes();
    QCoreApplication::processEvents();
    const QRgb selection = toQColor(ZoKemColorCategory::selectionColor()).rgb();
    const QRgb content = toQColor(ZoKemColorCategory::paramBackgroundColor()).rgb();
    // The row's left edge lies outside its content box (the highlight shows there); a point just
    // above the content's bottom edge lies inside the box, below the controls.
    const auto edge = [&](int i) {
        const QImage image = row(i)->grab().toImage();
        return image.pixel(0, image.height() / 2);
    };
    const auto inside = [&](int i) {
        const QImage image = row(i)->grab().toImage();
        return image.pixel(image.width() / 2, image.height() - 4);
    };
    EXPECT_NE(edge(0), selection);
    EXPECT_NE(edge(1), selection);

    // Selecting row 0 colors only its edge. Clicking row 1 then moves the highlight, so only one
    // of the two rows is highlighted at a time here.
    QTest::mouseClick(row(0), Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(edge(0), selection);
    EXPECT_EQ(inside(0), content) << "the highlight lies behind the content";
    EXPECT_NE(edge(1), selection);

    QTest::mouseClick(row(1), Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
    EXPECT_NE(edge(0), selection);
    EXPECT_EQ(edge(1), selection);
    EXPECT_EQ(inside(1), content);
}

// Ctrl+Z and Ctrl+Shift+Z do what Edit > Undo and Redo do, wherever the focus is. A field whose
// text is committed keeps no typing history of its own; typing not yet committed is taken back
// first, and the focus stays where it was.
TEST_F(PanesTest, UndoAndRedoKeysUndoTheDocumentWhereverTheFocusIs) {
    // Key events go to the active window, so the test waits for activation before pressing any
    // keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* name = in<QLineEdit>(header(), "nameTextField");
    auto* option = in<QLineEdit>(header(), "optionTextField");
    const auto clickInto = [](QLineEdit* field) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_End);
        QCoreApplication::processEvents();
    };
    const auto press = [](QWidget* focused, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(focused, Qt::Key_Z, modifiers);
        QCoreApplication::processEvents();
    };
    const Qt::KeyboardModifiers undoKeys = Qt::ControlModifier, redoKeys = Qt::ControlModifier | Qt::ShiftModifier;
    // Clicking into another field commits the one being left, so both the name and the option are
    // stored before the asserts.
    clickInto(name);
    QTest::keyClicks(name, "Spot");
    clickInto(option);  // commits the name
    QTest::keyClicks(option, "Oops");
    clickInto(name);  // commits the option
    ASSERT_EQ(profile().name(), "Spot");
    ASSERT_EQ(profile().option(), "Oops");

    // The field's standard context menu is searched for its Undo entry, with ampersands removed,
    // to check that the line edit's own undo is disabled once its text is committed.
    std::unique_ptr<QMenu> contextMenu(name->createStandardContextMenu());
    QAction* fieldUndo = nullptr;
    for (QAction* a : contextMenu->actions())
        if (a->text().remove('&').startsWith("Undo")) fieldUndo = a;
    ASSERT_NE(fieldUndo, nullptr);
    EXPECT_FALSE(fieldUndo->isEnabled()) << "a committed field keeps no typing history of its own";
    // With the focus in the name, Ctrl+Z undoes the latest document step, which is the option, and
    // Ctrl+Shift+Z redoes it. The name's text and its focus are left untouched.
    press(name, undoKeys);
    EXPECT_EQ(name->text(), "Spot") << "the name's own typing is no longer undone";
    EXPECT_EQ(profile().name(), "Spot");
    EXPECT_EQ(option->text(), "");
    EXPECT_FALSE(profile().option() == "Oops");
    EXPECT_TRUE(name->hasFocus());
    press(name, redoKeys);
    EXPECT_EQ(option->text(), "Oops");
    EXPECT_EQ(profile().option(), "Oops");
    EXPECT_EQ(name->text(), "Spot");

    // Typing not committed yet is taken back first; the next undo is the document's.
    QTest::keyClicks(name, " 2");
    press(name, undoKeys);
    EXPECT_EQ(name->text(), "Spot");
    EXPECT_EQ(profile().name(), "Spot");
    EXPECT_EQ(profile().option(), "Oops");
    EXPECT_TRUE(name->hasFocus());
    press(name, undoKeys);
    EXPECT_EQ(option->text(), "");
    EXPECT_EQ(name->text(), "Spot");

    // A row's stepper does not keep the keys to itself either.
    click(in(window, "addParam"));
    auto* stepper = in<QSpinBox>(row(0), "sensitivityStepper");
    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Up);
    QCoreApplication::processEvents();
    ASSERT_EQ(mapping().params()[0]->sensitivity(), "2");
    press(stepper, undoKeys);
    EXPECT_EQ(mapping().params()[0]->sensitivity(), "1");
    press(stepper, undoKeys);
    EXPECT_EQ(mapping().countOfParams(), 0u) << "the step before: the row that was added";
}

// A parameter whose name the parameter menu does not offer (the sample's "Gobo_1") shows that name
// in its pop-up, as a chosen entry shows its title; choosing an entry names it as before, and
// undoing the choice shows the old name again.
TEST_F(PanesTest, AParameterNameThatTheMenuDoesNotOfferIsShownInItsPopUp) {
    // The sample is opened from the source tree. Its row on channel 7 carries a name that the
    // parameter menu does not offer.
    auto sample = controller->openDocumentWithContentsOfFile(TINDRA_SOURCE_DIR "/resources/samples/StudioSpot.ZoCtrl");
    ASSERT_TRUE(sample);
    DocumentWindow* shown = sample->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    QWidget* gobo = paramRowOnChannel(shown, "7");
    ASSERT_NE(gobo, nullptr);
    auto* popUp = in<QComboBox>(gobo, "paramPopUp");

    // What a pop-up that shows the entry "Gobo_1" looks like, beside it in the same row.
    PopUpButton listed(popUp->parentWidget());
    listed.addItem("Gobo_1");
    listed.setCurrentIndex(0);
    listed.setGeometry(popUp->geometry());
    listed.setFocusPolicy(popUp->focusPolicy());
    const auto picture = [](QWidget* w) { return w->grab().toImage(); };
    EXPECT_EQ(picture(popUp), picture(&listed)) << "the name is shown as a chosen entry's title is";

    // Choosing an entry renames the parameter to "Gobo_Wheel" and changes the picture. Undo
    // through the sample window's own menu gives "Gobo_1" back and makes the pictures match again.
    choose(popUp, "Gobo Wheel");
    std::shared_ptr<ZoKemParam> param;
    for (const auto& p : sample->document().profile()->mappings()->params())
        if (p->dmx_channel() == "7") param = p;
    ASSERT_TRUE(param);
    EXPECT_EQ(param->param_name(), "Gobo_Wheel");
    EXPECT_EQ(popUp->currentText(), "Gobo Wheel");
    EXPECT_NE(picture(popUp), picture(&listed));
    shown->menuAction("undo")->trigger();
    EXPECT_EQ(param->param_name(), "Gobo_1");
    EXPECT_EQ(picture(popUp), picture(&listed));
}
