/*
 * Tests the window-modal sheets, modal alerts, the profile selection sheet and the text field that
 * turns red on a failed save. Each test finds widgets by object name with childNamed. For an
 * action that blocks in its own event loop, the test queues its answer first with whenModalShown
 * or answerNextAlert, and the queued poll then clicks or types once the dialog shows. Button codes
 * run 1 for the default button, 0 for the alternate button and -1 for the other button.
 */
#include "AppTestSupport.h"

#include <QLineEdit>
#include <QTableWidget>

#include "app/GradientPanels.h"
#include "app/GreyOnDisableTextField.h"
#include "app/ProfileSelectSheet.h"
#include "app/QtAlertPresenter.h"
#include "app/QtTextField.h"
#include "editor/InterfaceColors.h"

using AlertsAndSheets = AppTest;

namespace {

// Fills all three buttons so that every test can check each button's title and the code it
// answers.
platform::Alert threeButtons() {
    platform::Alert alert;
    alert.message = "DMX Channel Non-Existant";
    alert.informativeText = "DMX channel 7 is not currently attached to any Parameter";
    alert.defaultButton = "Create";
    alert.alternateButton = "Cancel";
    alert.otherButton = "Ignore";
    return alert;
}

} // namespace

TEST_F(AlertsAndSheets, SheetIsWindowModalAndAnswersByButton) {
    auto doc = controller->newDocument();
    DocumentWindow* window = doc->window();
    // Each row either clicks a button by object name or presses a key. Escape answers 0, like the
    // alternate button, and Return answers 1, like the default button.
    const struct {
        const char* button;
        int key;
        int code;
    } table[] = {
        {"defaultButton", 0, 1},
        {"alternateButton", 0, 0},
        {"otherButton", 0, -1},
        {nullptr, Qt::Key_Escape, 0},
        {nullptr, Qt::Key_Return, 1},
    };
    for (const auto& row : table) {
        std::optional<int> answer;
        // beginSheet returns at once, and the callback sets the captured answer only when the
        // sheet is answered, so the optional stays empty until the click or key below.
        window->beginSheet(threeButtons(), [&](int code) { answer = code; });
        EXPECT_FALSE(answer) << "a sheet returns before it is answered";
        auto* box = childNamed<QMessageBox>(window, "alert");
        ASSERT_NE(box, nullptr);
        // The box must be exposed before mouse and key events sent to it are delivered.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), "DMX Channel Non-Existant");
        EXPECT_EQ(box->informativeText(), "DMX channel 7 is not currently attached to any Parameter");
        EXPECT_EQ(childNamed<QAbstractButton>(box, "defaultButton")->text(), "Create");
        EXPECT_EQ(childNamed<QAbstractButton>(box, "alternateButton")->text(), "Cancel");
        EXPECT_EQ(childNamed<QAbstractButton>(box, "otherButton")->text(), "Ignore");
        if (row.button) QTest::mouseClick(childNamed<QAbstractButton>(box, row.button), Qt::LeftButton);
        else QTest::keyClick(box, Qt::Key(row.key));
        EXPECT_EQ(answer, row.code) << (row.button ? row.button : "key");
        // Flushing deferred deletes lets a box closed with deleteLater actually go; otherwise the
        // next row's childNamed could find this row's box instead of its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(childNamed<QMessageBox>(window, "alert"), nullptr) << "the sheet is gone";
    }
}

TEST_F(AlertsAndSheets, ModalAlertWaitsForTheAnswerAndEscapeMeansTheOnlyButton) {
    auto doc = controller->newDocument();
    // The poll is queued before runModal blocks, and it clicks the other button from inside the
    // modal loop, so runModal returns -1.
    answerNextAlert("otherButton");
    EXPECT_EQ(doc->window()->runModal(threeButtons()), -1);

    platform::Alert single;
    single.message = "No DMX Channel Set";
    single.defaultButton = "OK";
    // With a single default button, Escape answers 1, that button's code, rather than the 0 it
    // answers on a three-button alert.
    whenModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // The presenter runs without a document window, so the alert is application-modal rather than
    // a sheet.
    EXPECT_EQ(QtAlertPresenter().runModal(single), 1);
}

TEST_F(AlertsAndSheets, FailedValidationIsPresentedAsASheetThatCannotSave) {
    auto doc = controller->newDocument();
    // A freshly made document fails the pre-save checks, which gives an error to present.
    const auto error = doc->document().preSaveValidations();
    ASSERT_TRUE(error) << "a new profile has no name";
    // The error is shown as a sheet on the document's window, with Cancel as its default button
    // and Ok as its alternate.
    doc->document().presentError(error);
    auto* box = childNamed<QMessageBox>(doc->window(), "alert");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Cannot save the file. \n");
    EXPECT_EQ(childNamed<QAbstractButton>(box, "defaultButton")->text(), "Cancel");
    EXPECT_EQ(childNamed<QAbstractButton>(box, "alternateButton")->text(), "Ok");
    // Answers the sheet so that it does not stay open into TearDown.
    QTest::mouseClick(childNamed<QAbstractButton>(box, "alternateButton"), Qt::LeftButton);
}

TEST_F(AlertsAndSheets, SelectionSheetAnswersTheChosenProfileOrNothing) {
    // The second column of the table shows each row's second field, so item (1, 1) reads "Wash".
    const std::vector<ProfileSelectSheet::Row> rows = {
        {"Acme", "Spot 1", "Wide", "2024-05-01", "Acme/Spot 1.ZoCtrl"},
        {"Acme", "Wash", "", "2024-05-02", "Acme/Wash.ZoCtrl"},
        {"Orb", "Beam", "Std", "2024-05-03", "Beam.ZoCtrl"},
    };
    {
        ProfileSelectSheet sheet(rows);
        QTableWidget* table = childNamed<QTableWidget>(&sheet, "profileSelectionTable");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), 3);
        EXPECT_EQ(table->item(1, 1)->text(), "Wash");
        EXPECT_EQ(sheet.selectionIndex(), 0) << "the first profile starts selected";
        // runSheet blocks in its own loop, so the clicks are queued. They select the first cell of
        // the third row and then press Open.
        whenModalShown([&](QWidget*) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(2, 0)).center());
            QTest::mouseClick(childNamed<QAbstractButton>(&sheet, "Open"), Qt::LeftButton);
        });
        // The answer is the index of the chosen row in the list the sheet was made with.
        EXPECT_EQ(sheet.runSheet(), 2);
        EXPECT_FALSE(sheet.canceledProfileLoad());
    }
    {
        ProfileSelectSheet sheet(rows);
        whenModalShown([&](QWidget*) { QTest::mouseClick(childNamed<QAbstractButton>(&sheet, "Cancel"), Qt::LeftButton); });
        // Cancel answers no index and also marks the load as canceled.
        EXPECT_EQ(sheet.runSheet(), std::nullopt);
        EXPECT_TRUE(sheet.canceledProfileLoad());
    }
    {
        // With no rows there is nothing to select, so Open starts disabled.
        ProfileSelectSheet sheet({});
        EXPECT_FALSE(childNamed<QAbstractButton>(&sheet, "Open")->isEnabled()) << "nothing to open";
    }
}

TEST_F(AlertsAndSheets, FieldInErrorTurnsWhiteWhenItsTextChanges) {
    auto doc = controller->newDocument();
    auto* widget = new GreyOnDisableTextField(doc->window()->headerView());
    // Registering the field with the window lets its error colour be cleared when its text
    // changes.
    doc->window()->watchTextField(widget);
    widget->show();
    // Key clicks only reach the field once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(doc->window()));

    // The colour is painted through one adapter made by make and read back through a separately
    // built one. This shows that the colour lives on the widget, not on the adapter.
    QtTextField::make(widget)->setBackgroundColor(ZoKemColorCategory::errorColor());  // as a failed save paints it
    EXPECT_EQ(QtTextField(widget).backgroundColor(), ZoKemColorCategory::errorColor())
        << "the colour painted reads back exactly, through any adapter of the field";
    // The error colour renders within the default tolerance of 3 per component of (255, 173, 173).
    EXPECT_TRUE(near(widget->backgroundColor(), QColor(255, 173, 173)));
    widget->setFocus();
    // Typing one character is a text change, so the watched field goes from the error colour to
    // white.
    QTest::keyClicks(widget, "7");
    EXPECT_TRUE(near(widget->backgroundColor(), Qt::white));
    EXPECT_EQ(QtTextField(widget).backgroundColor(), EditorColor::whiteColor());

    // A field that is not in error keeps its colour when its text changes.
    widget->setEnabled(false);
    // A text change made through setText on a disabled field leaves the grey of the disabled state
    // in place.
    widget->setText("8");
    EXPECT_TRUE(near(widget->backgroundColor(), grey255(0.9)));

    // Once the widget is gone the field reads empty and ignores paints.
    auto* gone = new QLineEdit("x");
    // The adapter outlives its widget: after the delete, reading gives an empty string, and the
    // paint call has no expectation beyond returning.
    const auto stale = QtTextField::make(gone);
    delete gone;
    EXPECT_EQ(stale->stringValue(), "");
    stale->setBackgroundColor(ZoKemColorCategory::errorColor());
}
