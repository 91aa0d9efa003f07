#pragma once

#include <QPushButton>

// A push button with a gradient bezel: a dark grey frame around a light grey gradient that runs
// from the top edge down. The title or icon is drawn on it as usual.
class GradientButton : public QPushButton {
    Q_OBJECT
public:
    explicit GradientButton(QWidget* parent = nullptr);
    explicit GradientButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
