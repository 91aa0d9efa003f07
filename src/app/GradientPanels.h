#pragma once

#include <QColor>
#include <QGradient>
#include <QWidget>

// The gradient panels of the document window: behind the header pane and its intensity controls,
// and at the top and bottom of the parameter list. Each draws its gradient over its whole area,
// from the top edge (location 0) to the bottom edge (location 1), and some outline their bounds
// in grey.
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    GradientPanel(QGradientStops stops, bool outlined, QWidget* parent);

    const QGradientStops& stops() const { return stops_; }
    bool outlined() const { return outlined_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGradientStops stops_;
    bool outlined_;
};

// Behind the header pane.
class HeaderView : public GradientPanel {
    Q_OBJECT
public:
    explicit HeaderView(QWidget* parent = nullptr);
};

// Behind the intensity controls, dark.
class DarkIntensityView : public GradientPanel {
    Q_OBJECT
public:
    explicit DarkIntensityView(QWidget* parent = nullptr);
};

// Behind the intensity controls, light.
class LightIntensityView : public GradientPanel {
    Q_OBJECT
public:
    explicit LightIntensityView(QWidget* parent = nullptr);
};

// At the top of a pane's list.
class InfiniteScrollViewTop : public GradientPanel {
    Q_OBJECT
public:
    explicit InfiniteScrollViewTop(QWidget* parent = nullptr);
};

// At the bottom of a pane.
class FooterView : public GradientPanel {
    Q_OBJECT
public:
    explicit FooterView(QWidget* parent = nullptr);
};

// The platform's grey, used for the outlines of panels and row parts.
QColor outlineGrey();
// A grey of equal components, or a colour of three components, each from 0 to 1.
QColor grey(double level);
QColor rgb(double red, double green, double blue);

// The light gradient (the light intensity panel, the top of a list, a row's header part) and the
// dark one (the header pane, the dark intensity panel, a row's DMX part).
QGradientStops lightPanelStops();
QGradientStops darkPanelStops();
