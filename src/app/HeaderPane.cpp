/*
 * Builds the header pane and binds each of its widgets to a control of the header controller,
 * which then drives what the widget shows and receives what the user does. A vertical column holds
 * a row of bold captions and fixed-width text fields. Below it sits a DarkIntensityView panel,
 * whose own horizontal layout holds the intensity captions, segmented controls and the DMX field.
 * Every widget is parented to the pane or to that panel and is given an object name.
 */
#include "app/HeaderPane.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "app/GradientPanels.h"
#include "app/GreyOnDisableTextField.h"
#include "app/PaneAdapters.h"
#include "editor/ZoKemHeaderController.h"

namespace {

// A GreyOnDisableTextField is used so the background tracks the enabled state; binding at once
// shows the control's value, colour, enabled and hidden state.
QLineEdit* textField(const char* name, QWidget* parent, TextFieldControl& field, int width) {
    auto* edit = new GreyOnDisableTextField(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    bindTextField(edit, field);
    return edit;
}

// The number of segments comes from labels, and the bound control's selected index picks among
// them by position.
SegmentedControl* segments(const char* name, const QStringList& labels, QWidget* parent, SegmentsControl& control) {
    auto* widget = new SegmentedControl(labels, parent);
    widget->setObjectName(QString::fromLatin1(name));
    bindSegmentedControl(widget, control);
    return widget;
}

} // namespace

// The bold font starts from the label's own font, so size and family still follow the style.
QLabel* HeaderPane::caption(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

HeaderPane::HeaderPane(QWidget* parent, ZoKemHeaderController& c) : QWidget(parent) {
    setObjectName("headerPane");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(6);

    auto* names = new QHBoxLayout;
    names->setSpacing(6);
    names->addWidget(caption("nameLabel", tr("Name"), this));
    names->addWidget(textField("nameTextField", this, c.nameField(), 220));
    names->addSpacing(10);
    names->addWidget(caption("optionLabel", tr("Option"), this));
    names->addWidget(textField("optionTextField", this, c.optionField(), 160));
    names->addSpacing(10);
    names->addWidget(caption("shortNameLabel", tr("Short Name"), this));
    names->addWidget(textField("shortNameTextField", this, c.shortNameField(), 90));
    names->addStretch(1);
    column->addLayout(names);

    // The intensity settings, on a panel of their own.
    auto* intensity = new DarkIntensityView(this);
    intensity->setObjectName("intensityView");
    auto* row = new QHBoxLayout(intensity);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(caption("intensityLabel", tr("Intensity"), intensity));
    row->addWidget(segments("intensityTypeControl", {tr("Standard"), tr("Preheat"), tr("LED"), tr("Mechanical"), tr("None")},
                            intensity, c.intensityTypeControl()));
    row->addSpacing(8);
    row->addWidget(caption("controlLabel", tr("Control"), intensity));
    row->addWidget(segments("intensityAllControl", {tr("Channel"), tr("Separate")}, intensity, c.intensityAllControl()));
    // Both control selectors go into the row; each one's visibility follows its own control's
    // hidden state through the binding.
    row->addWidget(segments("intensityLEDControl", {tr("Channel"), tr("Color Mix")}, intensity, c.intensityLEDControl()));
    row->addSpacing(8);
    // The DMX caption is made directly rather than through caption(), so it keeps the label's
    // normal weight.
    auto* dmxCaption = new QLabel(tr("DMX"), intensity);
    dmxCaption->setObjectName("dmxCaption");
    row->addWidget(dmxCaption);
    row->addWidget(textField("dmxTextField", intensity, c.dmxField(), 52));
    row->addWidget(segments("intensityBitsControl", {tr("8 bit"), tr("16 bit")}, intensity, c.intensityBitsControl()));
    row->addStretch(1);
    column->addWidget(intensity);
}
