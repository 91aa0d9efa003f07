#include "app/GreyOnDisableTextField.h"

#include <QEvent>
#include <QPalette>

#include "app/QtBridge.h"
#include "editor/InterfaceColors.h"

QColor lineEditBackground(const QLineEdit& field) { return field.palette().color(QPalette::Active, QPalette::Base); }

void setLineEditBackground(QLineEdit& field, const QColor& color) {
    QPalette palette = field.palette();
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
