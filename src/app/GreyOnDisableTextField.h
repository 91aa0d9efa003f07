#pragma once

#include <QColor>
#include <QLineEdit>

// A text field whose background is white while it is enabled and grey while it is disabled.
class GreyOnDisableTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit GreyOnDisableTextField(QWidget* parent = nullptr);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;
};

// The background colour of any line edit (the field's base colour) and its setter, which the
// document's painting of fields in error goes through.
QColor lineEditBackground(const QLineEdit& field);
void setLineEditBackground(QLineEdit& field, const QColor& color);
