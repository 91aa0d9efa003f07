/*
 * Paints a push button by hand instead of through the style's bevel. It fills a one-pixel frame in
 * dark grey, paints a vertical gradient inside it, and then draws the style's ordinary label on
 * top. The two constructors only pass their arguments on to QPushButton.
 */
#include "app/GradientButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/GradientPanels.h"

GradientButton::GradientButton(QWidget* parent) : QPushButton(parent) {}

GradientButton::GradientButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void GradientButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.fillRect(rect(), grey(0.541));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // The gradient ends at inner.bottom() + 1 because a QRect's bottom is its last row of pixels,
    // so the second stop falls on the edge just below the inner area.
    QLinearGradient gradient(0, inner.top(), 0, inner.bottom() + 1);
    gradient.setColorAt(0, grey(0.87));
    gradient.setColorAt(1, rgb(0.8, 0.81, 0.81));
    painter.fillRect(inner, gradient);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the label's text colour follows the enabled state; the bezel is painted the same either
    // way.
    option.palette.setColor(QPalette::ButtonText, isEnabled() ? QColor(Qt::black) : grey(0.5));
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}
