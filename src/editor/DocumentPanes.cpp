/*
 * Owns the three pane controllers of a document window and hands their addresses to the document
 * as outlets. It pulls the model into all three panes after loading, after any pane's edit and
 * after each undo or redo, so the controls follow the model. It also builds the Undo and Redo menu
 * titles from the undo manager's action names.
 */
#include "editor/DocumentPanes.h"

#include "editor/MyDocument.h"

DocumentPanes::DocumentPanes() {
    // An edit in any one pane refreshes all three panes, not only the one edited.
    const auto sync = [this] { syncFromModel(); };
    header_.setEditedHandler(sync);
    side_.setEditedHandler(sync);
    params_.setEditedHandler(sync);
}

MyDocumentOutlets DocumentPanes::outlets(WindowInterface* window, AppDelegateInterface* appDelegate) {
    MyDocumentOutlets o;
    o.window = window;
    o.headerController = &header_;
    o.sideController = &side_;
    o.paramController = &params_;
    o.appDelegate = appDelegate;
    return o;
}

void DocumentPanes::load(MyDocument& document, WindowInterface* window,
                         AppDelegateInterface* appDelegate) {
    // The outlets point at this object's controllers, so this object must outlive the document's
    // use of them. The sync that follows shows the loaded model's values.
    document.windowControllerDidLoadNib(outlets(window, appDelegate));
    syncFromModel();
}

void DocumentPanes::syncFromModel() {
    header_.syncFromModel();
    side_.syncFromModel();
    params_.syncFromModel();
}

std::string DocumentPanes::undoMenuItemTitle(const platform::UndoManager& undoManager) {
    const std::string name = undoManager.canUndo() ? undoManager.undoActionName() : std::string();
    // With nothing to undo, or an action without a name, the title is plain "Undo"; otherwise it
    // reads, for example, "Undo Typing".
    return name.empty() ? "Undo" : "Undo " + name;
}

std::string DocumentPanes::redoMenuItemTitle(const platform::UndoManager& undoManager) {
    const std::string name = undoManager.canRedo() ? undoManager.redoActionName() : std::string();
    return name.empty() ? "Redo" : "Redo " + name;
}

void DocumentPanes::undo(platform::UndoManager& undoManager) {
    undoManager.undo();
    // The panes are synced after the replay so the controls show the restored model values.
    syncFromModel();
}

void DocumentPanes::redo(platform::UndoManager& undoManager) {
    // The current event group is closed before redoing.
    undoManager.endEventGroup();
    undoManager.redo();
    syncFromModel();
}
