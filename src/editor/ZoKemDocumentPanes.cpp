/*
 * Owns the header, side and parameter pane controllers and hands their addresses to the document
 * as its outlets. All three are refreshed together after loading, after any pane's edit, and after
 * undo or redo, so each pane shows what the others changed. It also builds the Undo and Redo menu
 * titles from the undo manager.
 */
#include "editor/ZoKemDocumentPanes.h"

#include "editor/MyDocument.h"

ZoKemDocumentPanes::ZoKemDocumentPanes() {
    // Each pane's edit refreshes all panes, not just the edited one.
    const auto sync = [this] { syncFromModel(); };
    header_.setEditedHandler(sync);
    side_.setEditedHandler(sync);
    params_.setEditedHandler(sync);
}

MyDocumentOutlets ZoKemDocumentPanes::outlets(ZoKemWindowInterface* window, ZoKemAppDelegateInterface* appDelegate) {
    MyDocumentOutlets o;
    o.window = window;
    o.headerController = &header_;
    o.sideController = &side_;
    o.paramController = &params_;
    o.appDelegate = appDelegate;
    return o;
}

void ZoKemDocumentPanes::load(MyDocument& document, ZoKemWindowInterface* window,
                              ZoKemAppDelegateInterface* appDelegate) {
    // The document is given its outlets first, then every pane is filled from the model as the
    // document set it up.
    document.windowControllerDidLoadNib(outlets(window, appDelegate));
    syncFromModel();
}

void ZoKemDocumentPanes::syncFromModel() {
    header_.syncFromModel();
    side_.syncFromModel();
    params_.syncFromModel();
}

std::string ZoKemDocumentPanes::undoMenuItemTitle(const platform::UndoManager& undoManager) {
    const std::string name = undoManager.canUndo() ? undoManager.undoActionName() : std::string();
    // With "Change Bit Depth" on top this gives "Undo Change Bit Depth". With nothing to undo or
    // an unnamed step it gives plain "Undo".
    return name.empty() ? "Undo" : "Undo " + name;
}

std::string ZoKemDocumentPanes::redoMenuItemTitle(const platform::UndoManager& undoManager) {
    const std::string name = undoManager.canRedo() ? undoManager.redoActionName() : std::string();
    return name.empty() ? "Redo" : "Redo " + name;
}

void ZoKemDocumentPanes::undo(platform::UndoManager& undoManager) {
    undoManager.undo();
    syncFromModel();
}

void ZoKemDocumentPanes::redo(platform::UndoManager& undoManager) {
    undoManager.endEventGroup();
    undoManager.redo();
    syncFromModel();
}
