#pragma once

#include <QString>
#include <memory>

#include "app/SavePanel.h"
#include "editor/MyDocument.h"

class DocumentWindow;
class DocumentController;
class ZoKemAppDelegateInterface;

// One open document of the application: the editor's document (the profile, its undo manager and
// the document logic) with its window and the file it was read from or saved to. The window is
// made once (makeWindow) and lives as long as the document; closing the document hides it.
class TindraDocument {
public:
    TindraDocument(DocumentController& controller, QString displayName);
    ~TindraDocument();
    TindraDocument(const TindraDocument&) = delete;
    TindraDocument& operator=(const TindraDocument&) = delete;

    MyDocument& document() { return document_; }
    const MyDocument& document() const { return document_; }
    DocumentWindow* window() const { return window_.get(); }
    DocumentController& controller() const { return controller_; }

    // Builds the window and gives the document its panes (the window's interface is loaded).
    void makeWindow(ZoKemAppDelegateInterface* delegate);

    // The file of the document; empty for a new document that was never saved.
    const QString& filePath() const { return filePath_; }
    void setFilePath(const QString& path);
    // The document type the file was saved as (empty until the first save).
    const QString& fileType() const { return fileType_; }
    void setFileType(const QString& type) { fileType_ = type; }
    // The name shown in the title: the file's name, or "Untitled" (numbered) for a new document.
    const QString& displayName() const { return displayName_; }

    bool isDocumentEdited() const { return document_.isDocumentEdited(); }

    // Reads the file into the document (before its window is made). False when it cannot be
    // read (the reason in *error) or the user cancelled (no reason).
    bool readFromFile(const QString& path, QString* error);
    // What the save panel proposes for this document.
    SavePanelRequest savePanelRequest() const;
    // Writes the document to the file as the type; on success the document is the file's and is
    // no longer edited. False when it cannot be written (the reason in *error, empty when the
    // document already told the user, as a failed validation does).
    bool writeToFile(const QString& path, const QString& type, QString* error);

private:
    DocumentController& controller_;
    QString displayName_;
    QString filePath_;
    QString fileType_;
    // The window's panes hold links to the document: the window goes first.
    MyDocument document_;
    std::unique_ptr<DocumentWindow> window_;
};
