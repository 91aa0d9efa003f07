#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <map>
#include <utility>

// The editor's style: Fusion, with two savings for opening windows. Scroll bars are painted in
// bands (see PaintBands.h), so that drawing a tall scroll bar never wakes the raster engine's
// thread pool. The standard icons that widgets ask for without a style option (every menu bar
// asks for a few as it is made) are made once and then shared.
class TindraStyle : public QProxyStyle {
    Q_OBJECT
public:
    TindraStyle();
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QApplication* application) override;
    void polish(QPalette& palette) override;

private:
    mutable std::map<std::pair<int, int>, QIcon> icons_;  // (icon, layout direction) -> icon
};
