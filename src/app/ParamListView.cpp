/*
 * Builds the parameter list as a column of fixed-height rows in which only the rows in sight get a
 * view. layoutRows works out those rows from the scroll position, lets row views already showing
 * one of them keep it, hands the remaining views to the other rows, and creates views only when
 * too few exist. Each ParamRowWidget binds its widgets to one ParamItem through the pane adapters,
 * follows that item's highlight and sensitivity, and reports clicks to the list, which passes them
 * on to the controller. CaptionStrip lays out a row's controls and paints their captions instead
 * of adding label widgets.
 */
#include "app/ParamListView.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <map>

#include "app/AppResources.h"
#include "app/GradientButton.h"
#include "app/GreyOnDisableTextField.h"
#include "app/PaneAdapters.h"
#include "app/ParamCollectionView.h"
#include "editor/ParamItem.h"
#include "editor/ZoKemParamController.h"

namespace {

// Every text field of a row is made here with a fixed width and an object name, so a row's fields
// can be found by name.
QLineEdit* rowField(const char* name, QWidget* parent, int width) {
    auto* edit = new GreyOnDisableTextField(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

// A transparent strip over a part of the row that holds some of its controls and paints their
// captions itself (a row of a long list is cheaper to show with fewer widgets).
class CaptionStrip : public QWidget {
public:
    // The margins and spacing set here are what the caption painting in paintEvent relies on for
    // its gaps.
    explicit CaptionStrip(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
        row_->setContentsMargins(8, 2, 8, 2);
        row_->setSpacing(4);
    }
    // Adds the control, with its caption painted before it.
    void add(QWidget* control, const QString& caption = QString()) {
        if (!caption.isEmpty()) {
            // The layout reserves the caption's measured width plus 4 px before the control, so
            // the painted caption never overlaps the neighbouring item.
            row_->addSpacing(measuredTextSize(font(), caption).width() + 4);
            captions_.push_back({control, caption});
        }
        row_->addWidget(control);
    }
    void addStretch() { row_->addStretch(1); }
    void addSpacing(int space) { row_->addSpacing(space); }
    // A text painted after the last control.
    void setTrailingText(const QString& text) {
        trailing_ = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        for (const auto& [control, caption] : captions_) {
            const QRect at = control->geometry();
            // The caption fills the space from the strip's left edge to 4 px before the control,
            // right-aligned, so it ends just short of its control whatever sits to its left.
            painter.drawText(QRect(0, at.top(), at.left() - 4, at.height()), Qt::AlignRight | Qt::AlignVCenter, caption);
        }
        // The trailing text goes 6 px past the rightmost widget edge; spacers and stretches have
        // no widget and are skipped, so a final stretch does not push the text to the far edge.
        if (!trailing_.isEmpty() && row_->count() > 0) {
            int right = 0;
            for (int i = 0; i < row_->count(); ++i)
                if (QWidget* w = row_->itemAt(i)->widget()) right = std::max(right, w->geometry().right());
            painter.drawText(QRect(right + 6, 0, width() - right - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, trailing_);
        }
    }

private:
    QHBoxLayout* row_;
    std::vector<std::pair<QWidget*, QString>> captions_;
    QString trailing_;
};

// --- a row ---------------------------------------------------------------------------------------

ParamRowWidget::ParamRowWidget(QWidget* parent)
    : ParamView(parent), content_(new ParamContentView(this)),
      dmxPart_(new ParamDMXView(content_)), header_(new ParamHeader(content_)), dmxStrip_(new CaptionStrip(content_)),
      headerStrip_(new CaptionStrip(content_)), values_(new CaptionStrip(content_)) {

    // The DMX strip holds only the channel field with its caption.
    dmx_ = rowField("dmxTextField", dmxStrip_, 56);
    dmxStrip_->add(dmx_, tr("DMX"));

    popUp_ = new PopUpButton(headerStrip_);
    popUp_->setObjectName("paramPopUp");
    popUp_->setFixedWidth(190);
    popUp_->setMaxVisibleItems(24);
    headerStrip_->add(popUp_);
    headerStrip_->addSpacing(6);
    label_ = rowField("labelTextField", headerStrip_, 76);
    headerStrip_->add(label_, tr("Label"));
    headerStrip_->addStretch();
    // The bit-depth selector sits after the stretch, so it stays at the right end of the header
    // however wide the row is.
    bits_ = new SegmentedControl({tr("8 bit"), tr("16 bit")}, headerStrip_);
    bits_->setObjectName("bitsSelector");
    bits_->setFixedWidth(110);
    headerStrip_->add(bits_);

    home_ = rowField("homeTextField", values_, 56);
    values_->add(home_, tr("Home"));
    top_ = rowField("topShortcutValueTextField", values_, 56);
    values_->add(top_, tr("Top"));
    bottom_ = rowField("bottomShortcutValueTextField", values_, 56);
    values_->add(bottom_, tr("Bottom"));
    // The slider and the stepper are bound to the same sensitivity control in showItem, so they
    // stay in step.
    slider_ = new QSlider(Qt::Horizontal, values_);
    slider_->setObjectName("sensitivitySlider");
    slider_->setFixedWidth(100);
    values_->add(slider_, tr("Sensitivity"));
    stepper_ = new QSpinBox(values_);
    stepper_->setObjectName("sensitivityStepper");
    stepper_->setFixedWidth(46);
    values_->add(stepper_);
    values_->addStretch();
}

// The item keeps a highlight callback that refers to this view; it is cleared here so a later
// highlight change cannot reach a destroyed view.
ParamRowWidget::~ParamRowWidget() {
    if (ParamItem* shown = item()) shown->setHighlightObserver(nullptr);
}

// Once the item's lifetime token has expired, the row reads as showing nothing, so a view whose
// item was deleted never uses the dangling pointer.
ParamItem* ParamRowWidget::item() const { return itemLife_.expired() ? nullptr : item_; }

void ParamRowWidget::showItem(ParamItem* next) {
    // Editing in progress belongs to the row shown so far: end it there.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    // The old item's highlight callback and the sensitivity observation are removed before the new
    // item's are installed; otherwise the old item could still update this view.
    if (ParamItem* shown = item()) shown->setHighlightObserver(nullptr);
    stopObserving(this);
    item_ = next;
    itemLife_ = next ? next->lifetime() : std::weak_ptr<const void>();
    // With no item, every widget is unbound, so it keeps its last text and passes no edits on, and
    // the view is hidden.
    if (!next) {
        for (QWidget* w : std::initializer_list<QWidget*>{dmx_, label_, home_, top_, bottom_, popUp_, bits_, slider_, stepper_})
            unbindWidget(w);
        hide();
        return;
    }
    bindTextField(dmx_, next->dmxField());
    bindTextField(label_, next->labelField());
    bindTextField(home_, next->homeField());
    bindTextField(top_, next->topShortcutField());
    bindTextField(bottom_, next->bottomShortcutField());
    bindPopUp(popUp_, next->paramPopUp());
    bindSegmentedControl(bits_, next->bitsSelector());
    bindSlider(slider_, next->sensitivitySlider());
    bindStepper(stepper_, next->sensitivityStepper());
    // The trailing "turns" text depends on the sensitivity, so it is refreshed on every change of
    // the slider's control.
    observeControl(this, next->sensitivitySlider(), [this](ControlChange) { showTurns(); });
    next->setHighlightObserver([this](bool highlighted) {
        showHighlight(highlighted);
        update();
    });
    // The callback only reports later changes, so the present selection and turns are shown at
    // once.
    showHighlight(next->isSelected());
    showTurns();
}

void ParamRowWidget::showHighlight(bool highlighted) {
    // Most rows are never selected: the highlight behind the content is made when first needed.
    if (highlighted && !highlight_) {
        highlight_ = new ParamViewHighlight(this);
        highlight_->setGeometry(rect());
        highlight_->stackUnder(content_);
    }
    // setHighlight shows or hides the highlight child and passes the state on to the content view
    // and its parts.
    setHighlight(highlighted);
}

void ParamRowWidget::showTurns() {
    ParamItem* shown = item();
    values_->setTrailingText(shown ? tr("%1 turns").arg(shown->sensitivityTurns()) : QString());
}

// This builds the same string that showTurns puts on the strip, so it matches what the row shows.
QString ParamRowWidget::turnsText() const { return item() ? tr("%1 turns").arg(item()->sensitivityTurns()) : QString(); }

void ParamRowWidget::mousePressEvent(QMouseEvent* event) {
    // The click is reported before the base handler runs, with the modifiers held, so the list can
    // select the row.
    emit clicked(this, event->modifiers());
    ParamView::mousePressEvent(event);
}

// Each strip is given the same rectangle as the painted part under it. With a row 70 px high, the
// DMX part is 100 by 58 px at (6, 6), the header is 32 px high from x = 108 to 6 px short of the
// right edge, and the values strip takes the remaining 24 px below it.
void ParamRowWidget::resizeEvent(QResizeEvent* event) {
    ParamView::resizeEvent(event);
    const int w = width(), h = height();
    if (highlight_) highlight_->setGeometry(rect());
    content_->setGeometry(rect());
    dmxPart_->setGeometry(6, 6, 100, h - 12);
    dmxStrip_->setGeometry(6, 6, 100, h - 12);
    header_->setGeometry(108, 6, w - 114, 32);
    headerStrip_->setGeometry(108, 6, w - 114, 32);
    values_->setGeometry(108, 40, w - 114, h - 46);
}

// --- the list ------------------------------------------------------------------------------------

ParamListView::ParamListView(ParamCollectionView* scrollView, QWidget* footer, ZoKemParamController& controller)
    : QWidget(scrollView), controller_(controller), scrollView_(scrollView) {
    setObjectName("paramListView");
    scrollView_->setDocumentView(this);
    // The background image is loaded only when the scroll view has no pattern yet, so a pattern
    // set earlier is kept.
    if (scrollView_->backgroundPattern().isNull()) scrollView_->setBackgroundPattern(applicationImage("TND Background"));

    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(6, 2, 6, 2);
    buttons->setSpacing(4);
    auto* add = new GradientButton(QStringLiteral("+"), footer);
    add->setObjectName("addParam");
    add->setToolTip(tr("Add a parameter"));
    add->setFixedSize(28, 20);
    auto* remove = new GradientButton(QStringLiteral("\u2212"), footer);
    remove->setObjectName("removeParam");
    remove->setToolTip(tr("Remove the selected parameters"));
    remove->setFixedSize(28, 20);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    // The footer buttons only call the controller; the list changes through the rows observer
    // below.
    connect(add, &QPushButton::clicked, this, [this] {
        controller_.addParam();
        // The new parameter's row comes into sight.
        if (const std::optional<std::size_t> row = controller_.indexOfNewestParamRow()) scrollToRow(*row);
    });
    connect(remove, &QPushButton::clicked, this, [this] { controller_.removeParam(); });

    // The controller calls back on every change of the rows, and scrolling lays the rows out
    // again, so the views in sight always match the rows.
    controller_.setRowsObserver([this] { rowsChanged(); });
    connect(scrollView_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ParamListView::layoutRows);
    rowsChanged();
}

// The observer is cleared so the controller cannot call into a destroyed list.
ParamListView::~ParamListView() { controller_.setRowsObserver(nullptr); }

// The search is over the few existing row views, comparing each view's item with the item at the
// index.
ParamRowWidget* ParamListView::rowView(std::size_t index) const {
    const auto& items = controller_.items();
    if (index >= items.size()) return nullptr;
    for (ParamRowWidget* view : rowViews_)
        if (view->item() == items[index].get()) return view;
    return nullptr;
}

// The target is the row's centre with a margin of half a row plus 2 px. For index 3 the centre is
// y = 245 and the margin 37, so y = 208 to 282 is brought into sight.
void ParamListView::scrollToRow(std::size_t index) {
    const int y = static_cast<int>(index) * kRowHeight;
    scrollView_->ensureVisible(0, y + kRowHeight / 2, 0, kRowHeight / 2 + 2);
    layoutRows();
}

void ParamListView::rowsChanged() {
    // The list's minimum height is what the resizable scroll view scrolls over: 200 rows give a
    // height of 14000 px.
    setMinimumHeight(static_cast<int>(controller_.items().size()) * kRowHeight);
    layoutRows();
}

void ParamListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
}

// The rows in sight run from the row at the top edge to the row at the bottom edge, with one
// extra. With top 100 and a 300 px viewport, bottom is 400, so rows 1 to 5 are laid out. Both
// bounds are clamped to the number of items, so an empty list lays out nothing.
void ParamListView::layoutRows() {
    const auto& items = controller_.items();
    const int top = scrollView_->verticalScrollBar()->value();
    const int bottom = top + scrollView_->viewport()->height();
    const std::size_t first = std::min(items.size(), static_cast<std::size_t>(std::max(0, top) / kRowHeight));
    const std::size_t end = std::min(items.size(), static_cast<std::size_t>(std::max(0, bottom) / kRowHeight + 1));

    // Row views already showing a row in sight keep it; the others are free for the rest.
    std::map<const ParamItem*, ParamRowWidget*> showing;
    // The map starts with every item in sight and no view for any of them.
    for (std::size_t i = first; i < end; ++i) showing.emplace(items[i].get(), nullptr);
    std::vector<ParamRowWidget*> free;
    for (ParamRowWidget* view : rowViews_) {
        auto it = showing.find(view->item());
        // A view keeps its item only if that item is in sight and no earlier view has claimed it;
        // views with no item, with an item out of sight, or with an item already taken become
        // free.
        if (view->item() && it != showing.end() && !it->second)
            it->second = view;
        else
            free.push_back(view);
    }
    for (std::size_t i = first; i < end; ++i) {
        ParamItem* item = items[i].get();
        ParamRowWidget*& view = showing[item];
        // Only views that change rows call showItem, so a row that stays in sight keeps its
        // bindings and any edit in progress.
        if (!view) {
            if (!free.empty()) {
                view = free.back();
                free.pop_back();
            } else {
                view = new ParamRowWidget(this);
                connect(view, &ParamRowWidget::clicked, this, &ParamListView::rowClicked);
                rowViews_.push_back(view);
            }
            view->showItem(item);
        }
        // The object name and position are set again even for views that kept their item, because
        // a row's index can change when rows are added or removed.
        view->setObjectName(QStringLiteral("paramItem%1").arg(i));
        view->setGeometry(0, static_cast<int>(i) * kRowHeight, width(), kRowHeight);
        view->show();
    }
    // Free views are unbound and hidden but not deleted, so the number of views stays at the most
    // rows ever in sight at once.
    for (ParamRowWidget* view : free) {
        view->setObjectName(QString());
        view->showItem(nullptr);
    }
}

void ParamListView::rowClicked(ParamRowWidget* row, Qt::KeyboardModifiers modifiers) {
    const std::size_t index = controller_.indexOfItem(row->item());
    // Only the Control, Shift and Meta modifiers are passed on, so Alt or keypad flags on a click
    // do not change the selection.
    controller_.userClickedRow(index, modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier));
}
