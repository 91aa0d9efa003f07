#pragma once

#include <string>

#include "editor/ZoKemHeaderController.h"
#include "editor/ZoKemParamController.h"
#include "editor/PaneInterfaces.h"
#include "editor/ZoKemSideController.h"

class MyDocument;

// The three editing panes of one document window, kept in step: after every edit made through
// any of them, and after every undo or redo, each pane shows the model's values that changed
// (key by key; nothing else is touched).
class DocumentPanes {
public:
    DocumentPanes();
    DocumentPanes(const DocumentPanes&) = delete;
    DocumentPanes& operator=(const DocumentPanes&) = delete;

    ZoKemHeaderController& header() { return header_; }
    ZoKemSideController& side() { return side_; }
    ZoKemParamController& params() { return params_; }

    // The outlets that the document connects when its window is loaded.
    MyDocumentOutlets outlets(WindowInterface* window, AppDelegateInterface* appDelegate);

    // Loads the window: the document connects the panes and gives them its profile; then every
    // pane shows what the load changed (the channel count, the intensity settings).
    void load(MyDocument& document, WindowInterface* window, AppDelegateInterface* appDelegate);

    // Every pane shows what changed in the model.
    void syncFromModel();

    // The Edit menu: the titles of its undo and redo items ("Undo Change Name"; "Undo" alone
    // when there is nothing to undo), and the two actions, after which the panes follow.
    static std::string undoMenuItemTitle(const platform::UndoManager& undoManager);
    static std::string redoMenuItemTitle(const platform::UndoManager& undoManager);
    void undo(platform::UndoManager& undoManager);
    void redo(platform::UndoManager& undoManager);

private:
    ZoKemHeaderController header_;
    ZoKemSideController side_;
    ZoKemParamController params_;
};
