// The document window and the document controller, driven as a person would: menu commands,
// keyboard shortcuts, clicks on alert buttons.

#include "AppTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "app/GradientPanels.h"
#include "app/ParamCollectionView.h"
#include "app/QtBridge.h"
#include "app/SideViews.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"

namespace {

// Dereferences the profile pointer with no check, so it needs a document that already holds a
// profile, as every document made here through the controller is expected to.
ZoKemProfile& profileOf(TindraDocument& d) { return *d.document().profile(); }

// Pairs each action's object name with its visible text, so one comparison checks both the command
// and its title. For example, an action named "saveDocument" titled "Save" gives
// "saveDocument=Save".
QStringList actionNames(QMenu* menu) {
    QStringList names;
    // Separators are skipped so the expected lists name only commands. The list keeps the menu's
    // order, so a reordered menu fails the comparison.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) names << a->objectName() + "=" + a->text();
    return names;
}

} // namespace

using DocumentWindowTest = AppTest;

TEST_F(DocumentWindowTest, WindowHoldsTheHeaderAboveTheListBesideTheSidePane) {
    auto doc = controller->newDocument();
    DocumentWindow* window = doc->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QWidget* content = childNamed(window, "contentView");
    auto* header = childNamed<HeaderView>(window, "headerView");
    auto* list = childNamed<ParamCollectionView>(window, "paramCollectionView");
    auto* side = childNamed<SideScrollView>(window, "scrollView");
    ASSERT_TRUE(content && header && list && side);
    EXPECT_EQ(window->centralWidget(), content);
    EXPECT_NE(childNamed<SideContentView>(side, "sideContentView"), nullptr);

    // Maps each widget's origin into the content view's coordinates, so widgets nested at
    // different depths are compared in one frame.
    const auto in = [content](QWidget* w) { return QRect(w->mapTo(content, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(in(header).top(), 0);
    EXPECT_EQ(in(header).width(), content->width()) << "the header spans the window";
    EXPECT_GE(in(list).top(), in(header).bottom());
    EXPECT_GE(in(side).top(), in(header).bottom());
    EXPECT_LE(in(list).right(), in(side).left()) << "the list beside the side pane";
    // QRect::right() is left + width - 1, so a side pane flush with the right edge of an
    // 800-pixel-wide content view ends at 799.
    EXPECT_EQ(in(side).right(), content->width() - 1);
    // The list must take more than half the content height, which rules out a layout that squeezes
    // it under the header.
    EXPECT_GT(in(list).height(), content->height() / 2);
}

TEST_F(DocumentWindowTest, MenusOfferTheDocumentAndEditingCommands) {
    auto doc = controller->newDocument();
    QMenuBar* bar = doc->window()->menuBar();
    // QStringList equality checks order and count, so an added, removed or moved File command
    // fails here.
    EXPECT_EQ(actionNames(childNamed<QMenu>(bar, "fileMenu")),
              (QStringList{"newDocument=New", "openDocument=Open...", "performClose=Close", "saveDocument=Save",
                           "saveDocumentAs=Save As...", "terminate=Quit"}));
    EXPECT_EQ(actionNames(childNamed<QMenu>(bar, "editMenu")),
              (QStringList{"undo=Undo", "redo=Redo", "cut=Cut", "copy=Copy", "paste=Paste", "selectAll=Select All"}));
}

TEST_F(DocumentWindowTest, NewMakesOneWindowPerDocumentWithNumberedUntitledNames) {
    auto first = controller->newDocument();
    // The second document is made through the menu action rather than the controller, so this also
    // covers the action's wiring.
    first->window()->menuAction("newDocument")->trigger();
    ASSERT_EQ(controller->documents().size(), 2u);
    auto second = controller->documents().back();
    EXPECT_NE(second->window(), first->window());
    // "[*]" is Qt's placeholder for the modified mark, which the window shows or hides by its
    // windowModified state.
    EXPECT_EQ(first->window()->windowTitle(), "Untitled[*]");
    EXPECT_EQ(second->window()->windowTitle(), "Untitled 2[*]");
    // A new document starts from the basic profile with nothing edited, so its undo stack must be
    // empty.
    EXPECT_TRUE(second->document().profile()->isBasicProfile());
    EXPECT_FALSE(second->isDocumentEdited());
    EXPECT_FALSE(second->document().undoManager()->canUndo()) << "a new document has nothing to undo";
}

TEST_F(DocumentWindowTest, UndoAndRedoAreTitledWithTheActionNames) {
    auto doc = controller->newDocument();
    DocumentWindow* window = doc->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAction* undo = window->menuAction("undo");
    QAction* redo = window->menuAction("redo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    profileOf(*doc).setName("Spot");
    // Plays the end of the user event, closing the undo group that setName went into, so the
    // change becomes a named step.
    controller->endEventGroups();
    EXPECT_EQ(undo->text(), "Undo Change Name");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(window->isWindowModified());

    // The key goes to the window, so this exercises the Ctrl+Z shortcut rather than the action's
    // trigger.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    // A new profile's name is null, not merely empty, so undo must restore exactly that state.
    EXPECT_TRUE(profileOf(*doc).name().isNull());
    EXPECT_EQ(redo->text(), "Redo Change Name");
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    // Undoing back to the state the document had when created clears the window's modified mark.
    EXPECT_FALSE(window->isWindowModified());

    redo->trigger();
    EXPECT_EQ(profileOf(*doc).name(), "Spot");
    EXPECT_EQ(undo->text(), "Undo Change Name");
    // After redoing the only step nothing is left to redo, so Redo is disabled again.
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(DocumentWindowTest, EachUserEventIsOneUndoStep) {
    auto doc = controller->newDocument();
    platform::UndoManager& undo = *doc->document().undoManager();
    // Two changes made by one event are undone together; the next event makes a step of its own.
    QMetaObject::invokeMethod(doc->window(), [&] {
        profileOf(*doc).setName("Spot");
        profileOf(*doc).setOption("Wide");
    }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(doc->window(), [&] { profileOf(*doc).setShort_name("SPT"); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.undoCount(), 2u);
    // The menu names the most recent step, the short name, even though the first step changed two
    // fields.
    EXPECT_EQ(doc->window()->menuAction("undo")->text(), "Undo Change Short Name");
    doc->window()->menuAction("undo")->trigger();
    doc->window()->menuAction("undo")->trigger();
    // Two undos take back both steps; the first event's name and option changes go in one undo.
    EXPECT_TRUE(profileOf(*doc).name().isNull());
    EXPECT_TRUE(profileOf(*doc).option().isNull());
}

// The window follows its document: an event that changes nothing of it (the pointer moving over
// the window, the window painting itself) does not bring the window up to date; an edit, an undo,
// the typing in a field starting do, each at once.
TEST_F(DocumentWindowTest, OnlyChangesOfTheDocumentRefreshTheWindow) {
    auto doc = controller->newDocument();
    DocumentWindow* window = doc->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QCoreApplication::processEvents();
    QWidget* list = window->paramCollectionView();

    // The baseline is read after processEvents, so refreshes still pending from opening the window
    // are already counted.
    const int idle = window->editStateRefreshes();
    for (int i = 0; i < 5; ++i) QTest::mouseMove(list, QPoint(20 + 10 * i, 30 + 5 * i));
    // repaint paints at once, while update only schedules a paint, which the processEvents below
    // delivers.
    window->repaint();
    window->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->editStateRefreshes(), idle) << "mouse moves and paints refresh nothing";

    // The change is queued so it arrives as an event of its own, as a user's edit does.
    QMetaObject::invokeMethod(window, [&] { profileOf(*doc).setName("Spot"); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_GT(window->editStateRefreshes(), idle);
    EXPECT_EQ(window->menuAction("undo")->text(), "Undo Change Name");
    EXPECT_TRUE(window->isWindowModified());

    const int edited = window->editStateRefreshes();
    QTest::mouseMove(list, QPoint(5, 5));
    window->repaint();
    // No processEvents is needed here, because both the mouse move and the repaint are delivered
    // synchronously.
    EXPECT_EQ(window->editStateRefreshes(), edited);

    auto* option = childNamed<QLineEdit>(window, "optionTextField");
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    QTest::keyClicks(option, "Wide");
    // While typing is uncommitted, the top of the undo menu carries no action name.
    EXPECT_EQ(window->menuAction("undo")->text(), "Undo") << "typing not committed yet is undone first";
    const int typing = window->editStateRefreshes();
    QTest::keyClicks(option, "r");
    // Only the start of typing refreshes the window; further keystrokes leave the counter
    // unchanged.
    EXPECT_EQ(window->editStateRefreshes(), typing) << "more typing changes nothing of the window";

    // Undo first commits the typed "Wide" as a Change Option step and then undoes it, which leaves
    // Change Name next on the undo stack.
    window->menuAction("undo")->trigger();
    EXPECT_TRUE(profileOf(*doc).option().isNull());
    EXPECT_EQ(window->menuAction("redo")->text(), "Redo Change Option");
    EXPECT_EQ(window->menuAction("undo")->text(), "Undo Change Name");
}

TEST_F(DocumentWindowTest, UndoFirstEndsTheEditingOfTheFocusedField) {
    auto doc = controller->newDocument();
    DocumentWindow* window = doc->window();
    // A field of a pane that commits its text to the profile when its editing ends.
    auto* field = new QLineEdit(window->headerView());
    // The field is the connection's context, so the slot goes away with the field. The raw
    // document pointer stays valid because the test's shared_ptr outlives the field.
    QObject::connect(field, &QLineEdit::editingFinished, field,
                     [field, d = doc.get()] { profileOf(*d).setName(toText(field->text())); });
    field->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "Spot");
    EXPECT_TRUE(window->menuAction("undo")->isEnabled()) << "the typing can be undone";
    // Triggering undo ends editing first: editingFinished commits "Spot", and undo then takes that
    // commit back.
    window->menuAction("undo")->trigger();
    EXPECT_TRUE(profileOf(*doc).name().isNull()) << "the typed name was committed, then undone";
    EXPECT_EQ(window->menuAction("redo")->text(), "Redo Change Name");
}

// Ending the editing answers whether it ended: a field that refuses what was typed takes the
// focus straight back, and then the document hears false.
TEST_F(DocumentWindowTest, EndingTheEditingAnswersWhetherTheFieldGaveUpTheFocus) {
    auto doc = controller->newDocument();
    DocumentWindow* window = doc->window();
    auto* field = new QLineEdit(window->headerView());
    // A refusal is modelled by the field taking the focus back inside its own editingFinished
    // handler.
    QObject::connect(field, &QLineEdit::editingFinished, field, [field] {
        if (field->text() == "refused") field->setFocus(Qt::OtherFocusReason);
    });
    field->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // With no field in editing there is nothing to refuse, so endEditing reports success.
    EXPECT_TRUE(window->endEditing()) << "nothing was being edited";
    field->setFocus();
    QTest::keyClicks(field, "taken");
    EXPECT_TRUE(window->endEditing());
    EXPECT_FALSE(field->hasFocus());
    field->setFocus();
    // Clearing first makes the text exactly "refused"; otherwise the keystrokes would be appended
    // to "taken".
    field->clear();
    QTest::keyClicks(field, "refused");
    EXPECT_FALSE(window->endEditing());
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(DocumentWindowTest, EditingCommandsGoToTheFocusedField) {
    auto doc = controller->newDocument();
    DocumentWindow* window = doc->window();
    auto* field = new QLineEdit(window->headerView());
    field->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    field->setFocus();
    QTest::keyClicks(field, "Wash 2");
    window->menuAction("selectAll")->trigger();
    EXPECT_EQ(field->selectedText(), "Wash 2");
    window->menuAction("cut")->trigger();
    EXPECT_EQ(field->text(), "");
    window->menuAction("paste")->trigger();
    // Cut left "Wash 2" on the clipboard, so two pastes into the emptied field give the text
    // twice.
    window->menuAction("paste")->trigger();
    EXPECT_EQ(field->text(), "Wash 2Wash 2");
    window->menuAction("selectAll")->trigger();
    window->menuAction("copy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Wash 2Wash 2");
}

TEST_F(DocumentWindowTest, ClosingAnEditedDocumentAsksToSave) {
    auto doc = controller->newDocument();
    // A weak_ptr watches the document without keeping it alive, so expired() can show whether it
    // was released.
    std::weak_ptr<TindraDocument> watch = doc;
    profileOf(*doc).setName("Spot");
    controller->endEventGroups();
    ASSERT_TRUE(doc->isDocumentEdited());

    QString question;
    // The answer is armed before the trigger because the modal alert blocks inside trigger() until
    // it is answered.
    answerNextAlert("alternateButton", &question);  // Cancel
    doc->window()->menuAction("performClose")->trigger();
    EXPECT_EQ(question, "Do you want to save the changes made to the document “Untitled”?");
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(doc->window()->isVisible());

    answerNextAlert("otherButton");  // Don't Save
    doc->window()->menuAction("performClose")->trigger();
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_FALSE(doc->window()->isVisible());
    // The delegate's current document holds another reference, so both it and the local pointer
    // must be dropped before the document can expire.
    delegate->setCurrentDocument(std::shared_ptr<TindraDocument>());
    doc.reset();
    // Lets deferred deletions run before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.expired()) << "the closed document is let go";
}

TEST_F(DocumentWindowTest, QuitClosesEveryDocumentUnlessTheUserCancels) {
    auto plain = controller->newDocument();
    auto edited = controller->newDocument();
    profileOf(*edited).setName("Spot");
    controller->endEventGroups();

    answerNextAlert("alternateButton");  // Cancel
    // terminate goes through the documents in order: the unedited one closes without a question,
    // and Cancel at the edited one stops the quit and returns false.
    EXPECT_FALSE(controller->terminate());
    EXPECT_EQ(controller->documents().size(), 1u) << "documents before the cancelled one were closed";
    EXPECT_EQ(controller->documents().front(), edited);

    answerNextAlert("otherButton");  // Don't Save
    // Only the edited document is left, and Don't Save lets the quit finish.
    EXPECT_TRUE(controller->terminate());
    EXPECT_TRUE(controller->documents().empty());
}

// Text typed into a field and not committed yet (no Return, the focus still in the field) is an
// edit like any other: however the window is closed, or the application quit, the user is asked
// whether to save it, and a cancelled close keeps it.
TEST_F(DocumentWindowTest, TypingNotYetCommittedIsAskedAboutOnCloseAndQuit) {
    // Each way of closing runs the same scenario, and every round gets a fresh controller.
    const struct {
        const char* how;
        std::function<void(DocumentWindow&, QLineEdit&)> close;
    } ways[] = {
        {"File > Close", [](DocumentWindow& w, QLineEdit&) { w.menuAction("performClose")->trigger(); }},
        {"Ctrl+W", [](DocumentWindow&, QLineEdit& field) { QTest::keyClick(&field, Qt::Key_W, Qt::ControlModifier); }},
        {"the close button",
         [](DocumentWindow& w, QLineEdit&) {
             // close() sends the window a close event; processEvents then runs any work the close
             // queued.
             w.close();
             QCoreApplication::processEvents();
         }},
        {"File > Quit", [](DocumentWindow& w, QLineEdit&) { w.menuAction("terminate")->trigger(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        auto doc = controller->newDocument();
        DocumentWindow* window = doc->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto* option = childNamed<QLineEdit>(window, "optionTextField");
        ASSERT_NE(option, nullptr);
        QTest::mouseClick(option, Qt::LeftButton);
        QTest::keyClicks(option, "Oops");
        QCoreApplication::processEvents();
        // Uncommitted typing does not yet mark the document as edited; the close must find it.
        ASSERT_FALSE(doc->isDocumentEdited()) << "nothing committed yet";

        QString question;
        answerNextAlert("alternateButton", &question);  // Cancel
        way.close(*window, *option);
        EXPECT_EQ(question, "Do you want to save the changes made to the document “Untitled”?");
        EXPECT_EQ(controller->documents().size(), 1u);
        EXPECT_TRUE(window->isVisible());
        // The close committed the typing before asking, so after Cancel the option holds "Oops"
        // and the document counts as edited.
        EXPECT_EQ(profileOf(*doc).option(), "Oops") << "the typing was kept";
        EXPECT_TRUE(doc->isDocumentEdited());
        EXPECT_TRUE(window->isWindowModified());
        // The old controller is reset first, closing its windows without asking, so the next
        // round's document count starts from zero.
        controller.reset();  // the next round starts with a controller of its own
        controller = std::make_unique<DocumentController>(delegate.get());
    }

    // Quitting with several windows asks about the one holding uncommitted typing.
    auto plain = controller->newDocument();
    auto typed = controller->newDocument();
    ASSERT_TRUE(QTest::qWaitForWindowActive(typed->window()));
    auto* name = childNamed<QLineEdit>(typed->window(), "nameTextField");
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, "Spot");
    QString question;
    answerNextAlert("otherButton", &question);  // Don't Save
    typed->window()->menuAction("terminate")->trigger();
    // Only the second window had typing, so the quit's one question names "Untitled 2".
    EXPECT_TRUE(question.contains("Untitled 2")) << question.toStdString();
    EXPECT_TRUE(controller->documents().empty());
}

// Closing, quitting and saving wait for the focused field. A shutter channel that no parameter
// uses, still being typed when the command comes, asks whether to create the parameter, and its
// change waits for the answer: nothing is closed, quit or written meanwhile, and the question is
// there to answer; cancelled, it is asked again by the next command. A field that refuses its
// text keeps the focus, and nothing goes on either.
TEST_F(DocumentWindowTest, CloseQuitAndSaveWaitForTheFocusedField) {
    QTemporaryDir dir;
    const QString path = dir.filePath("StudioSpot.ZoCtrl");
    ASSERT_TRUE(QFile::copy(TINDRA_SOURCE_DIR "/resources/samples/StudioSpot.ZoCtrl", path));
    // The copy is given owner read and write permission, so saving in place is possible whatever
    // permissions the sample has.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const auto bytesOnDisk = [&] {
        QFile f(path);
        // An unreadable file yields an empty array, which fails the comparison with the original
        // instead of crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The snapshot against which every round checks that nothing was written.
    const QByteArray original = bytesOnDisk();
    const struct {
        const char* how;
        std::function<void(DocumentWindow&, QLineEdit&)> command;
    } commands[] = {
        {"Ctrl+W", [](DocumentWindow&, QLineEdit& field) { QTest::keyClick(&field, Qt::Key_W, Qt::ControlModifier); }},
        {"File > Quit", [](DocumentWindow& w, QLineEdit&) { w.menuAction("terminate")->trigger(); }},
        {"Ctrl+S", [](DocumentWindow&, QLineEdit& field) { QTest::keyClick(&field, Qt::Key_S, Qt::ControlModifier); }},
        {"Save As", [](DocumentWindow& w, QLineEdit&) { w.menuAction("saveDocumentAs")->trigger(); }},
        {"the close button",
         [](DocumentWindow& w, QLineEdit&) {
             w.close();
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& command : commands) {
        // Five commands times two kinds of field give ten rounds, each on a freshly opened
        // document.
        for (const bool shutter : {true, false}) {
            SCOPED_TRACE(std::string(command.how) + (shutter ? ", shutter channel 20" : ", a field that refuses"));
            auto doc = controller->openDocumentWithContentsOfFile(path);
            ASSERT_TRUE(doc);
            DocumentWindow* window = doc->window();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QLineEdit* field = childNamed<QLineEdit>(window, "shutterDMXField");
            if (!shutter) {
                // In place of the shutter field, a header field that retakes the focus whenever
                // its editing ends, so it refuses every attempt.
                field = new QLineEdit(window->headerView());
                QObject::connect(field, &QLineEdit::editingFinished, field, [field] { field->setFocus(Qt::OtherFocusReason); });
                field->show();
            }
            ASSERT_NE(field, nullptr);
            QTest::mouseClick(field, Qt::LeftButton);
            ASSERT_TRUE(field->hasFocus());
            // Selecting all first makes "20" replace the field's value rather than being appended
            // to it.
            field->selectAll();
            QTest::keyClicks(field, "20");

            command.command(*window, *field);
            QCoreApplication::processEvents();
            EXPECT_EQ(controller->documents().size(), 1u) << "nothing closed";
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(bytesOnDisk(), original) << "nothing written";
            // A null active modal widget maps to an empty name. The only modal allowed is the
            // shutter question named "alert", and neither the save panel nor the save question may
            // appear.
            EXPECT_EQ(QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName() : QString(),
                      shutter ? "alert" : "")
                << "no save panel, no question to save";
            if (shutter) {
                auto* question = childNamed<QMessageBox>(window, "alert");
                ASSERT_NE(question, nullptr);
                EXPECT_TRUE(question->isVisible());
                EXPECT_EQ(question->text(), "DMX Channel Non-Existant");
                QTest::mouseClick(childNamed<QAbstractButton>(question, "alternateButton"), Qt::LeftButton);  // Cancel
                QCoreApplication::processEvents();
                EXPECT_EQ(field->text(), "20");
                ASSERT_TRUE(profileOf(*doc).mappings()->shutterParam());
                // The sample's shutter parameter keeps channel 8, because the typed channel is
                // applied only once the question is answered.
                EXPECT_EQ(profileOf(*doc).mappings()->shutterParam()->dmx_channel(), "8") << "the change waited for the answer";
                // Cancelled, the channel is still the user's typing, not in effect: the command
                // asks again rather than going on without it.
                // The offscreen platform leaves activating the window to the user (a window
                // manager does it when the sheet goes).
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window));
                EXPECT_TRUE(field->hasFocus()) << "back at the field";
                // The same command is sent again to the refocused field, which is still holding
                // "20".
                command.command(*window, *field);
                QCoreApplication::processEvents();
                EXPECT_EQ(controller->documents().size(), 1u);
                EXPECT_EQ(bytesOnDisk(), original);
                question = childNamed<QMessageBox>(window, "alert");
                ASSERT_NE(question, nullptr);
                EXPECT_TRUE(question->isVisible()) << "asked again";
            } else {
                EXPECT_TRUE(field->hasFocus()) << "back at the field";
            }
            // Resetting the controller also closes the unanswered alert's window, and the new
            // controller shares the delegate for the next round.
            controller.reset();  // closes the window without asking
            controller = std::make_unique<DocumentController>(delegate.get());
        }
    }
}
