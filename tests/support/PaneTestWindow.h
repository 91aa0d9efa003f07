#pragma once

// A document window with the real editing panes and a fake window system: the tests act as the
// user does (typing into fields, choosing menu items and segments, clicking buttons) through the
// controls' user entry points, and close each user event as the event loop does.

#include <string>

#include "EditorFakes.h"
#include "editor/MyDocument.h"
#include "editor/DocumentPanes.h"

struct PaneTestWindow {
    MyDocument doc;
    FakeWindow window;
    FakeAppDelegate app;
    DocumentPanes panes;

    // Loads the window: the document hands its profile to the panes.
    void load() { panes.load(doc, &window, &app); }

    ZoKemHeaderController& header() { return panes.header(); }
    ZoKemSideController& side() { return panes.side(); }
    ZoKemParamController& params() { return panes.params(); }
    ParamItem& row(std::size_t i) { return *panes.params().items().at(i); }
    platform::UndoManager& undoManager() { return *doc.undoManager(); }

    // The event loop closes the undo group of each user event.
    void endEvent() { undoManager().endEventGroup(); }

    // The user types the text into the field and ends editing (Return).
    void type(TextFieldControl& field, const std::string& text) {
        field.userTyped(text);
        field.userEndedEditing(text);
        endEvent();
    }
    void choose(PopUpControl& popUp, const std::string& title) {
        popUp.userSelected(popUp.indexOfItemWithTitle(title));
        endEvent();
    }
    void click(SegmentsControl& control, int segment) {
        control.userSelected(segment);
        endEvent();
    }
    template <class F>
    void act(F&& action) {
        action();
        endEvent();
    }

    // The Edit menu.
    std::string undoTitle() { return DocumentPanes::undoMenuItemTitle(undoManager()); }
    std::string redoTitle() { return DocumentPanes::redoMenuItemTitle(undoManager()); }
    void undo() { panes.undo(undoManager()); }
    void redo() { panes.redo(undoManager()); }

    ZoKemMapping& mapping() { return *doc.profile()->mappings(); }
};
