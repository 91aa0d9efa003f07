#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class MyDocument;
class QWidget;
class QWindow;
class TindraAppDelegate;
class TindraDocument;

// The application's document controller: one window per document. It makes new documents, opens
// files, closes documents (asking to save an edited one), saves and quits, and knows the current
// document (the one whose window is active). After every user event it closes the undo group of
// each document, so that one event is one undo step. The undo and redo keys, pressed anywhere in
// a document window, go to the window's Undo and Redo (a field never keeps them for its own
// typing history).
class DocumentController : public QObject {
    Q_OBJECT
public:
    explicit DocumentController(TindraAppDelegate* delegate, QObject* parent = nullptr);
    ~DocumentController() override;

    const std::vector<std::shared_ptr<TindraDocument>>& documents() const { return documents_; }
    // The document whose window is active (or owns the active sheet); null when there is none.
    std::shared_ptr<TindraDocument> currentDocument() const;
    std::shared_ptr<TindraDocument> documentFor(const MyDocument* document) const;
    bool isDocumentWindow(const QWindow* window) const;

    // A new document with an empty basic profile, in a window of its own, shown.
    std::shared_ptr<TindraDocument> newDocument();
    // Asks for files to open (from `parent`'s window when given) and opens each.
    void openDocument(QWidget* parent = nullptr);
    // Opens the file in a new window; when it is open already, brings its window forward. Null when
    // the file cannot be opened (the reason in *error) or the user cancelled the open.
    std::shared_ptr<TindraDocument> openDocumentWithContentsOfFile(const QString& path, QString* error = nullptr);
    // Opens the file as the Open command does (and the command line): a file that cannot be opened
    // is reported in an alert, its reason also in *error when given.
    std::shared_ptr<TindraDocument> openDocumentReportingError(const QString& path, QString* error = nullptr);

    // Closes the document and its window; an edited document first asks "Save", "Don't Save" or
    // "Cancel". False when the user cancelled or the save failed, and when the focused field kept
    // its text or a question about it waits for its answer (the window comes forward).
    bool closeDocument(TindraDocument& document);
    // The save command: saves in place, or asks for a name and type (Save As) where the document
    // says so (no file yet, a profile chosen from a bundle of several, a binary profile...). A save
    // in place over a file that another program changed since it was opened or saved first asks
    // whether to save anyway. False when the save failed (the error is shown on the window) or the
    // user cancelled; false, with nothing written, while the focused field keeps its text or a
    // question about it waits.
    bool saveDocument(TindraDocument& document);
    // Asks for a name and a type, then saves (not while the focused field keeps its text).
    bool saveDocumentAs(TindraDocument& document);
    // Closes every document (asking for each edited one) and then quits the application. False
    // when the user cancelled or a document could not be closed; the documents after it stay.
    bool terminate();

public slots:
    // Closes the open undo group of every document (the user event that made it has ended); the
    // windows follow from their documents' notifications.
    void endEventGroups();

protected:
    // Takes the undo and redo keys from the widgets of document windows (see the class comment).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the editing of the focused field of the document's window, so that typing not
    // committed yet reaches the profile and counts as an edit at once, and closes the undo group
    // it made; false, with the window brought forward, when the field kept its text or a
    // question about it waits for its answer.
    bool endEditing(TindraDocument& document);
    void showWhereEditingStopped(TindraDocument& document);
    std::shared_ptr<TindraDocument> addDocument(std::shared_ptr<TindraDocument> document);
    QString nextUntitledName();
    bool reviewUnsavedDocument(TindraDocument& document);
    void reportError(TindraDocument* document, const QString& message, const QString& detail);

    TindraAppDelegate* delegate_;
    std::vector<std::shared_ptr<TindraDocument>> documents_;
    int untitledCount_ = 0;
};
