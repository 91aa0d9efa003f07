#pragma once

#include <QPainter>
#include <QRect>
#include <algorithm>

// Qt's raster engine splits a fill of more than about a hundred scan lines into pieces for its
// thread pool. For the widgets of a window (a scroll bar, the background of a list) waking the
// pool's threads costs far more than the fill itself, so tall things are painted in bands of
// fewer lines, each band a fill of its own. The pixels are the same.
inline constexpr int kPaintBandHeight = 64;

// Calls paint with each band of the area, from the top, every band but the last
// kPaintBandHeight high; an area no higher than that is one band.
template <class Paint>
void forEachPaintBand(const QRect& area, Paint&& paint) {
    for (int top = area.top(); top <= area.bottom(); top += kPaintBandHeight)
        paint(QRect(area.left(), top, area.width(), std::min(kPaintBandHeight, area.bottom() + 1 - top)));
}

// Paints what draw paints, band by band, with the painter clipped to each band in turn.
template <class Draw>
void paintClippedInBands(QPainter& painter, const QRect& area, Draw&& draw) {
    if (area.height() <= kPaintBandHeight) {
        draw();
        return;
    }
    forEachPaintBand(area, [&](const QRect& band) {
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        draw();
        painter.restore();
    });
}
