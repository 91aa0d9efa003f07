#include "app/DocumentController.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWindow>

#include "app/BusyCursor.h"
#include "app/DocumentWindow.h"
#include "app/SavePanel.h"
#include "app/TindraAppDelegate.h"
#include "app/TindraApplication.h"
#include "app/TindraDocument.h"

DocumentController::DocumentController(TindraAppDelegate* delegate, QObject* parent) : QObject(parent), delegate_(delegate) {
    if (delegate_) delegate_->setDocumentController(this);
    if (auto* app = qobject_cast<TindraApplication*>(QCoreApplication::instance()))
        connect(app, &TindraApplication::eventDispatched, this, &DocumentController::endEventGroups);
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

DocumentController::~DocumentController() {
    // Windows going away send events of their own: nothing of the controller answers them.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        disconnect(app, nullptr, this, nullptr);
        app->removeEventFilter(this);
    }
    if (delegate_) {
        delegate_->setCurrentDocument(std::shared_ptr<TindraDocument>());
        delegate_->setDocumentController(nullptr);
    }
    const std::vector<std::shared_ptr<TindraDocument>> closing = std::move(documents_);
    documents_.clear();
    for (const auto& document : closing)
        if (DocumentWindow* window = document->window()) window->closeForDocument();
}

// --- finding documents -------------------------------------------------------------------------

std::shared_ptr<TindraDocument> DocumentController::currentDocument() const {
    QWidget* active = QApplication::activeWindow();
    // A sheet or panel on a document window leaves that window's document current.
    while (active && !qobject_cast<DocumentWindow*>(active) && active->parentWidget()) active = active->parentWidget()->window();
    for (const auto& document : documents_)
        if (active && document->window() == active) return document;
    return nullptr;
}

std::shared_ptr<TindraDocument> DocumentController::documentFor(const MyDocument* document) const {
    for (const auto& d : documents_)
        if (&d->document() == document) return d;
    return nullptr;
}

bool DocumentController::isDocumentWindow(const QWindow* window) const {
    for (const auto& document : documents_)
        if (document->window() && document->window()->windowHandle() == window) return true;
    return false;
}

// --- new and open --------------------------------------------------------------------------------

QString DocumentController::nextUntitledName() {
    ++untitledCount_;
    return untitledCount_ == 1 ? tr("Untitled") : tr("Untitled %1").arg(untitledCount_);
}

std::shared_ptr<TindraDocument> DocumentController::addDocument(std::shared_ptr<TindraDocument> document) {
    documents_.push_back(document);
    document->makeWindow(delegate_);
    DocumentWindow* window = document->window();
    window->show();
    window->raise();
    window->activateWindow();
    return document;
}

std::shared_ptr<TindraDocument> DocumentController::newDocument() {
    return addDocument(std::make_shared<TindraDocument>(*this, nextUntitledName()));
}

void DocumentController::openDocument(QWidget* parent) {
    QFileDialog panel(parent, tr("Open"));
    panel.setObjectName("openPanel");
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setNameFilters({tr("Profiles (*.ZoProf *.ZoCtrl *.ZoPBin)"), tr("All files (*)")});
    panel.setWindowModality(Qt::ApplicationModal);
    if (panel.exec() != QDialog::Accepted) return;
    for (const QString& path : panel.selectedFiles()) openDocumentReportingError(path);
}

std::shared_ptr<TindraDocument> DocumentController::openDocumentReportingError(const QString& path, QString* error) {
    QString reason;
    std::shared_ptr<TindraDocument> document = openDocumentWithContentsOfFile(path, &reason);
    // A cancelled profile choice has nothing to report.
    if (!document && !reason.isEmpty())
        reportError(nullptr, tr("The document “%1” could not be opened.").arg(QFileInfo(path).fileName()), reason);
    if (error) *error = reason;
    return document;
}

std::shared_ptr<TindraDocument> DocumentController::openDocumentWithContentsOfFile(const QString& path, QString* error) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const auto& document : documents_)
        if (!canonical.isEmpty() && QFileInfo(document->filePath()).canonicalFilePath() == canonical) {
            document->window()->bringForward();
            return document;
        }
    // Reading a large file and making its window take a while: the wait cursor shows meanwhile.
    const BusyCursor busy;
    auto document = std::make_shared<TindraDocument>(*this, QString());
    QString reason;
    if (!document->readFromFile(path, &reason)) {
        if (error) *error = reason;
        return nullptr;
    }
    return addDocument(document);
}

// --- closing -------------------------------------------------------------------------------------

bool DocumentController::reviewUnsavedDocument(TindraDocument& document) {
    if (!document.isDocumentEdited()) return true;
    platform::Alert alert;
    alert.message = tr("Do you want to save the changes made to the document “%1”?").arg(document.displayName()).toStdString();
    alert.informativeText = tr("Your changes will be lost if you don’t save them.").toStdString();
    alert.defaultButton = tr("Save").toStdString();
    alert.alternateButton = tr("Cancel").toStdString();
    alert.otherButton = tr("Don’t Save").toStdString();
    switch (document.window()->runModal(alert)) {
    case 1: return saveDocument(document);
    case -1: return true;
    default: return false;
    }
}

bool DocumentController::endEditing(TindraDocument& document) {
    DocumentWindow* window = document.window();
    if (!window) return true;
    const bool ended = window->endEditing();
    document.document().undoManager()->endEventGroup();
    if (!ended) showWhereEditingStopped(document);
    return ended;
}

void DocumentController::showWhereEditingStopped(TindraDocument& document) {
    // The window comes forward with the field that kept its text, or the question it raised.
    if (DocumentWindow* window = document.window()) window->bringForward();
}

bool DocumentController::closeDocument(TindraDocument& document) {
    // Text typed into a field and not committed yet is an edit like any other: it is committed
    // before the document is asked whether it was edited. A field that keeps its text, or a
    // question about it still waiting for its answer, stops the close: nothing is closed.
    if (!endEditing(document)) return false;
    if (!reviewUnsavedDocument(document)) return false;
    const auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == &document; });
    if (it == documents_.end()) return true;
    std::shared_ptr<TindraDocument> closing = *it;
    documents_.erase(it);
    if (DocumentWindow* window = closing->window()) window->closeForDocument();
    // The document may be closed from its own window's event: let it go once that event is over.
    // The application delegate may hold it longer, as the current document.
    QMetaObject::invokeMethod(this, [closing] {}, Qt::QueuedConnection);
    return true;
}

bool DocumentController::terminate() {
    while (!documents_.empty())
        if (!closeDocument(*documents_.front())) return false;
    if (delegate_) delegate_->applicationWillTerminate();
    QCoreApplication::quit();
    return true;
}

// --- saving --------------------------------------------------------------------------------------

bool DocumentController::saveDocument(TindraDocument& document) {
    // The document ends the editing of the active field first, then decides; nothing is saved
    // while the field keeps its text or a question about it waits. Deciding may read the opened
    // file again, the first time (whether it holds what the save would not keep): that is work of
    // the save, under the wait cursor.
    const MyDocument::SaveAction action = [&] {
        const BusyCursor busy;
        return document.document().determineProperSaveAction();
    }();
    switch (action) {
    case MyDocument::SaveAction::None: showWhereEditingStopped(document); return false;
    case MyDocument::SaveAction::SaveAs: return saveDocumentAs(document);
    case MyDocument::SaveAction::Save: break;
    }
    // A file that another program changed since it was opened or saved is replaced only when the
    // user says so; "Cancel" writes nothing and leaves the document as it is. The save asks again
    // when the file changes while it runs.
    if (!document.document().confirmSaveInPlace(document.alerts())) return false;
    return document.writeToFile(document.filePath(), document.fileType());
}

bool DocumentController::saveDocumentAs(TindraDocument& document) {
    if (!endEditing(document)) return false;
    const std::optional<SavePanelResult> chosen = runSavePanel(document.window(), document.savePanelRequest());
    if (!chosen) return false;
    return document.writeToFile(chosen->path, chosen->type);
}

void DocumentController::reportError(TindraDocument* document, const QString& message, const QString& detail) {
    platform::Alert alert;
    alert.message = message.toStdString();
    alert.informativeText = detail.toStdString();
    alert.defaultButton = tr("OK").toStdString();
    if (document && document->window()) document->window()->runModal(alert);
    else QtAlertPresenter().runModal(alert);
}

// --- undo groups and keys ------------------------------------------------------------------------

bool DocumentController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Undo) && !key->matches(QKeySequence::Redo)) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !qobject_cast<DocumentWindow*>(widget->window())) return false;
    // A line edit or spin box asks to keep these keys for its own typing history (a shortcut
    // override): refused, so that the window's Undo and Redo run, as they do from the Edit menu.
    // When those are disabled the key press itself reaches the widget: it is dropped.
    if (type == QEvent::ShortcutOverride)
        event->ignore();
    else
        event->accept();
    return true;
}

void DocumentController::endEventGroups() {
    // This runs after every event: it only closes the groups that the event opened (most events
    // open none). Whoever follows a document hears of the step from its undo manager.
    for (std::size_t i = 0; i < documents_.size(); ++i) documents_[i]->document().undoManager()->endEventGroup();
}
