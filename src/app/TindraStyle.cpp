#include "app/TindraStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QWidget>

#include "app/PaintBands.h"

TindraStyle::TindraStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

void TindraStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
    if (control != CC_ScrollBar || !option || !painter || !painter->device() || option->rect.height() <= kPaintBandHeight) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Fusion sets clips of its own while it paints a scroll bar, so a band is not a clip on the
    // widget's painter but a picture of its own, which the whole scroll bar is painted into and
    // which then goes in place. A scroll bar paints every pixel of its rectangle opaque.
    const qreal ratio = painter->device()->devicePixelRatio();
    forEachPaintBand(option->rect, [&](const QRect& band) {
        QImage picture((QSizeF(band.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter bandPainter(&picture);
        bandPainter.translate(-band.topLeft());
        QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        bandPainter.end();
        painter->drawImage(band.topLeft(), picture);
    });
}

QIcon TindraStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (option) return QProxyStyle::standardIcon(icon, option, widget);
    const Qt::LayoutDirection direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    const std::pair<int, int> key{static_cast<int>(icon), static_cast<int>(direction)};
    if (const auto it = icons_.find(key); it != icons_.end()) return it->second;
    QIcon made = QProxyStyle::standardIcon(icon, option, widget);
    icons_.emplace(key, made);
    return made;
}

// The icons may follow the palette and the desktop's theme: they are made again after a change.
void TindraStyle::polish(QApplication* application) {
    icons_.clear();
    QProxyStyle::polish(application);
}

void TindraStyle::polish(QPalette& palette) {
    icons_.clear();
    QProxyStyle::polish(palette);
}
