// Opening and saving through the window, as a person would: the Open and Save commands, the
// profile-selection sheet, the "Open As.." alert, the save panel, and the file on disk afterwards.

#include "AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "app/AppResources.h"
#include "app/GradientPanels.h"
#include "app/PaneAdapters.h"
#include "app/QtBridge.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/ValueTransformers.h"
#include "model/ProfileMerge.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "platform/Clock.h"

namespace {

const QString kSamples = QStringLiteral(TINDRA_SOURCE_DIR "/resources/samples/");

QString copyOf(const QTemporaryDir& dir, const QString& sample) {
    const QString target = dir.filePath(sample);
    QFile::copy(kSamples + sample, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// A file of the given bytes in the folder.
QString fileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return f.fileName();
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the next save panel with `path`: goes to its folder, types its name and presses Return.
void answerSavePanel(const QString& path, QString* proposed = nullptr, QString* filter = nullptr) {
    whenModalShown([=](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), "savePanel");
        auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        if (proposed) *proposed = name->text();
        if (filter) *filter = panel->selectedNameFilter();
        // Go to the folder, then type the name over the proposed one.
        panel->setDirectory(QFileInfo(path).absolutePath());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QFileInfo(path).fileName());
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// A field of the header pane bound to the profile's name: typing commits when the editing ends.
QLineEdit* addNameField(TindraDocument& doc) {
    auto* field = new QLineEdit(doc.window()->headerView());
    field->setText(toQString(doc.document().profile()->name()));
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, d = &doc] {
        if (field->isModified()) d->document().profile()->setName(toText(field->text()));
        field->setModified(false);
    });
    field->show();
    return field;
}

// Opens a sanctioned profile, answering "Open As.." with the button ("defaultButton": "New
// Profile", "alternateButton": "Edit"), and waits for its window to be active; null when it did
// not open.
std::shared_ptr<TindraDocument> openSanctioned(DocumentController& controller, const QString& path, const char* openAs) {
    answerNextAlert(openAs);
    auto doc = controller.openDocumentWithContentsOfFile(path);
    if (!doc || !QTest::qWaitForWindowActive(doc->window())) return nullptr;
    return doc;
}

} // namespace

using OpenAndSave = AppTest;

TEST_F(OpenAndSave, OpenTypeUndoRedoSaveAndReopen) {
    QTemporaryDir dir;
    const QString path = copyOf(dir, "StudioSpot.ZoCtrl");
    auto untitled = controller->newDocument();
    whenModalShown([&](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(panel && panel->objectName() == "openPanel");
        panel->setDirectory(dir.path());
        auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "StudioSpot.ZoCtrl");
        QTest::keyClick(name, Qt::Key_Return);
    });
    untitled->window()->menuAction("openDocument")->trigger();
    ASSERT_EQ(controller->documents().size(), 2u);
    auto doc = controller->documents().back();
    DocumentWindow* window = doc->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(window->windowTitle(), "StudioSpot.ZoCtrl[*]");
    EXPECT_EQ(doc->document().profile()->name(), "Studio Spot");
    EXPECT_FALSE(window->isWindowModified());

    QLineEdit* name = addNameField(*doc);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Stage Spot");
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(doc->document().profile()->name(), "Stage Spot");
    EXPECT_TRUE(window->isWindowModified());

    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->document().profile()->name(), "Studio Spot");
    EXPECT_FALSE(window->isWindowModified());
    window->menuAction("redo")->trigger();
    EXPECT_EQ(doc->document().profile()->name(), "Stage Spot");

    window->menuAction("saveDocument")->trigger();  // an XML profile opened for editing saves in place
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(contentsOf(path).contains("name=\"Stage Spot\""));

    ASSERT_TRUE(controller->closeDocument(*doc));
    doc.reset();
    auto reopened = controller->openDocumentWithContentsOfFile(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->document().profile()->name(), "Stage Spot");
    EXPECT_FALSE(reopened->isDocumentEdited());
}

TEST_F(OpenAndSave, OpeningAFileAlreadyOpenBringsItsWindowForward) {
    QTemporaryDir dir;
    const QString path = copyOf(dir, "StudioSpot.ZoCtrl");
    auto first = controller->openDocumentWithContentsOfFile(path);
    auto again = controller->openDocumentWithContentsOfFile(dir.path() + "/./StudioSpot.ZoCtrl");
    EXPECT_EQ(first, again);
    EXPECT_EQ(controller->documents().size(), 1u);
}

TEST_F(OpenAndSave, BundleOfSeveralProfilesAsksWhichToOpen) {
    QTemporaryDir dir;
    const QString path = copyOf(dir, "Samples.ZoProf");

    // Cancel: no document, and nothing to report.
    whenModalShown([](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), "profileSelectSheet");
        QTest::mouseClick(childNamed<QAbstractButton>(modal, "Cancel"), Qt::LeftButton);
    });
    QString error = "unset";
    EXPECT_FALSE(controller->openDocumentWithContentsOfFile(path, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(controller->documents().empty());

    // Choose the second row; a sanctioned profile then asks how to open it.
    QString chosenName;
    whenModalShown([&](QWidget* modal) {
        auto* table = childNamed<QTableWidget>(modal, "profileSelectionTable");
        ASSERT_EQ(table->rowCount(), 2);
        chosenName = table->item(1, 1)->text();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 0)).center());
        if (chosenName != "Studio Spot") answerNextAlert("alternateButton");  // "Edit"
        QTest::mouseClick(childNamed<QAbstractButton>(modal, "Open"), Qt::LeftButton);
    });
    auto doc = controller->openDocumentWithContentsOfFile(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(toQString(doc->document().profile()->name()), chosenName);
    EXPECT_EQ(doc->document().numOfProfilesInBundle(), 2);
}

TEST_F(OpenAndSave, SanctionedProfileOpensAsNewProfileOrForEditing) {
    const struct {
        const char* button;  // null: the user presses Escape
        bool basic;
    } table[] = {{"defaultButton", true}, {"alternateButton", false}, {nullptr, true}};
    for (const auto& row : table) {
        QString question;
        if (row.button) {
            answerNextAlert(row.button, &question);
        } else {
            whenModalShown([&question](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) question = box->text();
                QTest::keyClick(modal, Qt::Key_Escape);
            });
        }
        auto doc = controller->openDocumentWithContentsOfFile(kSamples + "AuraWash.ZoCtrl");
        ASSERT_TRUE(doc);
        EXPECT_EQ(question, "Create new profile based on this, or edit this one");
        EXPECT_EQ(doc->document().profile()->isBasicProfile(), row.basic) << (row.button ? row.button : "Escape");
        EXPECT_EQ(doc->document().newFromTemplate(), row.basic);
        ASSERT_TRUE(controller->closeDocument(*doc));
    }
}

TEST_F(OpenAndSave, FilesThatCannotBeOpenedSayWhy) {
    QTemporaryDir dir;
    const QString junk = fileIn(dir, "junk.ZoProf", "not a bundle");
    for (const QString& path : {dir.filePath("missing.ZoCtrl"), junk}) {
        QString error;
        EXPECT_FALSE(controller->openDocumentWithContentsOfFile(path, &error));
        EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
    }
    EXPECT_TRUE(controller->documents().empty());

    // Through the Open command the user is told.
    QString told;
    whenModalShown([&](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(panel, nullptr);
        panel->setDirectory(dir.path());
        auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "junk.ZoProf");
        QTest::keyClick(name, Qt::Key_Return);
        answerNextAlert("defaultButton", &told);
    });
    controller->openDocument();
    EXPECT_EQ(told, "The document “junk.ZoProf” could not be opened.");
    EXPECT_TRUE(controller->documents().empty());
}

// A file that cannot be opened, or XML that holds no profile, is reported in the alert of the Open
// command, also when it comes from the command line; no "Open As.." question comes first.
TEST_F(OpenAndSave, AFileThatCannotBeOpenedIsReportedInAnAlert) {
    QTemporaryDir dir;
    const QString page =
        fileIn(dir, "page.ZoCtrl", "<?xml version=\"1.0\"?>\n<html><head><title>Aura Wash</title></head><body/></html>\n");
    const struct {
        QString path;
        const char* says;
    } cases[] = {{page, "it holds no profile: its XML is a <html> document, not a <profile>."},
                 {dir.filePath("missing.ZoCtrl"), "No such file or directory"}};
    for (const auto& c : cases) {
        QString title, detail;
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->text();
            detail = box->informativeText();
            // "<html>" is shown as written, not taken for markup.
            for (const char* label : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
                EXPECT_EQ(childNamed<QLabel>(box, label)->textFormat(), Qt::PlainText) << label;
            QTest::mouseClick(childNamed<QAbstractButton>(box, "defaultButton"), Qt::LeftButton);
        });
        QString error;
        EXPECT_FALSE(controller->openDocumentReportingError(c.path, &error));
        EXPECT_EQ(title, QString("The document “%1” could not be opened.").arg(QFileInfo(c.path).fileName()));
        EXPECT_TRUE(detail.contains(c.says)) << detail.toStdString();
        EXPECT_EQ(error, detail);
    }
    EXPECT_TRUE(controller->documents().empty());
}

// A profile wrapped in another element opens from the command line like any profile: "Open As.."
// is asked, nothing is reported, and the window shows its parameters.
TEST_F(OpenAndSave, AWrappedProfileOpensFromTheCommandLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("wrapped.ZoCtrl");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TINDRA_TEST_DATA "/profiles/wrapped.ZoCtrl"), path));
    QString question, error;
    answerNextAlert("alternateButton", &question);  // "Edit"
    auto doc = controller->openDocumentReportingError(path, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(error, "");
    EXPECT_EQ(question, "Create new profile based on this, or edit this one");
    EXPECT_EQ(toQString(doc->document().profile()->name()), "Beam 60");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(doc->window()));
    for (const char* channel : {"2", "3"}) EXPECT_NE(paramRowOnChannel(doc->window(), channel), nullptr) << channel;
    ASSERT_TRUE(controller->closeDocument(*doc));
}

// A sanctioned profile opened with "Edit" and saved in place: the window's own set-up is no edit,
// so an unedited save writes the merge; moving and relabelling Tilt, which the file cannot keep,
// writes nothing and the sheet names both edits.
TEST_F(OpenAndSave, EditsTheFileCannotKeepAreNamedInTheSheet) {
    QTemporaryDir dir;
    const QString path = copyOf(dir, "AuraWash.ZoCtrl");
    const QByteArray opened = contentsOf(path);
    auto doc = openSanctioned(*controller, path, "alternateButton");  // "Edit"
    ASSERT_TRUE(doc);
    DocumentWindow* window = doc->window();

    window->menuAction("saveDocument")->trigger();
    ASSERT_EQ(childNamed<QMessageBox>(window, "alert"), nullptr) << "an unedited profile saves";
    const std::string merged = ProfileMerge::mergeEdits(doc->document().profile(), opened.toStdString()).xml;
    EXPECT_EQ(contentsOf(path).toStdString(), merged);

    // Tilt (channel 5) moves to channel 15, the last row, and gets a new label.
    QLineEdit* channel = nullptr;
    if (QWidget* row = paramRowOnChannel(window, "5")) channel = childNamed<QLineEdit>(row, "dmxTextField");
    ASSERT_NE(channel, nullptr);
    type(channel, "15");
    QWidget* tilt = childNamed(window, "paramItem4");
    ASSERT_NE(tilt, nullptr);
    ASSERT_EQ(childNamed<QLineEdit>(tilt, "dmxTextField")->text(), "15");
    type(childNamed<QLineEdit>(tilt, "labelTextField"), "TLT");
    EXPECT_TRUE(window->isWindowModified());

    window->menuAction("saveDocument")->trigger();
    auto* sheet = childNamed<QMessageBox>(window, "alert");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->text(), "The profile cannot be saved: its file cannot keep some of your edits.");
    EXPECT_TRUE(sheet->informativeText().contains("these edits:\n• Tilt: label “TLT”\n• Tilt: DMX channel 15\n\nNothing was written"))
        << sheet->informativeText().toStdString();
    EXPECT_TRUE(sheet->informativeText().contains("\"New Profile\" keeps them")) << sheet->informativeText().toStdString();
    QTest::mouseClick(childNamed<QAbstractButton>(sheet, "defaultButton"), Qt::LeftButton);
    EXPECT_EQ(contentsOf(path).toStdString(), merged) << "nothing written";
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(doc->isDocumentEdited());
}

// A new edit after undoing past a save: the saved state can no longer be reached, so the window
// stays marked as edited and closing it asks whether to save.
TEST_F(OpenAndSave, AnEditAfterUndoingPastTheSaveIsAskedAboutOnClose) {
    QTemporaryDir dir;
    const QString path = copyOf(dir, "AuraWash.ZoCtrl");
    auto doc = openSanctioned(*controller, path, "alternateButton");  // "Edit"
    ASSERT_TRUE(doc);
    DocumentWindow* window = doc->window();
    auto* name = childNamed<QLineEdit>(window, "nameTextField");
    auto* shortName = childNamed<QLineEdit>(window, "shortNameTextField");
    ASSERT_TRUE(name && shortName);

    type(name, "Aura A");
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(childNamed<QMessageBox>(window, "alert"), nullptr) << "the save went through";
    ASSERT_TRUE(contentsOf(path).contains("name=\"Aura A\""));
    EXPECT_FALSE(window->isWindowModified());
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name->text(), "Aura Wash 200");
    EXPECT_TRUE(window->isWindowModified());
    type(shortName, "AW");
    EXPECT_TRUE(window->isWindowModified()) << "the file holds \"Aura A\", the window \"Aura Wash 200\" and \"AW\"";

    QString question;
    answerNextAlert("alternateButton", &question);  // Cancel
    QTest::keyClick(shortName, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(question, "Do you want to save the changes made to the document “AuraWash.ZoCtrl”?");
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(OpenAndSave, NewProfileIsSavedAsABundleThroughTheSavePanel) {
    QTemporaryDir dir;
    auto doc = controller->newDocument();
    doc->document().profile()->setName("Spot");
    doc->document().profile()->setOption("Wide");
    doc->document().profile()->setShort_name("SPT");
    doc->document().profile()->mappings()->intensityParam()->setDmx_channel("1");
    controller->endEventGroups();

    QString proposed, filter;
    answerSavePanel(dir.filePath("Spot - Wide"), &proposed, &filter);
    doc->window()->menuAction("saveDocument")->trigger();
    EXPECT_EQ(proposed, "Spot - Wide");
    EXPECT_TRUE(filter.startsWith("Fixture Profile Bundle")) << filter.toStdString();
    const QString saved = dir.filePath("Spot - Wide.ZoProf");
    ASSERT_EQ(childNamed<QMessageBox>(doc->window(), "alert"), nullptr) << "no error";
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(doc->window()->windowTitle(), "Spot - Wide.ZoProf[*]");
    EXPECT_FALSE(doc->isDocumentEdited());

    ASSERT_TRUE(controller->closeDocument(*doc));
    auto reopened = controller->openDocumentWithContentsOfFile(saved);
    ASSERT_TRUE(reopened) << "a saved bundle opens again";
    EXPECT_EQ(reopened->document().profile()->name(), "Spot");
    EXPECT_EQ(reopened->document().profile()->option(), "Wide");
}

TEST_F(OpenAndSave, FailedValidationWritesNothingAndSaysSo) {
    QTemporaryDir dir;
    auto doc = controller->newDocument();  // no name, no short name
    answerSavePanel(dir.filePath("Nameless"));
    EXPECT_FALSE(controller->saveDocument(*doc));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no file written";
    auto* box = childNamed<QMessageBox>(doc->window(), "alert");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Cannot save the file. \n");
    QTest::mouseClick(childNamed<QAbstractButton>(box, "alternateButton"), Qt::LeftButton);
    EXPECT_TRUE(doc->document().filePath().empty());
}

// A new profile based on a sanctioned one (the route that the refusal of a sanctioned save
// recommends) lacks what the editor asks of its own profiles; the rules that mark no field are
// still told: every message of the failed validation stands under the alert's text.
TEST_F(OpenAndSave, AFailedValidationListsWhatFailedInTheAlert) {
    QTemporaryDir dir;
    const QString path = copyOf(dir, "AuraWash.ZoCtrl");
    auto doc = openSanctioned(*controller, path, "defaultButton");  // "New Profile"
    ASSERT_TRUE(doc);
    DocumentWindow* window = doc->window();
    ASSERT_TRUE(doc->document().newFromTemplate());

    answerSavePanel(dir.filePath("Aura New"));
    window->menuAction("saveDocument")->trigger();
    auto* box = childNamed<QMessageBox>(window, "alert");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Cannot save the file. \n");
    const QStringList lines = box->informativeText().split('\n');
    EXPECT_TRUE(lines.contains("• No Intensity mode selected")) << box->informativeText().toStdString();
    EXPECT_EQ(childNamed<QAbstractButton>(box, "defaultButton")->text(), "Cancel");
    EXPECT_EQ(childNamed<QAbstractButton>(box, "alternateButton")->text(), "Ok");
    QTest::mouseClick(childNamed<QAbstractButton>(box, "alternateButton"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.filePath("Aura New.ZoProf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Aura New.ZoCtrl")));

    // With the intensity type picked, the control mode is asked for next.
    auto* type = qobject_cast<SegmentedControl*>(childNamed(window, "intensityTypeControl"));
    ASSERT_NE(type, nullptr);
    QTest::mouseClick(type->segmentButton(0), Qt::LeftButton);
    QCoreApplication::processEvents();
    answerSavePanel(dir.filePath("Aura New"));
    window->menuAction("saveDocument")->trigger();
    box = childNamed<QMessageBox>(window, "alert");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->informativeText().split('\n').contains("• No Intensity control mode selected"))
        << box->informativeText().toStdString();
    QTest::mouseClick(childNamed<QAbstractButton>(box, "alternateButton"), Qt::LeftButton);
}

TEST_F(OpenAndSave, SavePanelCancelledSavesNothing) {
    auto doc = controller->newDocument();
    whenModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(controller->saveDocumentAs(*doc));
    EXPECT_TRUE(doc->document().filePath().empty());
}

TEST_F(OpenAndSave, ImagesComeFromTheCatalogByExactNameOnly) {
    const auto icons = ValueTransformerRegistry::shared().valueTransformerForName("IconImageTransformer");
    const auto models = ValueTransformerRegistry::shared().valueTransformerForName("ModelImageTransformer");
    ASSERT_TRUE(icons && models);
    EXPECT_EQ(icons->transformedValue(TransformerValue::text("PAR.svg")), TransformerValue::image("PAR"));
    EXPECT_TRUE(icons->transformedValue(TransformerValue::text("../icons/PAR.svg")).isNone());
    EXPECT_TRUE(icons->transformedValue(TransformerValue::text("Custom.svg")).isNone());
    EXPECT_EQ(models->transformedValue(TransformerValue::number(4)), TransformerValue::image("Object3D"));
    EXPECT_EQ(models->transformedValue(TransformerValue::number(-1)), TransformerValue::image("nothing"));
    EXPECT_FALSE(applicationImage("PAR").isNull());
    EXPECT_FALSE(applicationImage("TND Background").isNull());
    EXPECT_TRUE(applicationImage("../icons/PAR").isNull());
    EXPECT_TRUE(applicationImage("par").isNull());
}

// Opening and saving show the wait cursor while they work, seen from inside the work (the link
// identifiers that a loaded profile draws, the clock that the completion before a save reads);
// their questions show the ordinary pointer; and no cursor of theirs is left behind, whether they
// succeed or fail.
TEST_F(OpenAndSave, TheWaitCursorShowsWhileAFileIsOpenedOrSaved) {
    QTemporaryDir dir;
    const auto cursor = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::BlankCursor;  // blank: no cursor of the application's own
    };
    std::vector<Qt::CursorShape> seen;
    std::uint32_t draws = 0;
    struct Hooks {
        std::function<std::uint32_t()> random;
        std::function<platform::TimePoint()> clock;
        ~Hooks() {
            platform::setRandomSource(random);
            platform::setClockSource(clock);
        }
    } previous{platform::setRandomSource([&] {
                   seen.push_back(cursor());
                   return ++draws * 2654435761u;
               }),
               platform::setClockSource([&] {
                   seen.push_back(cursor());
                   return std::chrono::system_clock::now();
               })};
    const auto whileWorking = [&] {
        std::set<Qt::CursorShape> shapes(seen.begin(), seen.end());
        seen.clear();
        return shapes;
    };
    using Shapes = std::set<Qt::CursorShape>;

    auto doc = controller->openDocumentWithContentsOfFile(copyOf(dir, "StudioSpot.ZoCtrl"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(whileWorking(), Shapes{Qt::WaitCursor});
    EXPECT_EQ(cursor(), Qt::BlankCursor);

    doc->document().profile()->setName("Stage Spot");
    controller->endEventGroups();
    EXPECT_TRUE(controller->saveDocument(*doc));
    EXPECT_EQ(whileWorking(), Shapes{Qt::WaitCursor});
    EXPECT_EQ(cursor(), Qt::BlankCursor);

    // A failed save: the error is shown with the ordinary pointer.
    doc->document().profile()->setName(platform::Text());
    controller->endEventGroups();
    EXPECT_FALSE(controller->saveDocument(*doc));
    EXPECT_EQ(whileWorking(), Shapes{Qt::WaitCursor});
    EXPECT_EQ(cursor(), Qt::BlankCursor);
    ASSERT_NE(childNamed<QMessageBox>(doc->window(), "alert"), nullptr);
    QTest::mouseClick(childNamed<QAbstractButton>(doc->window(), "alternateButton"), Qt::LeftButton);

    // A question asked while opening shows the ordinary pointer.
    Qt::CursorShape asking = Qt::BlankCursor;
    whenModalShown([&](QWidget* modal) {
        asking = cursor();
        QTest::mouseClick(childNamed<QAbstractButton>(modal, "alternateButton"), Qt::LeftButton);  // Edit
    });
    EXPECT_TRUE(controller->openDocumentWithContentsOfFile(kSamples + "AuraWash.ZoCtrl"));
    EXPECT_EQ(asking, Qt::ArrowCursor);
    EXPECT_EQ(whileWorking(), Shapes{Qt::WaitCursor});
    EXPECT_EQ(cursor(), Qt::BlankCursor);

    // A file that cannot be opened.
    QFile junk(dir.filePath("junk.ZoProf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a bundle");
    junk.close();
    EXPECT_FALSE(controller->openDocumentWithContentsOfFile(junk.fileName()));
    EXPECT_EQ(cursor(), Qt::BlankCursor);
}

namespace {

// The sample StudioSpot, changed by `edit` (applied to its XML), in the folder under `name`.
QString studioSpotVariant(const QTemporaryDir& dir, const QString& name, const std::function<void(QByteArray&)>& edit) {
    QByteArray xml = contentsOf(kSamples + "StudioSpot.ZoCtrl");
    edit(xml);
    return fileIn(dir, name, xml);
}

// Opens a profile of this editor's own, which asks nothing, and waits for its window to be active;
// null when it did not open as such.
std::shared_ptr<TindraDocument> openOwnProfile(DocumentController& controller, const QString& path) {
    auto doc = controller.openDocumentWithContentsOfFile(path);
    if (!doc || !QTest::qWaitForWindowActive(doc->window()) || !doc->document().profile()->isBasicProfile())
        return nullptr;
    return doc;
}

// Runs `answer` on the next message box once it is shown, also while another modal dialog (the
// save panel) stays open below it. The poll it returns waits until then, unless it is deleted.
QPointer<QTimer> whenMessageBoxShown(std::function<void(QMessageBox*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(box);
    });
    poll->start();
    return poll;
}

// Types a name into the open save panel and presses Return: `question` is then the replace
// question's text, or empty when none was asked; it is answered with `replace`. A panel still open
// after that is cancelled.
void typeIntoSavePanel(QFileDialog* panel, const QString& folder, const QString& name, bool replace, QString* question) {
    panel->setDirectory(folder);
    auto* field = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    question->clear();
    const QPointer<QTimer> poll = whenMessageBoxShown([replace, question](QMessageBox* box) {
        *question = box->text();
        QTest::mouseClick(box->button(replace ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    });
    QTest::keyClick(field, Qt::Key_Return);
    // No question was asked: nothing waits for one, which would answer a later message box into
    // `question` when it is gone.
    if (poll) poll->deleteLater();
    if (panel->isVisible()) QTest::keyClick(panel, Qt::Key_Escape);
}

} // namespace

// A profile of this editor's own that stands inside other elements opens without a question; its
// save cannot write those elements, so Ctrl+S goes to the save panel and the file stays as it was.
// The profile saved under a new name holds the edit, and is then saved in place.
TEST_F(OpenAndSave, AProfileInsideOtherElementsIsSavedUnderANewName) {
    QTemporaryDir dir;
    const QString path = studioSpotVariant(dir, "Wrapped.ZoCtrl", [](QByteArray& xml) {
        const int at = int(xml.indexOf("<profile "));
        xml.insert(at, "<export><note>keep me</note>\n");
        xml.append("<tail/></export>\n");
    });
    const QByteArray opened = contentsOf(path);
    auto doc = openOwnProfile(*controller, path);
    ASSERT_TRUE(doc);
    DocumentWindow* window = doc->window();
    auto* shortName = childNamed<QLineEdit>(window, "shortNameTextField");
    ASSERT_NE(shortName, nullptr);
    type(shortName, "SSp");

    // Ctrl+S shows the panel: cancelled, nothing is written.
    bool panelShown = false;
    whenModalShown([&](QWidget* modal) {
        panelShown = modal->objectName() == "savePanel";
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::keyClick(shortName, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(contentsOf(path), opened);
    EXPECT_TRUE(window->isWindowModified());

    // Saved under a new name: the bare profile with the edit; the wrapped file is untouched.
    answerSavePanel(dir.filePath("Studio Spot 2"));
    window->menuAction("saveDocument")->trigger();
    const QString saved = dir.filePath("Studio Spot 2.ZoCtrl");
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(contentsOf(saved).contains("short_name=\"SSp\""));
    EXPECT_FALSE(contentsOf(saved).contains("keep me"));
    EXPECT_EQ(contentsOf(path), opened);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->windowTitle(), "Studio Spot 2.ZoCtrl[*]");
    EXPECT_EQ(doc->document().determineProperSaveAction(), MyDocument::SaveAction::Save);
    ASSERT_TRUE(controller->closeDocument(*doc));
}

// A file that holds two profiles side by side is refused when it is opened, with the reason, and
// stays as it was; the profiles are never mixed into one.
TEST_F(OpenAndSave, AFileOfTwoProfilesIsRefusedWithItsReason) {
    QTemporaryDir dir;
    const QString path = studioSpotVariant(dir, "Two.ZoCtrl", [](QByteArray& xml) {
        xml.insert(int(xml.indexOf("<profile ")), "<export>\n");
        xml.append("<profile name=\"Wash 7\" manufacturer=\"Basic Profile\"><mappings>"
                   "<param param_name=\"Zoom\" dmx_channel=\"19\"/></mappings></profile>\n</export>\n");
    });
    const QByteArray before = contentsOf(path);
    QString detail;
    whenModalShown([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) detail = box->informativeText();
        QTest::mouseClick(childNamed<QAbstractButton>(modal, "defaultButton"), Qt::LeftButton);
    });
    QString error;
    EXPECT_FALSE(controller->openDocumentReportingError(path, &error));
    EXPECT_TRUE(detail.contains("it holds more than one profile")) << detail.toStdString();
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_EQ(contentsOf(path), before);
}

// The completion of a save adds the Tilt that goes with Pan. Right after Ctrl+S the window is not
// marked; Ctrl+Z takes back the user's own edit and leaves Tilt whole, the window is marked, and
// Ctrl+W asks whether to save.
TEST_F(OpenAndSave, WhatASaveCompletesIsNoStepToUndo) {
    QTemporaryDir dir;
    // Without Tilt, as this editor writes it: the parameter and its encoder.
    const QString path = studioSpotVariant(dir, "NoTilt.ZoCtrl", [](QByteArray& xml) {
        const int at = int(xml.indexOf("\t\t<param param_name=\"Tilt\""));
        xml.remove(at, int(xml.indexOf("</param>\n", at)) + 9 - at);
        const int encoder = int(xml.indexOf("\t\t<encoder value_id=\"IGNORE_sampleTil001\""));
        xml.remove(encoder, int(xml.indexOf("</encoder>\n", encoder)) + 11 - encoder);
    });
    auto doc = controller->openDocumentWithContentsOfFile(path);
    ASSERT_TRUE(doc);
    DocumentWindow* window = doc->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(doc->document().profile()->mappings()->tiltParam(), nullptr);
    auto* shortName = childNamed<QLineEdit>(window, "shortNameTextField");
    ASSERT_NE(shortName, nullptr);

    // Typed and saved in one go: Ctrl+S ends the field's editing.
    shortName->setFocus();
    shortName->selectAll();
    QTest::keyClicks(shortName, "SSp");
    QTest::keyClick(shortName, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(childNamed<QMessageBox>(window, "alert"), nullptr) << "the save went through";
    EXPECT_TRUE(contentsOf(path).contains("param_name=\"Tilt\""));
    EXPECT_TRUE(contentsOf(path).contains("short_name=\"SSp\""));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(doc->isDocumentEdited());

    QTest::keyClick(shortName, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(shortName->text(), "StSpot");
    const auto tilt = doc->document().profile()->mappings()->tiltParam();
    ASSERT_NE(tilt, nullptr);
    EXPECT_EQ(tilt->param_name(), "Tilt");
    EXPECT_EQ(tilt->dmx_channel(), "0");
    EXPECT_NE(paramRowOnChannel(window, "0"), nullptr);
    EXPECT_TRUE(window->isWindowModified());

    QString question;
    answerNextAlert("alternateButton", &question);  // Cancel
    QTest::keyClick(shortName, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(question, "Do you want to save the changes made to the document “NoTilt.ZoCtrl”?");
    EXPECT_EQ(controller->documents().size(), 1u);
}

// A bundle packed from a folder of the user's (their own icon under a built-in icon's name, and
// notes), opened and saved in place: every file of the bundle stays, the user's icon wins over
// the built-in one, and the built-in models are added where the bundle has none.
TEST_F(OpenAndSave, ABundleSavedInPlaceKeepsItsOwnFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Studio"));
    copyOf(dir, "StudioSpot.ZoCtrl");
    ASSERT_TRUE(QFile::rename(dir.filePath("StudioSpot.ZoCtrl"), dir.filePath("Studio/StudioSpot.ZoCtrl")));
    const QByteArray icon = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>";
    fileIn(dir, "Studio/MovingHeadSpot.svg", icon);
    fileIn(dir, "Studio/notes.txt", "rigging notes");
    const QString path = dir.filePath("Studio.ZoProf");
    std::string why;
    ASSERT_TRUE(ZoZazuduzUzovoru::bundlePath(QFile::encodeName(dir.filePath("Studio")).toStdString(),
                                             QFile::encodeName(path).toStdString(), {}, &why))
        << why;

    auto doc = controller->openDocumentWithContentsOfFile(path);
    ASSERT_TRUE(doc);
    DocumentWindow* window = doc->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* shortName = childNamed<QLineEdit>(window, "shortNameTextField");
    ASSERT_NE(shortName, nullptr);
    type(shortName, "SSp");
    QTest::keyClick(shortName, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(childNamed<QMessageBox>(window, "alert"), nullptr) << "saved without a word";
    EXPECT_FALSE(window->isWindowModified());

    const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(files);
    const auto text = [&](const char* key) {
        const platform::ArchiveValue* v = files->find(key);
        return v && v->data() ? QByteArray(reinterpret_cast<const char*>(v->data()->data()), qsizetype(v->data()->size()))
                              : QByteArray("<none>");
    };
    EXPECT_EQ(text("MovingHeadSpot.svg"), icon);
    EXPECT_EQ(text("notes.txt"), "rigging notes");
    EXPECT_TRUE(text("StudioSpot.ZoCtrl").contains("short_name=\"SSp\""));
    for (const char* model : {"Generic Spot Medium Whole.dwg", "Generic Spot Medium Head.dwg",
                              "Generic Spot Medium Base.dwg", "Generic Spot Medium Yoke.dwg"})
        EXPECT_NE(text(model), "<none>") << model;
    ASSERT_TRUE(controller->closeDocument(*doc));
}

// The save panel asks about exactly the file it writes: a name with a dot gets the type's
// extension before the question, "No" writes nothing, "Yes" replaces that file; a name that ends in
// another type's extension is asked about, and written, with the chosen type's extension.
TEST_F(OpenAndSave, TheSavePanelAsksAboutTheFileItWrites) {
    QTemporaryDir dir;
    auto doc = controller->openDocumentWithContentsOfFile(copyOf(dir, "StudioSpot.ZoCtrl"));
    ASSERT_TRUE(doc);
    const QString existing = fileIn(dir, "Spot v1.5.ZoCtrl", "an older profile");
    const QString binary = fileIn(dir, "X.ZoPBin", "a binary profile");

    const struct {
        QString typed;
        bool replace;
        QString asked;    // the question, or empty when none is asked
        QString written;  // the file written, or empty when nothing is
    } cases[] = {
        {"Spot v1.5", false, "Spot v1.5.ZoCtrl already exists.\nDo you want to replace it?", ""},
        {"Spot v1.5", true, "Spot v1.5.ZoCtrl already exists.\nDo you want to replace it?", existing},
        {"X.ZoPBin", false, "", dir.filePath("X.ZoPBin.ZoCtrl")},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.filePath("X.ZoPBin.ZoCtrl"));
        fileIn(dir, "Spot v1.5.ZoCtrl", "an older profile");
        QString question;
        whenModalShown([&](QWidget* modal) {
            auto* panel = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(panel, nullptr);
            typeIntoSavePanel(panel, dir.path(), c.typed, c.replace, &question);
        });
        const bool saved = controller->saveDocumentAs(*doc);
        EXPECT_EQ(question, c.asked) << c.typed.toStdString();
        EXPECT_EQ(saved, !c.written.isEmpty()) << c.typed.toStdString();
        EXPECT_EQ(contentsOf(existing) == "an older profile", c.written != existing) << c.typed.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(contentsOf(c.written).contains("name=\"Studio Spot\"")) << c.typed.toStdString();
            EXPECT_EQ(doc->filePath(), c.written);
        }
        EXPECT_EQ(contentsOf(binary), "a binary profile");
    }
}

namespace {

// Types into the window's short name field, presses Ctrl+S and cancels the save panel: whether the
// panel was shown.
bool ctrlSShowsThePanel(DocumentWindow* window) {
    auto* shortName = childNamed<QLineEdit>(window, "shortNameTextField");
    if (!shortName) return false;
    shortName->setFocus();
    shortName->selectAll();
    QTest::keyClicks(shortName, "SSp");
    bool panelShown = false;
    const QPointer<QTimer> poll = whenModalShown([&](QWidget* modal) {
        panelShown = modal->objectName() == "savePanel";
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::keyClick(shortName, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    delete poll.data();  // nothing waits for a panel that was not shown
    return panelShown;
}

} // namespace

// A profile of this editor's own that holds what its model does not keep opens without a
// question; its save would cut the file down, so Ctrl+S goes to the save panel, and the file
// stays as it was.
TEST_F(OpenAndSave, AProfileHoldingWhatTheEditorDoesNotKeepIsNotCutDown) {
    QTemporaryDir dir;
    const struct {
        QString name;
        std::function<void(QByteArray&)> edit;
    } cases[] = {
        {"Extras.ZoCtrl", [](QByteArray& xml) { xml.replace("\t<mappings", "\t<extras><note>keep me</note></extras>\n\t<mappings"); }},
        {"Palette.ZoCtrl",
         [](QByteArray& xml) {
             xml.replace("tags=\"spot\"", "tags=\"spot\" maker_code=\"7\"");
             xml.replace("\t<mappings", "\t<palette name=\"Red\"/>\n\t<mappings");
         }},
        {"Comment.ZoCtrl", [](QByteArray& xml) { xml.replace("\t<mappings", "\t<!-- checked by hand -->\n\t<mappings"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = studioSpotVariant(dir, c.name, c.edit);
        const QByteArray opened = contentsOf(path);
        auto doc = openOwnProfile(*controller, path);
        ASSERT_TRUE(doc);
        DocumentWindow* window = doc->window();
        EXPECT_TRUE(ctrlSShowsThePanel(window));
        EXPECT_EQ(contentsOf(path), opened);
        EXPECT_TRUE(window->isWindowModified());
    }
}

// A profile that refers to an entity whose text is in a DTD, which is never read: opening says
// so, Ctrl+S goes to the save panel, and the file keeps its reference.
TEST_F(OpenAndSave, AnEntityThatCannotBeResolvedIsReportedAndNotSavedAway) {
    QTemporaryDir dir;
    const auto withEntity = [](QByteArray& xml) {
        xml.insert(int(xml.indexOf("<profile ")), "<!DOCTYPE profile SYSTEM \"console.dtd\">\n");
        const int start = int(xml.indexOf("<comment>")) + 9;
        xml.replace(start, int(xml.indexOf("</comment>")) - start, "Made by &maker; in 2010");
    };
    const QString basic = studioSpotVariant(dir, "Entity.ZoCtrl", withEntity);
    QByteArray aura = contentsOf(kSamples + "AuraWash.ZoCtrl");
    withEntity(aura);
    const QString sanctioned = fileIn(dir, "AuraEntity.ZoCtrl", aura);

    for (const QString& path : {basic, sanctioned}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray opened = contentsOf(path);
        ASSERT_TRUE(opened.contains("&maker;"));
        QString message, detail;
        QPointer<QTimer> entityAlert;
        const auto answerEntityAlert = [&] {
            entityAlert = whenModalShown([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    message = box->text();
                    detail = box->informativeText();
                }
                QTest::mouseClick(childNamed<QAbstractButton>(modal, "defaultButton"), Qt::LeftButton);
            });
        };
        if (path == sanctioned) {
            whenModalShown([&](QWidget* modal) {  // "Open As..": "Edit", then the entity alert
                answerEntityAlert();
                QTest::mouseClick(childNamed<QAbstractButton>(modal, "alternateButton"), Qt::LeftButton);
            });
        } else {
            answerEntityAlert();
        }
        auto doc = controller->openDocumentWithContentsOfFile(path);
        delete entityAlert.data();  // nothing waits for an alert that was not shown
        ASSERT_TRUE(doc);
        EXPECT_EQ(message, "The profile \"" + QFileInfo(path).fileName() + "\" refers to entities whose text it does not hold.");
        EXPECT_TRUE(detail.startsWith("The text of &maker; is in a DTD or another file")) << detail.toStdString();
        DocumentWindow* window = doc->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(ctrlSShowsThePanel(window));
        EXPECT_EQ(contentsOf(path), opened);
        EXPECT_TRUE(window->isWindowModified());
    }
}
