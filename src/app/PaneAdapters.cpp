/*
 * Ties Qt widgets to the program's Control objects. A binding adds a BindingLink child to the
 * widget that observes the control and shows each kind of change on the widget with its signals
 * blocked. It also connects the widget's user signals to the control's user calls and re-reads the
 * control afterwards, since that call may change the value or end the control. Links hold only a
 * weak lifetime of their control, so a control that goes away leaves them inert. They are found
 * again by object name when unbinding or when observation stops. The file also holds the segmented
 * control, the lazy pop-up button and a cache of measured text sizes.
 */
#include "app/PaneAdapters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QAbstractButton>
#include <QValidator>
#include <vector>

#include "app/GreyOnDisableTextField.h"
#include "app/QtBridge.h"

namespace {

// One observation of a control, for as long as this object lives (or until it is detached).
class ControlLink : public QObject {
public:
    // The links of an object are found by these names (the links have no meta-object of their own).
    static constexpr const char* kObservation = "controlObservation";
    // The two names keep unbindWidget and stopObserving apart, so bindings and plain observations
    // can share one owner without one call removing the other's links.
    static constexpr const char* kBinding = "controlBinding";

    ControlLink(QObject* parent, Control& control, std::function<void(ControlChange)> changed,
                const char* kind = kObservation)
        : QObject(parent), control_(&control), life_(control.lifetime()), token_(control.addObserver(std::move(changed))) {
        setObjectName(QString::fromLatin1(kind));
    }
    ~ControlLink() override { detach(); }

    // The control, while it lives and the link is attached.
    template <class T>
    T* control() const {
        // Gives null once the control has gone or detach has reset life_, so callers check before
        // each use.
        return life_.expired() ? nullptr : static_cast<T*>(control_);
    }
    // Stops observing at once; the object itself goes later (it may be in one of its own slots).
    void detachLater() {
        // Detaching first stops the control from calling the link at once, even though deleteLater
        // keeps the object until the event loop runs.
        detach();
        deleteLater();
    }

private:
    void detach() {
        // Only a live control is told to drop the token, and resetting life_ turns any second
        // detach, such as the destructor's after detachLater, into a no-op.
        if (!life_.expired()) control_->removeObserver(token_);
        life_.reset();
    }
    Control* control_;
    std::weak_ptr<const void> life_;
    Control::Token token_;
};

// The link that binds a widget; a widget has at most one.
class BindingLink : public ControlLink {
public:
    BindingLink(QObject* parent, Control& control, std::function<void(ControlChange)> changed)
        : ControlLink(parent, control, std::move(changed), kBinding) {}
};

// Detaches the owner's links of that kind.
void detachLinks(QObject* owner, const char* kind) {
    // Only direct children with exactly that name are taken, so links of the other kind and links
    // on child widgets stay put.
    for (QObject* child : owner->findChildren<QObject*>(QString::fromLatin1(kind), Qt::FindDirectChildrenOnly)) {
        auto* link = static_cast<ControlLink*>(child);
        // Taken off its parent, the link is no longer found by a later search while its deletion
        // is pending.
        link->setParent(nullptr);
        link->detachLater();
    }
}

// The partial check of a field's formatter, as the widget's validator.
class FieldValidator : public QValidator {
public:
    FieldValidator(ControlLink* link) : QValidator(link), link_(link) {}
    State validate(QString& input, int&) const override {
        const TextFieldControl* field = link_->control<TextFieldControl>();
        // With no live control every input passes; otherwise each keystroke that leaves a string
        // the formatter rejects is refused. Intermediate is never returned.
        return !field || field->isPartialStringValid(input.toStdString()) ? Acceptable : Invalid;
    }

private:
    ControlLink* link_;
};

template <class Show>
BindingLink* bind(QWidget* widget, Control& control, Show show) {
    // Any earlier binding of the widget is removed, so a widget has at most one.
    unbindWidget(widget);
    auto* link = new BindingLink(widget, control, show);
    // Each kind of change is shown once so the widget starts out matching the control; Focus is
    // not in the list, so binding never moves focus.
    for (const ControlChange c : {ControlChange::Items, ControlChange::Range, ControlChange::Value,
                                  ControlChange::Color, ControlChange::Enabled, ControlChange::Hidden})
        show(c);
    return link;
}

// What every control shows the same way.
bool showCommon(QWidget* widget, const Control& control, ControlChange change) {
    // Returns true once it has handled the change, telling the caller to stop.
    switch (change) {
    case ControlChange::Enabled: widget->setEnabled(control.isEnabled()); return true;
    case ControlChange::Hidden: widget->setVisible(!control.isHidden()); return true;
    default: return false;
    }
}

// A segment: a framed button whose selection shows as a tint. It paints itself and gives its own
// size, so it is a plain button (taken by Tab, as tool buttons are).
class SegmentButton : public QAbstractButton {
public:
    explicit SegmentButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::TabFocus); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isChecked();
        // Disabled, checked and unchecked each get their own fill, and a checked enabled segment
        // also gets its own border.
        painter.fillRect(box, !isEnabled() ? QColor(0xe4, 0xe4, 0xe4) : on ? QColor(0x8f, 0xb0, 0xdc) : QColor(0xf6, 0xf6, 0xf6));
        painter.setPen(on && isEnabled() ? QColor(0x5c, 0x7f, 0xae) : QColor(0x8a, 0x8a, 0x8a));
        painter.drawRect(box);
        painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(0x9a, 0x9a, 0x9a));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // Padding of 14 across and 8 down is added, so a label measuring 40 by 15 gives 54 by 23; the
    // minimum equals the hint, so layouts never squeeze a segment below its text.
    QSize sizeHint() const override { return measuredTextSize(font(), text()) + QSize(14, 8); }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

QSize measuredTextSize(const QFont& font, const QString& text) {
    struct Measured {
        QFont font;
        QString text;
        QSize size;
    };
    // The cache lives for the whole program and grows by one entry for each new pair of font and
    // text; lookup is a linear search, and each pair is measured only once.
    static std::vector<Measured> sizes;
    for (const Measured& m : sizes)
        if (m.text == text && m.font == font) return m.size;
    const QFontMetrics metrics(font);
    sizes.push_back({font, text, QSize(metrics.horizontalAdvance(text), metrics.height())});
    return sizes.back().size;
}

// --- segmented control ---------------------------------------------------------------------------

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {
    // The group is not exclusive, so no segment at all can be checked; setSelectedSegment alone
    // keeps at most one checked.
    group_->setExclusive(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new SegmentButton(this);
        // Each segment's id is its position, so group_->button(i) finds segment i.
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setText(labels[i]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    // The group emits idClicked only for clicks, not for setChecked, so segmentClicked reports
    // what the user did.
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::segmentClicked);
}

int SegmentedControl::segmentCount() const { return static_cast<int>(group_->buttons().size()); }

int SegmentedControl::selectedSegment() const {
    for (int i = 0; i < segmentCount(); ++i)
        if (group_->button(i)->isChecked()) return i;
    // Gives -1 when no segment is checked.
    return -1;
}

void SegmentedControl::setSelectedSegment(int segment) {
    const QSignalBlocker quiet(group_);
    // A segment that is out of range, such as -1, clears every segment.
    for (int i = 0; i < segmentCount(); ++i) group_->button(i)->setChecked(i == segment);
}

QAbstractButton* SegmentedControl::segmentButton(int segment) const { return group_->button(segment); }

// --- bindings ------------------------------------------------------------------------------------

void unbindWidget(QWidget* widget) { detachLinks(widget, ControlLink::kBinding); }

void stopObserving(QObject* owner) { detachLinks(owner, ControlLink::kObservation); }

void observeControl(QObject* owner, Control& control, std::function<void(ControlChange)> changed) {
    // The link is owned by owner and ends with it, or when stopObserving detaches it.
    new ControlLink(owner, control, std::move(changed));
}

void bindTextField(QLineEdit* widget, TextFieldControl& field) {
    BindingLink* link = bind(widget, field, [widget, &field](ControlChange change) {
        if (showCommon(widget, field, change)) return;
        switch (change) {
        case ControlChange::Value:
            // Text is set only when it differs, so the cursor and typing are kept when a value
            // change repeats what is shown; blocked signals keep listeners from hearing it.
            if (const QString text = toQString(field.stringValue()); widget->text() != text) {
                const QSignalBlocker quiet(widget);
                widget->setText(text);
            }
            break;
        case ControlChange::Color: setLineEditBackground(*widget, toQColor(field.backgroundColor())); break;
        // Focus arrives only as a later change from the control, never from the replay in bind.
        case ControlChange::Focus:
            widget->setFocus(Qt::OtherFocusReason);
            widget->selectAll();
            if (field.hasUncommittedText()) {
                // The line edit tells the end of its editing only after an edit: the text is
                // typed over with itself, so that it counts as typing until it is committed.
                const QSignalBlocker quiet(widget);
                widget->insert(widget->text());
                widget->selectAll();
            }
            break;
        default: break;
        }
    });
    // The validator is a child of the link, so it goes with the binding, and it reaches the
    // control through the link.
    widget->setValidator(new FieldValidator(link));
    // With the link as context, the connection ends when the link is deleted.
    QObject::connect(widget, &QLineEdit::textEdited, link, [link](const QString& text) {
        if (auto* f = link->control<TextFieldControl>()) f->userTyped(text.toStdString());
    });
    QObject::connect(widget, &QLineEdit::editingFinished, link, [link, widget] {
        auto* f = link->control<TextFieldControl>();
        if (!f) return;
        // The widget may be gone after userEndedEditing returns, so what follows uses the guarded
        // pointer.
        const QPointer<QLineEdit> alive(widget);
        // isModified is set only by user edits, so leaving a field without changing it commits
        // nothing; clearing it first means a re-entrant editingFinished does not commit twice.
        if (widget->isModified()) {
            widget->setModified(false);
            f->userEndedEditing(widget->text().toStdString());
        }
        // Once its text is committed, undoing it is the document's: the field forgets its typing.
        if (alive && (alive->isUndoAvailable() || alive->isRedoAvailable())) {
            const QSignalBlocker quiet(alive);
            const int cursor = alive->cursorPosition();
            // setText clears the line edit's undo and redo history, and the cursor is put back
            // where it was.
            alive->setText(alive->text());
            alive->setCursorPosition(cursor);
        }
    });
}

void bindSegmentedControl(SegmentedControl* widget, SegmentsControl& control) {
    BindingLink* link = bind(widget, control, [widget, &control](ControlChange change) {
        if (!showCommon(widget, control, change) && change == ControlChange::Value)
            widget->setSelectedSegment(control.selectedSegment());
    });
    QObject::connect(widget, &SegmentedControl::segmentClicked, link, [link, widget](int segment) {
        auto* c = link->control<SegmentsControl>();
        if (!c) return;
        // The control may pick another segment or refuse; the widget is then set from the control,
        // which also puts back a segment a click had unchecked.
        c->userSelected(segment);
        if ((c = link->control<SegmentsControl>())) widget->setSelectedSegment(c->selectedSegment());
    });
}

namespace {

template <class Widget, class Signal>
void bindRange(Widget* widget, SliderControl& control, Signal valueChanged) {
    BindingLink* link = bind(widget, control, [widget, &control](ControlChange change) {
        if (showCommon(widget, control, change)) return;
        const QSignalBlocker quiet(widget);
        if (change == ControlChange::Range) {
            // The widget's range always starts at 0 and runs to the control's maxValue.
            widget->setRange(0, control.maxValue());
            if constexpr (std::is_same_v<Widget, QSlider>) {
                widget->setTickPosition(control.numberOfTickMarks() > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
                widget->setTickInterval(1);
            }
        }
        // The value is set again after a Range change because setRange may have clamped the old
        // one.
        if (change == ControlChange::Value || change == ControlChange::Range) widget->setValue(control.value());
    });
    QObject::connect(widget, valueChanged, link, [link, widget](int value) {
        auto* c = link->control<SliderControl>();
        if (!c) return;
        c->userChanged(value);
        // If the control clamped or refused the value, the widget is put back to the control's.
        if ((c = link->control<SliderControl>()) && widget->value() != c->value()) {
            const QSignalBlocker quiet(widget);
            widget->setValue(c->value());
        }
    });
}

// A lazy pop-up that is not open holds the selected title alone.
void showSelectedTitleOnly(QComboBox* widget, const PopUpControl& control) {
    const QSignalBlocker quiet(widget);
    widget->clear();
    const int selected = control.indexOfSelectedItem();
    if (selected >= 0) widget->addItem(QString::fromStdString(control.items()[static_cast<std::size_t>(selected)].title));
    // With nothing selected the box is left empty, so its placeholder shows.
    widget->setCurrentIndex(selected >= 0 ? 0 : -1);
}

bool holdsAllItems(const QComboBox* widget, const PopUpControl& control) {
    // A list of one item never counts as holding all items, so a lazy pop-up with one item stays
    // in title-only mode.
    return widget->count() == static_cast<int>(control.items().size()) && widget->count() > 1;
}

void showPopUpItems(QComboBox* widget, const PopUpControl& control) {
    const auto& items = control.items();
    bool same = widget->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < widget->count(); ++i)
        same = items[static_cast<std::size_t>(i)].kind == MenuItem::Kind::Separator
                   ? widget->itemText(i).isEmpty()
                   : widget->itemText(i) == QString::fromStdString(items[static_cast<std::size_t>(i)].title);
    const QSignalBlocker quiet(widget);
    // The box is rebuilt only when its titles differ from the items, which keeps its current index
    // otherwise.
    if (!same) {
        widget->clear();
        for (const MenuItem& item : items) {
            if (item.kind == MenuItem::Kind::Separator)
                widget->insertSeparator(widget->count());
            else
                widget->addItem(QString::fromStdString(item.title));
        }
    }
    // Enabled state and bold headers are set through a QStandardItemModel; with any other model
    // only the titles are shown.
    auto* model = qobject_cast<QStandardItemModel*>(widget->model());
    if (!model) return;
    // Widget rows and items line up because each item, separators included, added exactly one row.
    for (int i = 0; i < widget->count(); ++i) {
        const MenuItem& item = items[static_cast<std::size_t>(i)];
        if (item.kind == MenuItem::Kind::Separator) continue;
        QStandardItem* row = model->item(i);
        row->setEnabled(control.isItemEnabled(i));
        if (item.kind == MenuItem::Kind::Header) {
            QFont bold = row->font();
            bold.setBold(true);
            row->setFont(bold);
        }
    }
}

} // namespace

void bindSlider(QSlider* widget, SliderControl& control) {
    // With tracking off, valueChanged fires only when the user releases the slider, so the control
    // gets one change per drag.
    widget->setTracking(false);
    bindRange(widget, control, &QSlider::valueChanged);
}

void bindStepper(QSpinBox* widget, SliderControl& control) {
    // With keyboard tracking off, typed digits reach the control only when they are committed.
    widget->setKeyboardTracking(false);
    bindRange(widget, control, &QSpinBox::valueChanged);
}

void PopUpButton::showPopup() {
    // populate_, set by bindPopUp, fills in the full list just before it opens.
    if (populate_) populate_();
    QComboBox::showPopup();
}

void PopUpButton::paintEvent(QPaintEvent*) {
    // As QComboBox paints itself, except that the placeholder (a value that no item carries) is
    // written as a selected item's title is, not in the faint colour of a hint.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The placeholder is put into the option only after the frame is drawn, so it affects the
    // label alone.
    if (currentIndex() < 0) option.currentText = placeholderText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void bindPopUp(QComboBox* widget, PopUpControl& control) {
    auto* lazy = qobject_cast<PopUpButton*>(widget);
    BindingLink* link = bind(widget, control, [widget, lazy, &control](ControlChange change) {
        if (showCommon(widget, control, change)) return;
        if (change == ControlChange::Value) {
            // While no item is selected, a value that no item carries shows in the item's place.
            if (const QString unlisted = QString::fromStdString(control.unlistedTitle()); widget->placeholderText() != unlisted)
                widget->setPlaceholderText(unlisted);
        }
        // A lazy button that is not holding every item refreshes its single title on Items and
        // Value, and ignores other changes.
        if (lazy && !holdsAllItems(widget, control)) {
            if (change == ControlChange::Items || change == ControlChange::Value) showSelectedTitleOnly(widget, control);
            return;
        }
        if (change == ControlChange::Items) showPopUpItems(widget, control);
        if (change == ControlChange::Value && widget->currentIndex() != control.indexOfSelectedItem()) {
            const QSignalBlocker quiet(widget);
            widget->setCurrentIndex(control.indexOfSelectedItem());
        }
    });
    if (lazy)
        lazy->setPopulate([link, widget] {
            auto* c = link->control<PopUpControl>();
            if (!c || holdsAllItems(widget, *c)) return;
            showPopUpItems(widget, *c);
            const QSignalBlocker quiet(widget);
            widget->setCurrentIndex(c->indexOfSelectedItem());
        });
    // activated is emitted only for user choices, and the widget is then reset from the control in
    // case it chose otherwise.
    QObject::connect(widget, &QComboBox::activated, link, [link, widget](int index) {
        auto* c = link->control<PopUpControl>();
        if (!c) return;
        c->userSelected(index);
        if ((c = link->control<PopUpControl>()) && widget->currentIndex() != c->indexOfSelectedItem()) {
            const QSignalBlocker quiet(widget);
            widget->setCurrentIndex(c->indexOfSelectedItem());
        }
    });
}

void bindCheckBox(QCheckBox* widget, CheckBoxControl& control) {
    BindingLink* link = bind(widget, control, [widget, &control](ControlChange change) {
        if (!showCommon(widget, control, change) && change == ControlChange::Value) {
            const QSignalBlocker quiet(widget);
            widget->setChecked(control.state());
        }
    });
    // The box is set back from the control's state, so a toggle that the control refuses is undone
    // on screen.
    QObject::connect(widget, &QCheckBox::clicked, link, [link, widget](bool checked) {
        auto* c = link->control<CheckBoxControl>();
        if (!c) return;
        c->userToggled(checked);
        if ((c = link->control<CheckBoxControl>())) {
            const QSignalBlocker quiet(widget);
            widget->setChecked(c->state());
        }
    });
}
