#pragma once

#include <QString>
#include <memory>

#include "app/QtAlertPresenter.h"
#include "app/SavePanel.h"
#include "editor/MyDocument.h"

class DocumentWindow;
class DocumentController;
class AppDelegateInterface;

// One open document of the application: the editor's document (the profile, its undo manager, the
// file it came from, opening and saving) with its window. The window is made once (makeWindow) and
// lives as long as the document; closing the document hides it.
class TindraDocument {
public:
    TindraDocument(DocumentController& controller, QString untitledName);
    ~TindraDocument();
    TindraDocument(const TindraDocument&) = delete;
    TindraDocument& operator=(const TindraDocument&) = delete;

    MyDocument& document() { return document_; }
    const MyDocument& document() const { return document_; }
    DocumentWindow* window() const { return window_.get(); }
    DocumentController& controller() const { return controller_; }
    // Where the document's questions are asked: on its window, or standing alone before it has one.
    platform::AlertPresenter& alerts();

    // Builds the window and gives the document its panes (the window's interface is loaded).
    void makeWindow(AppDelegateInterface* delegate);

    // The file of the document; empty for a new document that was never saved.
    QString filePath() const;
    QString fileType() const;
    // The name shown in the title: the file's name, or "Untitled" (numbered) for a new document.
    QString displayName() const;

    bool isDocumentEdited() const { return document_.isDocumentEdited(); }

    // Reads the file into the document (before its window is made), asking through application-
    // modal alerts and the profile-selection sheet. False when it cannot be read (the reason in
    // *error) or the user cancelled the profile selection (no reason).
    bool readFromFile(const QString& path, QString* error);
    // The save panel as the document prepares it: the writable types, the document's own (or the
    // bundle) selected, and the proposed name.
    SavePanelRequest savePanelRequest();
    // Writes the document to the file as the type. On failure the error is presented on the
    // window (a failed validation paints the fields in error) and the answer is false. A bundle
    // saved without some of the files its profile names is told on the window as well. A file of
    // the document's own that another program changed while the save ran is replaced only when
    // the user answers "Save Anyway" to the question asked through alerts(); "Cancel" writes
    // nothing, and the answer is false.
    bool writeToFile(const QString& path, const QString& type);

private:
    DocumentController& controller_;
    QString untitledName_;
    // The window's panes hold links to the document: the window goes first.
    MyDocument document_;
    std::unique_ptr<DocumentWindow> window_;
    QtAlertPresenter standaloneAlerts_;
};
