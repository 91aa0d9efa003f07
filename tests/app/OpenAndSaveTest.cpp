// Opening and saving through the window, as a person would: the Open and Save commands, the
// profile-selection sheet, the "Open As.." alert, the save panel, and the file on disk afterwards.

#include "AppTestSupport.h"
#include "SaveStageHook.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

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
#include "platform/XmlContent.h"
#include "FakeDocument.h"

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
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);  // the save's completion
    EXPECT_TRUE(window->isWindowModified());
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

// The folder "Studio" in `dir`, holding a copy of the sample StudioSpot.ZoCtrl, and the files
// given (path below the folder, bytes).
void makeStudioFolder(const QTemporaryDir& dir, const std::vector<std::pair<QString, QByteArray>>& files) {
    QDir(dir.path()).mkpath("Studio");
    QFile::copy(kSamples + "StudioSpot.ZoCtrl", dir.filePath("Studio/StudioSpot.ZoCtrl"));
    QFile::setPermissions(dir.filePath("Studio/StudioSpot.ZoCtrl"), QFile::ReadOwner | QFile::WriteOwner);
    for (const auto& [name, bytes] : files) {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath("Studio/" + name)).path());
        fileIn(dir, "Studio/" + name, bytes);
    }
}

// Packs the folder "Studio" of `dir` with the bundler into Studio.ZoProf beside it, opens the
// bundle, lets `edit` type into the short name's field and saves with Ctrl+S. The document, whose
// save went through without an alert, or null.
std::shared_ptr<TindraDocument> packOpenEditAndSave(DocumentController& controller, const QTemporaryDir& dir,
                                                    const std::function<void(QLineEdit*)>& edit) {
    std::string why;
    if (!ZoZazuduzUzovoru::bundlePath(QFile::encodeName(dir.filePath("Studio")).toStdString(),
                                      QFile::encodeName(dir.filePath("Studio.ZoProf")).toStdString(), {}, &why)) {
        ADD_FAILURE() << "not packed: " << why;
        return nullptr;
    }
    auto doc = controller.openDocumentWithContentsOfFile(dir.filePath("Studio.ZoProf"));
    if (!doc || !QTest::qWaitForWindowActive(doc->window())) {
        ADD_FAILURE() << "not opened";
        return nullptr;
    }
    auto* shortName = childNamed<QLineEdit>(doc->window(), "shortNameTextField");
    if (!shortName) {
        ADD_FAILURE() << "no short name field";
        return nullptr;
    }
    edit(shortName);
    QTest::keyClick(shortName, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(childNamed<QMessageBox>(doc->window(), "alert"), nullptr) << "saved in place without a word";
    EXPECT_FALSE(doc->window()->isWindowModified());
    return doc;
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
// save panel) stays open below it. The answer waits until it is given, or its timer is deleted
// (at the latest with its test).
QTimer* whenMessageBoxShown(std::function<void(QMessageBox*)> answer) {
    auto* poll = new QTimer(&dialogPollers());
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
    const QPointer<QTimer> answering = whenMessageBoxShown([replace, question](QMessageBox* box) {
        *question = box->text();
        QTest::mouseClick(box->button(replace ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    });
    QTest::keyClick(field, Qt::Key_Return);
    // No question was asked: the answer is for no later message box (of another test).
    if (answering && answering->isActive()) delete answering.data();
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

// A bundle packed from a folder of the user's (their own icon under a built-in icon's name, and
// notes), opened and saved in place: every file of the bundle stays, the user's icon wins over
// the built-in one, and the built-in models are added where the bundle has none.
TEST_F(OpenAndSave, ABundleSavedInPlaceKeepsItsOwnFiles) {
    QTemporaryDir dir;
    const QByteArray icon = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>";
    makeStudioFolder(dir, {{"MovingHeadSpot.svg", icon}, {"notes.txt", "rigging notes"}});
    const QString path = dir.filePath("Studio.ZoProf");
    auto doc = packOpenEditAndSave(*controller, dir, [](QLineEdit* field) { type(field, "SSp"); });
    ASSERT_TRUE(doc);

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

// A maintainer's folder packed with the bundler: the profile, a private file, a script, an empty
// folder, and other XMLs beside the profile (a profile inside another element, a changelog).
// Opened, edited and saved with Ctrl+S: the bundle's listing still names every file, and unpacked,
// the private file is private, the script runs, the empty folder is there and the XMLs are as
// they were.
TEST_F(OpenAndSave, ABundleSavedInPlaceKeepsItsOtherXmlsModesAndFolders) {
    QTemporaryDir dir;
    const QByteArray aura = contentsOf(kSamples + "AuraWash.ZoCtrl");
    const QByteArray wrapped = "<?xml version=\"1.0\"?>\n<export>\n" + aura.mid(aura.indexOf("<profile ")) + "</export>\n";
    const QByteArray changelog = "<changelog><entry>v2</entry></changelog>\n";
    makeStudioFolder(dir, {{"WrappedWash.ZoCtrl", wrapped},
                           {"changes.ZoCtrl", changelog},
                           {"readme.txt", "private notes"},
                           {"tools/run.sh", "#!/bin/sh\n"}});
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("Studio/readme.txt")).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("Studio/tools/run.sh")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("Studio/StudioSpot.ZoCtrl")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath("Studio/empty_folder"));
    const std::string path = QFile::encodeName(dir.filePath("Studio.ZoProf")).toStdString();
    auto doc = packOpenEditAndSave(*controller, dir, [](QLineEdit* field) { type(field, "SSp"); });
    ASSERT_TRUE(doc);

    ZoZazuduzUzovoru bundler;
    const std::string listing = bundler.listBundleContents(path);
    for (const char* file : {"StudioSpot.ZoCtrl", "WrappedWash.ZoCtrl", "changes.ZoCtrl", "readme.txt", "tools/run.sh"})
        EXPECT_NE(listing.find(std::string("  ") + file + "\n"), std::string::npos) << file << " in\n" << listing;

    std::string why;
    ASSERT_TRUE(ZoZazuduzUzovoru::unbundlePath(path, QFile::encodeName(dir.filePath("out")).toStdString(), {}, &why))
        << why;
    const auto modeOf = [&](const char* file) {
        struct stat st {};
        return ::stat(QFile::encodeName(dir.filePath(QString("out/Studio/") + file)).constData(), &st) == 0
                   ? st.st_mode & 07777
                   : 01000000u;
    };
    EXPECT_EQ(modeOf("readme.txt"), 0600u);
    EXPECT_EQ(modeOf("tools/run.sh"), 0755u);
    EXPECT_EQ(modeOf("StudioSpot.ZoCtrl"), 0600u) << "the XML the save rewrote keeps the mode of the entry it replaced";
    EXPECT_TRUE(QFileInfo(dir.filePath("out/Studio/empty_folder")).isDir());
    EXPECT_EQ(contentsOf(dir.filePath("out/Studio/WrappedWash.ZoCtrl")), wrapped);
    EXPECT_EQ(contentsOf(dir.filePath("out/Studio/changes.ZoCtrl")), changelog);
    EXPECT_TRUE(contentsOf(dir.filePath("out/Studio/StudioSpot.ZoCtrl")).contains("short_name=\"SSp\""));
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

// Another program rewrites the file (a colleague's pull, a second editor): new bytes, and a
// modification time a minute later than the file had.
void rewriteLater(const QString& path, const QByteArray& bytes) {
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    const auto before = std::filesystem::last_write_time(file);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    std::filesystem::last_write_time(file, before + std::chrono::minutes(1));
}

// The window comes forward again, as a click on it brings it (the offscreen platform gives the
// activation back to no window when a question closes).
bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QString changedElsewhereQuestion(const QString& name) {
    return "The file “" + name +
           "” has been changed by another application since it was opened or saved. Do you want to save it anyway?";
}

// AuraWash opened with "Edit" and renamed "Aura A" in its window; another program's version of
// its file adds a service log.
class EditedInAWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        path = copyOf(dir, "AuraWash.ZoCtrl");
        doc = openSanctioned(*controller, path, "alternateButton");  // "Edit"
        ASSERT_TRUE(doc);
        window = doc->window();
        name = childNamed<QLineEdit>(window, "nameTextField");
        ASSERT_NE(name, nullptr);
        type(name, "Aura A");
        theirs = contentsOf(path);
        theirs.insert(int(theirs.lastIndexOf("</profile>")), "\t<service_log>LAMP REPLACED</service_log>\n");
    }
    void TearDown() override {
        doc.reset();
        AppTest::TearDown();
    }
    // The names in the file's folder that are not the file: a save's temporary left behind.
    QStringList strays() const {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll("AuraWash.ZoCtrl");
        return names;
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<TindraDocument> doc;
    DocumentWindow* window = nullptr;
    QLineEdit* name = nullptr;
    QByteArray theirs;  // the file as the other program leaves it
};

// The same, with the other program's change made before any save.
class ChangedElsewhere : public EditedInAWindow {
protected:
    void SetUp() override {
        EditedInAWindow::SetUp();
        if (!HasFatalFailure()) rewriteLater(path, theirs);
    }
};

// The same, with the other program's change made while a save runs: once (`pending`), when the
// save's temporary is whole (`stage` TemporaryWritten) or right after its rename (Replaced).
class ChangedWhileSaving : public EditedInAWindow {
protected:
    platform::SaveStage stage = platform::SaveStage::TemporaryWritten;
    bool pending = false;
    SaveStageHook other{[this](platform::SaveStage now, const std::string& target) {
        if (!pending || now != stage) return;
        pending = false;
        EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(target)), path);
        rewriteLater(path, theirs);
    }};
};

} // namespace

// Ctrl+S asks before it replaces the file. "Cancel", or Escape, writes nothing and leaves the
// window marked; "Save Anyway" writes; the next Ctrl+S replaces the editor's own save unasked.
TEST_F(ChangedElsewhere, SaveReplacesTheFileOnlyWhenTheUserSaysSo) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        QString question;
        whenMessageBoxShown([&](QMessageBox* box) {
            question = box->text();
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(childNamed<QAbstractButton>(box, "alternateButton"), Qt::LeftButton);
        });
        QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(question, changedElsewhereQuestion("AuraWash.ZoCtrl"));
        EXPECT_EQ(contentsOf(path), theirs) << "nothing written";
        EXPECT_TRUE(window->isWindowModified());
        ASSERT_TRUE(activate(window));
    }

    QString question;
    answerNextAlert("defaultButton", &question);  // Save Anyway
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(question, changedElsewhereQuestion("AuraWash.ZoCtrl"));
    EXPECT_TRUE(contentsOf(path).contains("name=\"Aura A\""));
    EXPECT_FALSE(window->isWindowModified());
    ASSERT_TRUE(activate(window));

    type(name, "Aura B");
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(childNamed<QMessageBox>(window, "alert"), nullptr) << "the editor's own save is replaced unasked";
    EXPECT_TRUE(contentsOf(path).contains("name=\"Aura B\""));
    EXPECT_FALSE(window->isWindowModified());
    ASSERT_TRUE(controller->closeDocument(*doc));
}

// Closing or quitting with "Save" goes through the same question: "Cancel" there cancels the
// close or the quit and writes nothing; "Save Anyway" writes and the window closes.
TEST_F(ChangedElsewhere, CloseAndQuitWithSaveAskTheSameQuestion) {
    // "Save" to the close's question, then the answer to the changed file's question.
    const auto saveThen = [](const char* answer, QString* question) {
        whenMessageBoxShown([answer, question](QMessageBox* box) {
            answerNextAlert(answer, question);
            QTest::mouseClick(childNamed<QAbstractButton>(box, "defaultButton"), Qt::LeftButton);  // Save
        });
    };
    QString question;
    saveThen("alternateButton", &question);  // Cancel
    QTest::keyClick(name, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(question, changedElsewhereQuestion("AuraWash.ZoCtrl"));
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(contentsOf(path), theirs);

    question.clear();
    saveThen("alternateButton", &question);  // Cancel
    EXPECT_FALSE(controller->terminate());
    EXPECT_EQ(question, changedElsewhereQuestion("AuraWash.ZoCtrl"));
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_EQ(contentsOf(path), theirs);

    question.clear();
    saveThen("defaultButton", &question);  // Save Anyway
    ASSERT_TRUE(activate(window));
    QTest::keyClick(name, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(question, changedElsewhereQuestion("AuraWash.ZoCtrl"));
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_TRUE(contentsOf(path).contains("name=\"Aura A\""));
}

// A change that another program makes while Ctrl+S saves (after the temporary is written, before
// the rename) is asked about with the same question. "Cancel" leaves the other program's bytes
// and the window marked, and the next Ctrl+S asks again; "Save Anyway" writes. A change made
// right after the rename is not taken for the save: the next Ctrl+S asks about it.
TEST_F(ChangedWhileSaving, CtrlSReplacesAChangeMadeDuringTheSaveOnlyWhenTheUserSaysSo) {
    // Ctrl+S, with the question it asks (if any) answered by the button: the question.
    const auto ctrlS = [this](const char* button) {
        QString question;
        answerNextAlert(button, &question);
        QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        qDeleteAll(dialogPollers().children());
        return question;
    };
    const QString asked = changedElsewhereQuestion("AuraWash.ZoCtrl");
    const struct {
        const char* step;
        QString typed;            // empty: nothing typed before the save
        bool changeDuringSave;    // once the temporary is written
        const char* answer;
        bool saved;
    } steps[] = {
        {"changed during the save, Cancel", "", true, "alternateButton", false},
        {"the next Ctrl+S asks before it saves, Save Anyway", "", false, "defaultButton", true},
        {"changed during the save again, Save Anyway", "Aura B", true, "defaultButton", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (!s.typed.isEmpty()) type(name, s.typed);
        pending = s.changeDuringSave;
        EXPECT_EQ(ctrlS(s.answer), asked);
        EXPECT_FALSE(pending);
        EXPECT_TRUE(strays().isEmpty()) << strays().join(", ").toStdString();
        if (s.saved)
            EXPECT_TRUE(contentsOf(path).contains("name=\"" + (s.typed.isEmpty() ? QByteArray("Aura A") : s.typed.toUtf8()) + "\""));
        else
            EXPECT_EQ(contentsOf(path), theirs) << "nothing written";
        EXPECT_EQ(window->isWindowModified(), !s.saved);
        EXPECT_EQ(doc->document().fileChangedOnDisk(), !s.saved);
        ASSERT_TRUE(activate(window));
    }

    // Changed right after the rename: the save itself asks nothing, the next one does.
    type(name, "Aura C");
    stage = platform::SaveStage::Replaced;
    pending = true;
    EXPECT_EQ(ctrlS("alternateButton"), "") << "the save asks nothing";
    EXPECT_FALSE(pending);
    EXPECT_EQ(contentsOf(path), theirs);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(doc->document().fileChangedOnDisk());
    type(name, "Aura D");
    EXPECT_EQ(ctrlS("alternateButton"), asked);
    EXPECT_EQ(contentsOf(path), theirs);
    EXPECT_TRUE(window->isWindowModified());
    ASSERT_TRUE(activate(window));
    answerNextAlert("otherButton");  // Don't Save
    ASSERT_TRUE(controller->closeDocument(*doc));
}

// Closing with "Save" saves the same way: a change made during that save is asked about, and
// "Cancel" writes nothing and keeps the window open.
TEST_F(ChangedWhileSaving, CloseWithSaveAsksAboutAChangeMadeDuringTheSave) {
    QString question;
    pending = true;
    whenMessageBoxShown([&question](QMessageBox* box) {
        answerNextAlert("alternateButton", &question);  // Cancel
        QTest::mouseClick(childNamed<QAbstractButton>(box, "defaultButton"), Qt::LeftButton);  // Save
    });
    QTest::keyClick(name, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(pending);
    EXPECT_EQ(question, changedElsewhereQuestion("AuraWash.ZoCtrl"));
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(contentsOf(path), theirs);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(", ").toStdString();
}

// Two windows on one file: Save As in the second replaces the file the first has open. The
// first window's next Ctrl+S asks before it replaces the second's save; the second window saves
// in place again unasked, the file being its own save.
TEST_F(OpenAndSave, ASaveAsOverAFileAnotherWindowHasOpenIsAskedAboutInThatWindow) {
    QTemporaryDir dir;
    const QString path = copyOf(dir, "StudioSpot.ZoCtrl");
    auto first = controller->openDocumentWithContentsOfFile(path);
    auto second = controller->openDocumentWithContentsOfFile(fileIn(dir, "Other.ZoCtrl", contentsOf(path)));
    ASSERT_TRUE(first && second && first != second);
    auto* firstShort = childNamed<QLineEdit>(first->window(), "shortNameTextField");
    auto* secondShort = childNamed<QLineEdit>(second->window(), "shortNameTextField");
    ASSERT_TRUE(firstShort && secondShort);

    type(secondShort, "Two");
    QString replace;
    whenModalShown([&](QWidget* modal) {
        auto* panel = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(panel, nullptr);
        typeIntoSavePanel(panel, dir.path(), "StudioSpot", true, &replace);
    });
    ASSERT_TRUE(controller->saveDocumentAs(*second));
    EXPECT_EQ(replace, "StudioSpot.ZoCtrl already exists.\nDo you want to replace it?");
    const QByteArray secondSave = contentsOf(path);
    ASSERT_TRUE(secondSave.contains("short_name=\"Two\""));

    ASSERT_TRUE(activate(first->window()));
    type(firstShort, "One");
    QString question;
    answerNextAlert("alternateButton", &question);  // Cancel
    QTest::keyClick(firstShort, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(question, changedElsewhereQuestion("StudioSpot.ZoCtrl"));
    EXPECT_EQ(contentsOf(path), secondSave);
    EXPECT_TRUE(first->window()->isWindowModified());

    ASSERT_TRUE(activate(second->window()));
    type(secondShort, "Deux");
    QTest::keyClick(secondShort, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(childNamed<QMessageBox>(second->window(), "alert"), nullptr) << "the file is the second window's save";
    EXPECT_TRUE(contentsOf(path).contains("short_name=\"Deux\""));
    EXPECT_FALSE(second->window()->isWindowModified());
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

// A library profile opened with "Edit" and saved in place keeps its XML comments: those around
// and in the profile, and those inside its note, also after the note is retyped.
TEST_F(OpenAndSave, ASanctionedProfileSavedInPlaceKeepsItsComments) {
    QTemporaryDir dir;
    QByteArray aura = contentsOf(kSamples + "AuraWash.ZoCtrl");
    aura.replace("<profile ", "<!-- Corvel library, checked 2023-11 -->\n<profile ");
    aura.replace("  <mappings", "  <!-- channels as in the manual, rev. C -->\n  <mappings");
    aura.replace("\"Edit\" to change it in place", "\"Edit\"<!-- wording agreed with CVL --> to change it in place");
    const QString path = fileIn(dir, "AuraComments.ZoCtrl", aura);
    auto doc = openSanctioned(*controller, path, "alternateButton");  // "Edit"
    ASSERT_TRUE(doc);
    DocumentWindow* window = doc->window();
    const auto saveWithCtrlS = [&](QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        type(field, text);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(childNamed<QMessageBox>(window, "alert"), nullptr);
        EXPECT_FALSE(window->isWindowModified());
    };
    const char* const comments[] = {"<!-- Corvel library, checked 2023-11 -->", "<!-- channels as in the manual, rev. C -->",
                                    "<!-- wording agreed with CVL -->"};

    saveWithCtrlS(childNamed<QLineEdit>(window, "shortNameTextField"), "Aura2");
    QByteArray saved = contentsOf(path);
    EXPECT_TRUE(saved.contains("short_name=\"Aura2\"")) << saved.toStdString();
    for (const char* comment : comments) EXPECT_EQ(saved.count(comment), 1) << comment << "\n" << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"Edit\"<!-- wording agreed with CVL --> to change it in place")) << saved.toStdString();

    saveWithCtrlS(childNamed<QLineEdit>(window, "noteTextField"), "Retyped & checked");
    saved = contentsOf(path);
    for (const char* comment : comments) EXPECT_EQ(saved.count(comment), 1) << comment << "\n" << saved.toStdString();
    EXPECT_TRUE(saved.contains("<comment>Retyped &amp; checked<!-- wording agreed with CVL --></comment>"))
        << saved.toStdString();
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

namespace {

// Answers every question that opening a file asks, until deleted: "Edit" for a profile made
// elsewhere, the first profile of a bundle of several, and the default button of any other alert
// (a damaged profile, unresolved entities).
QPointer<QTimer> answerEveryOpeningQuestion() {
    auto* poll = new QTimer(&dialogPollers());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (modal->objectName() == "profileSelectSheet") {
            auto* table = childNamed<QTableWidget>(modal, "profileSelectionTable");
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
            QTest::mouseClick(childNamed<QAbstractButton>(modal, "Open"), Qt::LeftButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            const bool openAs = box->text() == "Create new profile based on this, or edit this one";
            if (auto* b = box->findChild<QAbstractButton*>(openAs ? "alternateButton" : "defaultButton"))
                QTest::mouseClick(b, Qt::LeftButton);
        }
    });
    poll->start();
    return poll;
}

// The file's content without its chronicle, which every save brings up to date.
QByteArray withoutChronicle(QByteArray xml) {
    const int start = int(xml.indexOf("<chronicle"));
    const int end = int(xml.indexOf("</chronicle>"));
    if (start >= 0 && end > start) xml.remove(start, end + int(strlen("</chronicle>")) - start);
    return xml;
}

} // namespace

// Every profile of the test fixtures and of the samples, opened in a window as a user opens it:
// the window's load leaves the profile as it was read, so that what a save in place of the
// unedited window writes (the model's own XML, or the merge onto the file) is what it would have
// been without the window. The one value the load works out anew is a channel count that is
// narrower than the channels in use, which every count that follows the channels is. Where a save
// in place could not keep the file, Ctrl+S goes to the save panel and the file stays as it was.
// The file a save in place writes reads back as the model the window shows; the samples come
// back with only their chronicle changed (and, for the library profile, the mark of its edit).
TEST_F(OpenAndSave, TheWindowsLoadLeavesEveryProfileAsItWasRead) {
    std::vector<std::filesystem::path> files;
    for (const char* root : {TINDRA_TEST_DATA, TINDRA_SOURCE_DIR "/resources/samples"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".ZoCtrl" || ext == ".ZoProf" || ext == ".ZoPBin") files.push_back(entry.path());
        }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u);
    int savedInPlace = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromStdString(file.filename().string()));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(file.string()), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray held = contentsOf(path);

        const QPointer<QTimer> answering = answerEveryOpeningQuestion();
        auto doc = controller->openDocumentWithContentsOfFile(path);
        delete answering.data();
        if (!doc) continue;  // a fixture that is no profile to open
        DocumentWindow* window = doc->window();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        MyDocument& shown = doc->document();
        EXPECT_FALSE(window->isWindowModified());

        // The same profile read without a window.
        MyDocument read;
        FakeAlertPresenter alerts;
        alerts.modalAnswer = 0;  // "Edit", and OK
        struct : ProfileChooserInterface {
            std::size_t index = 0;
            std::optional<std::size_t> chooseProfile(const std::vector<ProfileInfo>&) override { return index; }
        } chooser;
        chooser.index = shown.profileSelectionIndex();
        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(read.readFromPath(path.toStdString(), chooser, alerts, &error));
        ASSERT_EQ(read.profile()->isBasicProfile(), shown.profile()->isBasicProfile());

        if (shown.determineProperSaveAction() != MyDocument::SaveAction::Save) {
            EXPECT_TRUE(ctrlSShowsThePanel(window));
            EXPECT_EQ(contentsOf(path), held);
            answerNextAlert("otherButton");  // "Don't Save"
            ASSERT_TRUE(controller->closeDocument(*doc));
            continue;
        }
        std::string asShown, asRead;
        if (shown.profile()->isBasicProfile()) {
            asShown = shown.profile()->toXML(0);
            asRead = read.profile()->toXML(0);
            // The count of channels: kept, or worked out anew where it was narrower than the
            // channels in use.
            const ZoKemMapping* mapping = shown.profile()->mappings().get();
            const platform::Text count = mapping->number_of_dmx_channels();
            const platform::Text stored = read.profile()->mappings()->number_of_dmx_channels();
            if (!(count == stored)) {
                EXPECT_LT(stored.intValue(), count.intValue());
                EXPECT_EQ(count.intValue(), shown.maxDmxChannel());
                const std::string from = "number_of_dmx_channels=\"" + stored.str() + "\"";
                asRead.replace(asRead.find(from), from.size(), "number_of_dmx_channels=\"" + count.str() + "\"");
            }
        } else {
            asShown = ProfileMerge::mergeEdits(shown.profile(), held.toStdString()).xml;
            asRead = ProfileMerge::mergeEdits(read.profile(), held.toStdString()).xml;
        }
        EXPECT_EQ(asShown, asRead);

        // Ctrl+S saves in place; the file holds what the window shows. A profile that fails its
        // checks is not saved (the sheet says why), and the file stays as it was.
        window->menuAction("saveDocument")->trigger();
        QCoreApplication::processEvents();
        if (auto* sheet = childNamed<QMessageBox>(window, "alert"); sheet && sheet->isVisible()) {
            EXPECT_TRUE(window->isWindowModified());
            EXPECT_EQ(contentsOf(path), held);
            QTest::mouseClick(childNamed<QAbstractButton>(sheet, "defaultButton"), Qt::LeftButton);
            answerNextAlert("otherButton");  // "Don't Save"
            ASSERT_TRUE(controller->closeDocument(*doc));
            continue;
        }
        EXPECT_FALSE(window->isWindowModified());
        ++savedInPlace;
        QByteArray written = contentsOf(path);
        if (file.extension() == ".ZoProf") {
            const auto entries = ZoZazuduzUzovoru::dictionaryFromBundle(path.toStdString());
            ASSERT_TRUE(entries);
            const platform::ArchiveValue* xml = entries->find(shown.originalFileName().view());
            ASSERT_TRUE(xml && xml->data());
            written = QByteArray(reinterpret_cast<const char*>(xml->data()->data()), qsizetype(xml->data()->size()));
        }
        if (shown.profile()->isBasicProfile())
            EXPECT_EQ(written.toStdString(), shown.profile()->toXML(0));
        else
            EXPECT_EQ(written.toStdString(), ProfileMerge::mergeEdits(shown.profile(), held.toStdString()).xml);
        if (file.parent_path().filename() == "samples" && file.extension() == ".ZoCtrl") {
            // The merge marks a library profile as edited by the user: its profile type, and the
            // manufacturer under which the console files such a profile.
            QByteArray after = withoutChronicle(written);
            after.replace("\t<profile_editor profile_type=\"User Edited Sanctioned Profile\"/>\n", "");
            if (!shown.profile()->isBasicProfile())
                after.replace("manufacturer=\"Basic Profile\"",
                              "manufacturer=\"" + read.profile()->manufacturer().str() + "\"");
            const std::string before = withoutChronicle(held).toStdString();
            EXPECT_EQ(platform::xmlContentNotKept(before, after.toStdString()), std::nullopt);
            EXPECT_EQ(platform::xmlContentNotKept(after.toStdString(), before), std::nullopt);
        }
        ASSERT_TRUE(controller->closeDocument(*doc));
    }
    EXPECT_GE(savedInPlace, 5);
}

// A library profile cut short, opened with "Edit": the alert says to save it under a new name,
// and that works. Save As writes the profile with the edit, the sheet says once what the file
// leaves out, the damaged file stays as it was, and the next Ctrl+S saves in place.
TEST_F(OpenAndSave, ADamagedLibraryProfileOpenedWithEditIsSavedUnderANewName) {
    QTemporaryDir dir;
    const QByteArray cut = contentsOf(kSamples + "AuraWash.ZoCtrl").left(1400);
    const QString path = fileIn(dir, "Cut.ZoCtrl", cut);
    QString damaged;
    whenModalShown([&damaged](QWidget* modal) {
        answerNextAlert("defaultButton", &damaged);                                      // OK
        QTest::mouseClick(childNamed<QAbstractButton>(modal, "alternateButton"), Qt::LeftButton);  // "Edit"
    });
    auto doc = controller->openDocumentWithContentsOfFile(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(damaged, "The profile \"Cut.ZoCtrl\" is damaged.");
    ASSERT_FALSE(doc->document().profile()->isBasicProfile());
    DocumentWindow* window = doc->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* shortName = childNamed<QLineEdit>(window, "shortNameTextField");
    ASSERT_NE(shortName, nullptr);
    type(shortName, "AW2");

    answerSavePanel(dir.filePath("Edited"));
    QTest::keyClick(shortName, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const QPointer<QMessageBox> note = childNamed<QMessageBox>(window, "alert");
    ASSERT_TRUE(note && note->isVisible());
    EXPECT_EQ(note->text(), "\"Edited.ZoCtrl\" was saved without what could not be read of the damaged profile.");
    QTest::mouseClick(childNamed<QAbstractButton>(note, "defaultButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!note || !note->isVisible());
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(contentsOf(dir.filePath("Edited.ZoCtrl")).contains("short_name=\"AW2\""));
    EXPECT_EQ(contentsOf(path), cut);

    type(shortName, "AW3");
    window->menuAction("saveDocument")->trigger();
    QCoreApplication::processEvents();
    for (auto* box : window->findChildren<QMessageBox*>())
        EXPECT_FALSE(box->isVisible()) << box->text().toStdString() << " / " << box->informativeText().toStdString();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(contentsOf(dir.filePath("Edited.ZoCtrl")).contains("short_name=\"AW3\""));
    ASSERT_TRUE(controller->closeDocument(*doc));
}
