#pragma once

#include <QObject>
#include <QStringList>
#include <QComboBox>
#include <QWidget>
#include <functional>
#include <memory>

#include "editor/Controls.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSlider;
class QSpinBox;

// The adapters between the panes' widgets and the control states of the editing logic. An
// adapter is a child of its widget: it shows every change of its control in the widget (without
// the widget's signals, so a change made by the logic never comes back as an edit) and passes on
// only what the user does. An adapter that outlives its control (a row's control that is gone)
// leaves it alone; rebinding a widget to another control replaces its adapter.

// The size of the text in the font: its advance and the font's line height. Layouts ask the
// captions and segments of every row for their sizes again and again; each text is measured once
// per font.
QSize measuredTextSize(const QFont& font, const QString& text);

// A control of segments: one checkable button per segment, at most one checked (or none).
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);
    int segmentCount() const;
    int selectedSegment() const;
    // Programmatic: checks the segment (none for -1), without signals.
    void setSelectedSegment(int segment);
    QAbstractButton* segmentButton(int segment) const;

signals:
    // The user clicked a segment.
    void segmentClicked(int segment);

private:
    QButtonGroup* group_;
};

// A pop-up button that fills its menu only when it is opened (until then it holds the selected
// title alone): the rows of a long parameter list do not each build a menu of 65 items. Its
// placeholder text, shown while no item is selected, reads as a selected title does.
class PopUpButton : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // Called before the menu opens, to fill it.
    void setPopulate(std::function<void()> populate) { populate_ = std::move(populate); }
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> populate_;
};

// Each function binds the widget to the control from now on (replacing an earlier binding of the
// widget) and shows the control's present state.
void bindTextField(QLineEdit* widget, TextFieldControl& field);
void bindSegmentedControl(SegmentedControl* widget, SegmentsControl& control);
void bindSlider(QSlider* widget, SliderControl& control);
void bindStepper(QSpinBox* widget, SliderControl& control);
void bindPopUp(QComboBox* widget, PopUpControl& control);
void bindCheckBox(QCheckBox* widget, CheckBoxControl& control);
// Calls `changed` whenever the control changes, for as long as `owner` lives.
void observeControl(QObject* owner, Control& control, std::function<void(ControlChange)> changed);
// Ends the binding of the widget (it then shows what it last showed and passes nothing on).
void unbindWidget(QWidget* widget);
// Ends every observation that observeControl started for the owner.
void stopObserving(QObject* owner);
