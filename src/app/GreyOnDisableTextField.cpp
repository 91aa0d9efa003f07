#include "app/GreyOnDisableTextField.h"

#include <QEvent>
#include <QPalette>

#include "app/QtBridge.h"
#include "editor/InterfaceColors.h"

QColor lineEditBackground(const QLineEdit& field) { return field.palette().color(QPalette::Active, QPalette::Base); }

void setLineEditBackground(QLineEdit& field, const QColor& color) {
    QPalette palette = field.palette();
    // Setting the colour the field already has would only send a palette change through it (rows
    // of the parameter list set their fields' colours each time they show a row).
    bool unchanged = field.testAttribute(Qt::WA_SetPalette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        unchanged = unchanged && palette.isBrushSet(group, QPalette::Base) && palette.color(group, QPalette::Base) == color;
    if (unchanged) return;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, color);
    field.setPalette(palette);
}

GreyOnDisableTextField::GreyOnDisableTextField(QWidget* parent) : QLineEdit(parent) {
    setBackgroundColor(Qt::white);
}

QColor GreyOnDisableTextField::backgroundColor() const { return lineEditBackground(*this); }

void GreyOnDisableTextField::setBackgroundColor(const QColor& color) { setLineEditBackground(*this, color); }

void GreyOnDisableTextField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        setBackgroundColor(isEnabled() ? QColor(Qt::white) : toQColor(ZoKemColorCategory::disabledTextFieldBackgroundColor()));
    QLineEdit::changeEvent(event);
}
