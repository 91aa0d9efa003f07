#include "app/ParamListView.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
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
#include "model/ZoKemMapping.h"
#include "model/ZoKemProfile.h"

namespace {

QLineEdit* rowField(const char* name, QWidget* parent, int width) {
    auto* edit = new GreyOnDisableTextField(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    return edit;
}

QLabel* rowCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// --- a row ---------------------------------------------------------------------------------------

ParamRowWidget::ParamRowWidget(QWidget* parent)
    : ParamView(parent), highlight_(new ParamViewHighlight(this)), content_(new ParamContentView(this)),
      dmxPart_(new ParamDMXView(content_)), header_(new ParamHeader(content_)), values_(new QWidget(content_)) {
    highlight_->hide();

    auto* dmxColumn = new QVBoxLayout(dmxPart_);
    dmxColumn->setContentsMargins(8, 6, 8, 6);
    auto* dmxCaption = rowCaption(tr("DMX"), dmxPart_);
    dmxCaption->setAlignment(Qt::AlignCenter);
    dmxColumn->addWidget(dmxCaption);
    dmx_ = rowField("dmxTextField", dmxPart_, 56);
    dmxColumn->addWidget(dmx_, 0, Qt::AlignHCenter);
    dmxColumn->addStretch(1);

    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(8, 3, 8, 3);
    headerRow->setSpacing(6);
    popUp_ = new QComboBox(header_);
    popUp_->setObjectName("paramPopUp");
    popUp_->setFixedWidth(190);
    popUp_->setMaxVisibleItems(24);
    headerRow->addWidget(popUp_);
    headerRow->addWidget(rowCaption(tr("Label"), header_));
    label_ = rowField("labelTextField", header_, 76);
    headerRow->addWidget(label_);
    headerRow->addStretch(1);
    bits_ = new SegmentedControl({tr("8 bit"), tr("16 bit")}, header_);
    bits_->setObjectName("bitsSelector");
    bits_->setFixedWidth(110);
    headerRow->addWidget(bits_);

    auto* valuesRow = new QHBoxLayout(values_);
    valuesRow->setContentsMargins(8, 2, 8, 2);
    valuesRow->setSpacing(5);
    valuesRow->addWidget(rowCaption(tr("Home"), values_));
    home_ = rowField("homeTextField", values_, 56);
    valuesRow->addWidget(home_);
    valuesRow->addSpacing(6);
    valuesRow->addWidget(rowCaption(tr("Top"), values_));
    top_ = rowField("topShortcutValueTextField", values_, 56);
    valuesRow->addWidget(top_);
    valuesRow->addWidget(rowCaption(tr("Bottom"), values_));
    bottom_ = rowField("bottomShortcutValueTextField", values_, 56);
    valuesRow->addWidget(bottom_);
    valuesRow->addSpacing(6);
    valuesRow->addWidget(rowCaption(tr("Sensitivity"), values_));
    slider_ = new QSlider(Qt::Horizontal, values_);
    slider_->setObjectName("sensitivitySlider");
    slider_->setFixedWidth(110);
    valuesRow->addWidget(slider_);
    stepper_ = new QSpinBox(values_);
    stepper_->setObjectName("sensitivityStepper");
    stepper_->setFixedWidth(46);
    valuesRow->addWidget(stepper_);
    turns_ = rowCaption(QString(), values_);
    turns_->setObjectName("sensitivityTurns");
    turns_->setMinimumWidth(70);
    valuesRow->addWidget(turns_);
    valuesRow->addStretch(1);
}

ParamRowWidget::~ParamRowWidget() {
    if (ParamItem* shown = item()) shown->setHighlightObserver(nullptr);
}

ParamItem* ParamRowWidget::item() const { return itemLife_.expired() ? nullptr : item_; }

void ParamRowWidget::showItem(ParamItem* next) {
    // Editing in progress belongs to the row shown so far: end it there.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    if (ParamItem* shown = item()) shown->setHighlightObserver(nullptr);
    stopObserving(this);
    item_ = next;
    itemLife_ = next ? next->lifetime() : std::weak_ptr<const void>();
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
    observeControl(this, next->sensitivitySlider(), [this](ZoKemControlChange) { showTurns(); });
    next->setHighlightObserver([this](bool highlighted) {
        setHighlight(highlighted);
        update();
    });
    setHighlight(next->isSelected());
    showTurns();
}

void ParamRowWidget::showTurns() {
    ParamItem* shown = item();
    turns_->setText(shown ? tr("%1 turns").arg(shown->sensitivityTurns()) : QString());
}

void ParamRowWidget::mousePressEvent(QMouseEvent* event) {
    emit clicked(this, event->modifiers());
    ParamView::mousePressEvent(event);
}

void ParamRowWidget::resizeEvent(QResizeEvent* event) {
    ParamView::resizeEvent(event);
    const int w = width(), h = height();
    highlight_->setGeometry(rect());
    content_->setGeometry(rect());
    dmxPart_->setGeometry(6, 6, 82, h - 12);
    header_->setGeometry(90, 6, w - 96, 32);
    values_->setGeometry(90, 40, w - 96, h - 46);
}

// --- the list ------------------------------------------------------------------------------------

ParamListView::ParamListView(ParamCollectionView* scrollView, QWidget* footer, ZoKemParamController& controller)
    : QWidget(scrollView), controller_(controller), scrollView_(scrollView) {
    setObjectName("paramListView");
    scrollView_->setDocumentView(this);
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
    connect(add, &QPushButton::clicked, this, [this] {
        controller_.addParam();
        // The new parameter is the mapping's last: bring its row into sight.
        const ZoKemProfile* profile = controller_.profile();
        if (!profile || !profile->mappings() || profile->mappings()->params().empty()) return;
        if (const ParamItem* item = controller_.itemForParam(*profile->mappings()->params().back()))
            scrollToRow(indexOfItem(item));
    });
    connect(remove, &QPushButton::clicked, this, [this] { controller_.removeParam(); });

    controller_.setRowsObserver([this] { rowsChanged(); });
    connect(scrollView_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ParamListView::layoutRows);
    rowsChanged();
}

ParamListView::~ParamListView() { controller_.setRowsObserver(nullptr); }

std::size_t ParamListView::indexOfItem(const ParamItem* item) const {
    const auto& items = controller_.items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item) return i;
    return items.size();
}

ParamRowWidget* ParamListView::rowView(std::size_t index) const {
    const auto& items = controller_.items();
    if (index >= items.size()) return nullptr;
    for (ParamRowWidget* view : rowViews_)
        if (view->item() == items[index].get()) return view;
    return nullptr;
}

void ParamListView::scrollToRow(std::size_t index) {
    const int y = static_cast<int>(index) * kRowHeight;
    scrollView_->ensureVisible(0, y + kRowHeight / 2, 0, kRowHeight / 2 + 2);
    layoutRows();
}

void ParamListView::rowsChanged() {
    setMinimumHeight(static_cast<int>(controller_.items().size()) * kRowHeight);
    layoutRows();
}

void ParamListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
}

void ParamListView::layoutRows() {
    const auto& items = controller_.items();
    const int top = scrollView_->verticalScrollBar()->value();
    const int bottom = top + scrollView_->viewport()->height();
    const std::size_t first = std::min(items.size(), static_cast<std::size_t>(std::max(0, top) / kRowHeight));
    const std::size_t end = std::min(items.size(), static_cast<std::size_t>(std::max(0, bottom) / kRowHeight + 1));

    // Row views already showing a row in sight keep it; the others are free for the rest.
    std::map<const ParamItem*, ParamRowWidget*> showing;
    for (std::size_t i = first; i < end; ++i) showing.emplace(items[i].get(), nullptr);
    std::vector<ParamRowWidget*> free;
    for (ParamRowWidget* view : rowViews_) {
        auto it = showing.find(view->item());
        if (view->item() && it != showing.end() && !it->second)
            it->second = view;
        else
            free.push_back(view);
    }
    for (std::size_t i = first; i < end; ++i) {
        ParamItem* item = items[i].get();
        ParamRowWidget*& view = showing[item];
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
        view->setObjectName(QStringLiteral("paramItem%1").arg(i));
        view->setGeometry(0, static_cast<int>(i) * kRowHeight, width(), kRowHeight);
        view->show();
    }
    for (ParamRowWidget* view : free) {
        view->setObjectName(QString());
        view->showItem(nullptr);
    }
}

void ParamListView::rowClicked(ParamRowWidget* row, Qt::KeyboardModifiers modifiers) {
    const std::size_t index = indexOfItem(row->item());
    controller_.userClickedRow(index, modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier));
}
