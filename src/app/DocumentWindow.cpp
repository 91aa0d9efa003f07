#include "app/DocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/AppResources.h"
#include "app/DocumentController.h"
#include "app/GradientPanels.h"
#include "app/HeaderPane.h"
#include "app/ParamListView.h"
#include "app/SidePane.h"
#include "app/ParamCollectionView.h"
#include "app/QtBridge.h"
#include "app/QtTextField.h"
#include "app/SideViews.h"
#include "app/TindraDocument.h"
#include "editor/InterfaceColors.h"

namespace {

constexpr int kHeaderHeight = 92;
constexpr int kSideWidth = 290;
constexpr int kListTopHeight = 22;
constexpr int kFooterHeight = 26;

QString menuTitle(const char* verb, const std::string& actionName) {
    QString title = QString::fromLatin1(verb);
    if (!actionName.empty()) title += QLatin1Char(' ') + QString::fromStdString(actionName);
    return title;
}

} // namespace

// Receives the focus moves of the application and the typing signals of the window's fields for
// the window; it goes before anything else of the window does, and with it every connection.
class TypingWatch : public QObject {
public:
    explicit TypingWatch(std::function<void()> changed) : changed_(std::move(changed)) {}
    void changed() { changed_(); }

private:
    std::function<void()> changed_;
};

DocumentWindow::DocumentWindow(TindraDocument& document) : document_(document), alerts_(this) {
    setObjectName("window");
    buildMenus();
    buildContent();
    resize(1040, 700);
    followDocument();
    refreshEditState();
}

DocumentWindow::~DocumentWindow() {
    // Nothing the window's going sets off (widgets losing the focus) reaches it any more.
    typingWatch_.reset();
    documentChanges_.reset();
    undoChanges_.reset();
    // The pane widgets show the panes' controllers: they go before the controllers do.
    delete takeCentralWidget();
}

// --- content -------------------------------------------------------------------------------------

void DocumentWindow::buildContent() {
    contentView_ = new QWidget(this);
    contentView_->setObjectName("contentView");
    auto* column = new QVBoxLayout(contentView_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeaderPane());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildParamPane(), 1);
    row->addWidget(buildSidePane());
    column->addLayout(row, 1);
    setCentralWidget(contentView_);
}

QWidget* DocumentWindow::buildHeaderPane() {
    // The profile's names and the intensity settings go on this panel, with the header
    // controller (headerController_) that runs them.
    headerView_ = new HeaderView(contentView_);
    headerView_->setObjectName("headerView");
    headerView_->setFixedHeight(kHeaderHeight);
    auto* layout = new QVBoxLayout(headerView_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HeaderPane(headerView_, panes_.header()));
    headerController_ = &panes_.header();
    return headerView_;
}

QWidget* DocumentWindow::buildParamPane() {
    // The parameter rows go into the collection view (setDocumentView), with the parameter
    // controller (paramController_) that runs them; the add and remove buttons into the footer.
    auto* pane = new QWidget(contentView_);
    pane->setObjectName("paramPane");
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    paramTop_ = new InfiniteScrollViewTop(pane);
    paramTop_->setObjectName("paramListTop");
    paramTop_->setFixedHeight(kListTopHeight);
    paramCollectionView_ = new ParamCollectionView(pane);
    paramCollectionView_->setObjectName("paramCollectionView");
    paramCollectionView_->setBackgroundPattern(applicationImage("TND Background"));
    paramFooter_ = new FooterView(pane);
    paramFooter_->setObjectName("paramFooter");
    paramFooter_->setFixedHeight(kFooterHeight);
    layout->addWidget(paramTop_);
    layout->addWidget(paramCollectionView_, 1);
    layout->addWidget(paramFooter_);
    new ParamListView(paramCollectionView_, paramFooter_, panes_.params());
    paramController_ = &panes_.params();
    return pane;
}

QWidget* DocumentWindow::buildSidePane() {
    // The six sections (shutter, patch icon, 3D model, fixture control, note, advanced) go into
    // the content view, with the side controller (sideController_) that stacks and runs them.
    sideScrollView_ = new SideScrollView(contentView_);
    sideScrollView_->setObjectName("scrollView");
    sideScrollView_->setFixedWidth(kSideWidth);
    sideScrollView_->setBackgroundColor(toQColor(ZoKemColorCategory::panelBackgroundColor()));
    sideContentView_ = new SideContentView;
    sideContentView_->setObjectName("sideContentView");
    sideScrollView_->setDocumentView(sideContentView_);
    sideScrollView_->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(sideContentView_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SidePane(sideContentView_, panes_.side()));
    sideController_ = &panes_.side();
    return sideScrollView_;
}

void DocumentWindow::watchTextField(QLineEdit* field) {
    connect(field, &QLineEdit::textChanged, this, [this, field] {
        QtTextField adapter(field);
        document_.document().controlTextDidChange(adapter);
    });
}

MyDocumentOutlets DocumentWindow::outlets(AppDelegateInterface* delegate) const {
    MyDocumentOutlets outlets;
    outlets.window = const_cast<DocumentWindow*>(this);
    outlets.headerController = headerController_;
    outlets.sideController = sideController_;
    outlets.paramController = paramController_;
    outlets.appDelegate = delegate;
    return outlets;
}

// --- menus -----------------------------------------------------------------------------------------

void DocumentWindow::buildMenus() {
    DocumentController& controller = document_.controller();
    // Each command answers every key that the platform has for it (Ctrl+W as well as Ctrl+F4 for
    // Close, Ctrl+Shift+Z as well as Ctrl+Y for Redo), not only the first.
    const auto add = [this](QMenu* menu, const char* name, const QString& title, QKeySequence::StandardKey keys) {
        QAction* action = menu->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        return action;
    };

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("fileMenu");
    connect(add(file, "newDocument", tr("New"), QKeySequence::New), &QAction::triggered, &controller,
            [&controller] { controller.newDocument(); });
    connect(add(file, "openDocument", tr("Open..."), QKeySequence::Open), &QAction::triggered, &controller,
            [this, &controller] { controller.openDocument(this); });
    file->addSeparator();
    connect(add(file, "performClose", tr("Close"), QKeySequence::Close), &QAction::triggered, &controller,
            [this, &controller] { controller.closeDocument(document_); });
    connect(add(file, "saveDocument", tr("Save"), QKeySequence::Save), &QAction::triggered, &controller,
            [this, &controller] { controller.saveDocument(document_); });
    connect(add(file, "saveDocumentAs", tr("Save As..."), QKeySequence::SaveAs), &QAction::triggered, &controller,
            [this, &controller] { controller.saveDocumentAs(document_); });
    file->addSeparator();
    QAction* quit = add(file, "terminate", tr("Quit"), QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, &controller, [&controller] { controller.terminate(); });

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName("editMenu");
    undoAction_ = add(edit, "undo", tr("Undo"), QKeySequence::Undo);
    redoAction_ = add(edit, "redo", tr("Redo"), QKeySequence::Redo);
    connect(undoAction_, &QAction::triggered, this, &DocumentWindow::undo);
    connect(redoAction_, &QAction::triggered, this, &DocumentWindow::redo);
    edit->addSeparator();
    connect(add(edit, "cut", tr("Cut"), QKeySequence::Cut), &QAction::triggered, this, [this] { sendToFocusedWidget("cut"); });
    connect(add(edit, "copy", tr("Copy"), QKeySequence::Copy), &QAction::triggered, this, [this] { sendToFocusedWidget("copy"); });
    connect(add(edit, "paste", tr("Paste"), QKeySequence::Paste), &QAction::triggered, this,
            [this] { sendToFocusedWidget("paste"); });
    connect(add(edit, "selectAll", tr("Select All"), QKeySequence::SelectAll), &QAction::triggered, this,
            [this] { sendToFocusedWidget("selectAll"); });
    connect(edit, &QMenu::aboutToShow, this, &DocumentWindow::refreshEditState);
}

QAction* DocumentWindow::menuAction(const QString& name) const { return findChild<QAction*>(name); }

void DocumentWindow::followDocument() {
    documentChanges_ = document_.document().addListener([this](MyDocument::Change change) {
        // Another profile: the panes show it.
        if (change == MyDocument::Change::ProfileReplaced) panes_.syncFromModel();
        refreshEditState();
    });
    undoChanges_ = document_.document().undoManager()->addListener([this](platform::UndoManager::Change change) {
        // A group that became a step was told as Done already; an empty one changes nothing.
        if (change != platform::UndoManager::Change::GroupClosed) refreshEditState();
    });
    typingWatch_ = std::make_unique<TypingWatch>([this] { followTyping(); });
    connect(qApp, &QApplication::focusChanged, typingWatch_.get(), [this](QWidget* old, QWidget* now) {
        if ((old && old->window() == this) || (now && now->window() == this)) followTyping();
    });
}

bool DocumentWindow::isTyping() const {
    const auto* field = qobject_cast<const QLineEdit*>(focusWidget());
    return field && field->isModified() && !field->isReadOnly();
}

void DocumentWindow::followTyping() {
    // The focused field tells when its typing starts (an edit) and when it is committed.
    if (auto* field = qobject_cast<QLineEdit*>(focusWidget()); field && typingWatch_) {
        connect(field, &QLineEdit::textEdited, typingWatch_.get(), &TypingWatch::changed, Qt::UniqueConnection);
        connect(field, &QLineEdit::editingFinished, typingWatch_.get(), &TypingWatch::changed, Qt::UniqueConnection);
    }
    if (isTyping() != typingShown_) refreshEditState();
}

void DocumentWindow::refreshEditState() {
    ++editStateRefreshes_;
    // What did not change is left alone.
    if (const std::string& path = document_.document().filePath(); titlePath_ != path) {
        titlePath_ = path;
        setWindowTitle(document_.displayName() + QStringLiteral("[*]"));
    }
    if (const bool edited = document_.isDocumentEdited(); edited != isWindowModified()) setWindowModified(edited);
    platform::UndoManager* undo = document_.document().undoManager();
    // Text typed into a field counts as a change to undo: Undo first commits it.
    const bool typing = isTyping();
    typingShown_ = typing;
    const auto showTitle = [](QAction* action, const char* verb, std::optional<std::string>& shown, std::string name) {
        if (shown == name) return;
        action->setText(menuTitle(verb, name));
        shown = std::move(name);
    };
    showTitle(undoAction_, "Undo", undoTitleName_, undo->canUndo() && !typing ? undo->undoActionName() : std::string());
    undoAction_->setEnabled(undo->canUndo() || typing);
    showTitle(redoAction_, "Redo", redoTitleName_, undo->canRedo() ? undo->redoActionName() : std::string());
    redoAction_->setEnabled(undo->canRedo());
}

void DocumentWindow::undo() { replay(&DocumentPanes::undo); }

void DocumentWindow::redo() { replay(&DocumentPanes::redo); }

void DocumentWindow::replay(void (DocumentPanes::*step)(platform::UndoManager&)) {
    // Typing not committed yet is committed first, so that undo takes it back. The focus then
    // returns to where it was, unless the step took that widget away.
    const QPointer<QWidget> focused = focusWidget();
    endEditing();
    // Committing it may raise a question (a shutter channel that no parameter uses): the step
    // waits for its answer, as Close and Save do, so that the answer acts on the profile that
    // the question was about and no undo slips in between.
    if (alerts_.openSheet()) {
        bringForward();
        return;
    }
    (panes_.*step)(*document_.document().undoManager());
    if (focused && focused->window() == this && focused->isVisible() && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

void DocumentWindow::sendToFocusedWidget(const char* command) {
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == this)
        QMetaObject::invokeMethod(focused, command);
}

// --- the document's window -------------------------------------------------------------------------

void DocumentWindow::beginSheet(const platform::Alert& alert, std::function<void(int code)> onEnd) {
    // What the answer changes in the profile shows in the panes.
    alerts_.beginSheet(alert, [this, onEnd = std::move(onEnd)](int code) {
        if (onEnd) onEnd(code);
        panes_.syncFromModel();
    });
}

int DocumentWindow::runModal(const platform::Alert& alert) { return alerts_.runModal(alert); }

bool DocumentWindow::endEditing() {
    // Taking the focus from the field ends its editing: its text is committed.
    QWidget* const focused = focusWidget();
    if (focused) focused->clearFocus();
    // The application tells of the focus moving only in the active window.
    followTyping();
    // A field that refuses what was typed takes the focus straight back, with its text selected:
    // then its editing has not ended. Nor has it while a question waits for its answer: what the
    // field holds takes effect only with that answer (a shutter channel that no parameter uses).
    const bool fieldGaveUp = !focused || focusWidget() != focused;
    return fieldGaveUp && !alerts_.openSheet();
}

void DocumentWindow::bringForward() {
    raise();
    activateWindow();
    // A sheet stays in front of its window, waiting for its answer.
    if (QMessageBox* sheet = alerts_.openSheet()) {
        sheet->raise();
        sheet->activateWindow();
    }
}

void DocumentWindow::closeForDocument() {
    closingForDocument_ = true;
    close();
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (closingForDocument_) {
        event->accept();
        return;
    }
    // The document decides, once this event is over: it may ask to save first, and the user may
    // cancel.
    event->ignore();
    QMetaObject::invokeMethod(
        &document_.controller(), [controller = &document_.controller(), window = QPointer<DocumentWindow>(this)] {
            if (window) controller->closeDocument(window->tindraDocument());
        }, Qt::QueuedConnection);
}

void DocumentWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    document_.document().windowDidResize();
}
