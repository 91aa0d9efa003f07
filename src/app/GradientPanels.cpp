/*
 * Builds colours from fractional components and paints panels that fill their whole area with a
 * top-to-bottom gradient from stored stops, outlined if they were built so. Each named panel
 * differs only in the stops and outline flag it hands to GradientPanel. The stop helpers build a
 * fresh list on each call.
 */
#include "app/GradientPanels.h"

#include <QLinearGradient>
#include <QPainter>

QColor grey(double level) { return rgb(level, level, level); }
QColor rgb(double red, double green, double blue) { return QColor::fromRgbF(float(red), float(green), float(blue)); }
QColor outlineGrey() { return grey(0.5); }

GradientPanel::GradientPanel(QGradientStops stops, bool outlined, QWidget* parent)
    : QWidget(parent), stops_(std::move(stops)), outlined_(outlined) {}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient spans from y 0 to the widget's height, so a stop at 0.07 falls 7 pixels down a
    // panel 100 high, whatever the panel's size.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setStops(stops_);
    painter.fillRect(rect(), gradient);
    if (outlined_) {
        painter.setPen(QPen(outlineGrey(), 1));
        // The half-pixel inset puts the one-pixel stroke on the outermost pixels inside the widget
        // rather than straddling its border.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

QGradientStops lightPanelStops() {
    return {{0, rgb(0.902, 0.91, 0.91)}, {0.07, rgb(0.867, 0.875, 0.875)}, {1, rgb(0.796, 0.804, 0.804)}};
}

QGradientStops darkPanelStops() { return {{0, grey(0.831)}, {0.07, grey(0.78)}, {1, grey(0.667)}}; }

HeaderView::HeaderView(QWidget* parent) : GradientPanel(darkPanelStops(), true, parent) {}

DarkIntensityView::DarkIntensityView(QWidget* parent) : GradientPanel(darkPanelStops(), true, parent) {}

LightIntensityView::LightIntensityView(QWidget* parent) : GradientPanel(lightPanelStops(), true, parent) {}

InfiniteScrollViewTop::InfiniteScrollViewTop(QWidget* parent) : GradientPanel(lightPanelStops(), false, parent) {}

// The same colour at 0.08 and at 1 means only the top 8% shades down from the darker grey, and the
// rest of the footer is flat.
FooterView::FooterView(QWidget* parent)
    : GradientPanel({{0, grey(0.686)}, {0.08, rgb(0.808, 0.816, 0.816)}, {1, rgb(0.808, 0.816, 0.816)}}, false, parent) {}
