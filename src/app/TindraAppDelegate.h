#pragma once

#include <QMetaObject>
#include <QObject>
#include <memory>
#include <vector>

#include "editor/PaneInterfaces.h"

class DocumentController;
class TindraDocument;
class QWindow;

// The application delegate: registers the value transformers that the panes use, and keeps track
// of the current document, the document whose window became main last (or whose window was loaded
// last). It holds that document alive until another one replaces it.
class TindraAppDelegate : public QObject, public AppDelegateInterface {
    Q_OBJECT
public:
    explicit TindraAppDelegate(QObject* parent = nullptr);
    ~TindraAppDelegate() override;

    // Registers, once per process, "BitTransformer", "IconListTransformer", "IconImageTransformer",
    // "ModelImageTransformer" and "StringToIntTransformer" in the shared registry. The constructor
    // runs it.
    static void initialize();

    void setDocumentController(DocumentController* controller) { controller_ = controller; }

    // Starts following the window that becomes main.
    void awakeFromNib();
    void applicationDidFinishLaunching() {}
    // Stops following windows.
    void applicationWillTerminate();

    // A document whose window was loaded makes itself current.
    void setCurrentDocument(MyDocument* document) override;
    // Holds the document; nothing happens when it is the one held already.
    void setCurrentDocument(std::shared_ptr<TindraDocument> document);
    const std::shared_ptr<TindraDocument>& currentDocument() const { return current_; }

public slots:
    // A window became main: the current document becomes the controller's current document.
    void windowDidBecomeMain(QWindow* window);

private:
    DocumentController* controller_ = nullptr;
    std::shared_ptr<TindraDocument> current_;
    std::vector<QMetaObject::Connection> observed_;
};
