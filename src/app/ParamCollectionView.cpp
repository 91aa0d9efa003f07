/*
 * Draws the parameter scroll view with a frameless, vertically scrolling viewport that tiles a
 * pattern image behind the scrolled view, keeping the tiles lined up with the viewport's top edge
 * whichever bands are painted.
 */
#include "app/ParamCollectionView.h"

#include <QEvent>
#include <QPainter>

#include "app/PaintBands.h"

ParamCollectionView::ParamCollectionView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ParamCollectionView::setBackgroundPattern(const QPixmap& pattern) {
    pattern_ = pattern;
    viewport()->update();
}

bool ParamCollectionView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint && !pattern_.isNull()) {
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        forEachPaintBand(area, [&](const QRect& band) {
            // The vertical offset continues the tiling from the top edge: a band starting 150 px
            // down with a 64 px pattern starts at pattern row 22, just as one tiling from the top
            // would.
            painter.drawTiledPixmap(band, pattern_, QPoint(0, (band.top() - area.top()) % pattern_.height()));
        });
    }
    return QScrollArea::viewportEvent(event);
}

void ParamCollectionView::setDocumentView(QWidget* view) {
    setWidget(view);
    if (view) view->setAutoFillBackground(false);
}
