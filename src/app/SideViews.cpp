/*
 * Provides a side scroll view with no frame and no horizontal scrolling that paints nothing
 * itself. Its background is the viewport's palette colour, filled automatically, and the scrolled
 * view is made transparent so that colour shows through.
 */
#include "app/SideViews.h"

#include <QPalette>

SideContentView::SideContentView(QWidget* parent) : QWidget(parent) {}

SideScrollView::SideScrollView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void SideScrollView::setBackgroundColor(const QColor& color) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, color);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}

// Left empty, so all drawing is done by the viewport and the scrolled widget.
void SideScrollView::paintEvent(QPaintEvent*) {}

void SideScrollView::setDocumentView(QWidget* view) {
    setWidget(view);
    if (view) view->setAutoFillBackground(false);
}
