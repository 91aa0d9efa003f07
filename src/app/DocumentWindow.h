#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "app/QtAlertPresenter.h"
#include "editor/DocumentPanes.h"
#include "editor/PaneInterfaces.h"
#include "platform/Listeners.h"

class TindraDocument;
class HeaderView;
class FooterView;
class InfiniteScrollViewTop;
class ParamCollectionView;
class SideScrollView;
class SideContentView;
class QAction;
class QLineEdit;
class TypingWatch;

// The window of one document, built in code. Its content view holds the header pane across the
// top, and below it the list of parameter rows beside the side pane of collapsible sections. Each
// pane has a frame of its own, made in one place (buildHeaderPane, buildParamPane, buildSidePane),
// which is where the pane's contents and its controller are put in; the controllers then reach the
// document through outlets(). Widgets carry the outlet names as object names.
//
// The window shows the document's alerts and sheets (window-modal message boxes) and has the File
// and Edit menus; Undo and Redo are titled with the undo manager's action names.
//
// The window follows its document: it listens to the document (edited state, profile, file name)
// and to the document's undo manager, and brings its title, edited mark and Undo and Redo items up
// to date when they tell of a change, and when the typing in one of its fields starts or ends.
// Events that change none of these (a mouse move, a paint) cost the window nothing.
class DocumentWindow : public QMainWindow, public WindowInterface {
    Q_OBJECT
public:
    explicit DocumentWindow(TindraDocument& document);
    ~DocumentWindow() override;

    // What the window gives the document once it is loaded.
    MyDocumentOutlets outlets(AppDelegateInterface* delegate) const;

    // Alerts and sheets of the document, on this window.
    void beginSheet(const platform::Alert& alert, std::function<void(int code)> onEnd) override;
    int runModal(const platform::Alert& alert) override;
    // Ends the editing of the focused field, so that its text reaches the profile; false when
    // the field took the focus back (it refused the text), or when a sheet on the window (one
    // that ending the editing raised, or one already open) waits for its answer.
    bool endEditing() override;
    // Raises and activates the window, and in front of it the sheet that waits for an answer.
    void bringForward();

    // Makes the document the delegate of an editable text field of a pane: when the field's text
    // changes, a field painted in the error colour turns white again.
    void watchTextField(QLineEdit* field);

    // Brings the title, the edited mark and the Edit menu up to date with the document.
    void refreshEditState();
    // How many times refreshEditState has run: what shows that an event which changes nothing
    // leaves the window alone.
    int editStateRefreshes() const { return editStateRefreshes_; }
    // The editing panes show what changed in the profile (after the window is loaded, or the
    // profile was replaced).
    void syncPanes() { panes_.syncFromModel(); }
    DocumentPanes& panes() { return panes_; }
    // Lets the window close without asking the document (the document is being closed).
    void closeForDocument();

    TindraDocument& tindraDocument() const { return document_; }
    QWidget* contentView() const { return contentView_; }
    HeaderView* headerView() const { return headerView_; }
    ParamCollectionView* paramCollectionView() const { return paramCollectionView_; }
    SideScrollView* sideScrollView() const { return sideScrollView_; }
    SideContentView* sideContentView() const { return sideContentView_; }
    // A menu command by its object name ("newDocument", "undo", ...).
    QAction* menuAction(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void buildContent();
    QWidget* buildHeaderPane();
    QWidget* buildParamPane();
    QWidget* buildSidePane();
    void undo();
    void redo();
    // Runs an undo or a redo of the document's undo manager.
    void replay(void (DocumentPanes::*step)(platform::UndoManager&));
    // Passes an editing command (cut, copy, paste, selectAll) to the focused widget.
    void sendToFocusedWidget(const char* command);
    // Listens to the document and its undo manager, and to the focus moving in this window.
    void followDocument();
    // Text typed into the focused field and not committed yet counts as a change to undo.
    bool isTyping() const;
    // The focus moved, or the focused field's typing started or was committed: the Edit menu
    // follows when that changed whether there is typing to undo.
    void followTyping();

    TindraDocument& document_;
    QtAlertPresenter alerts_;
    // The panes' controllers, which the pane widgets show; the widgets go first (destructor).
    DocumentPanes panes_;
    bool closingForDocument_ = false;
    // The file path the title was made from (the title is made again only when the path changed).
    std::optional<std::string> titlePath_;
    // Whether the Undo item was last shown for typing in a field.
    bool typingShown_ = false;
    int editStateRefreshes_ = 0;
    // The window's listening to its document, and to the focus and its fields; it ends first
    // thing when the window goes.
    platform::Subscription documentChanges_, undoChanges_;
    std::unique_ptr<TypingWatch> typingWatch_;

    QWidget* contentView_ = nullptr;
    HeaderView* headerView_ = nullptr;
    InfiniteScrollViewTop* paramTop_ = nullptr;
    ParamCollectionView* paramCollectionView_ = nullptr;
    FooterView* paramFooter_ = nullptr;
    SideScrollView* sideScrollView_ = nullptr;
    SideContentView* sideContentView_ = nullptr;

    // The panes' controllers; null until a pane is built with its controller.
    HeaderControllerInterface* headerController_ = nullptr;
    SideControllerInterface* sideController_ = nullptr;
    ParamControllerInterface* paramController_ = nullptr;

    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    // The action names that the Undo and Redo titles show (absent: not set yet).
    std::optional<std::string> undoTitleName_, redoTitleName_;
};
