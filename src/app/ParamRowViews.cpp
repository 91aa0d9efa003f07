/*
 * Paints a parameter row in layers. The row view holds an optional selection highlight under a
 * content view; the content view draws an inset rounded panel and holds the header and DMX parts,
 * each of which fills a path with one rounded corner using a vertical gradient. Highlighting flows
 * down this tree: the row shows or hides its highlight children and tells its content view, which
 * tells each part, and each part picks its gradient stops from whether it is selected.
 */
#include "app/ParamRowViews.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/GradientPanels.h"
#include "app/QtBridge.h"
#include "editor/InterfaceColors.h"
#include "editor/InterfacePaths.h"

namespace {

// The highlight, the content panel and the row parts share one radius, so their rounded corners
// line up.
constexpr double kCornerRadius = 7;

// Only the parent's direct children of the type are visited; grandchildren are not reached, which
// is why the highlight state is passed down one level at a time.
template <class Child, class F>
void forEachDirectChild(QWidget* parent, F&& f) {
    for (QObject* object : parent->children())
        if (auto* child = qobject_cast<Child*>(object)) f(child);
}

} // namespace

// --- row view ----------------------------------------------------------------------------------

ParamView::ParamView(QWidget* parent) : QWidget(parent) {}

// The highlight child is shown or hidden here while the content view receives the state, so both
// change together.
void ParamView::setHighlight(bool highlighted) {
    forEachDirectChild<ParamViewHighlight>(this, [&](ParamViewHighlight* h) { h->setVisible(highlighted); });
    forEachDirectChild<ParamContentView>(this, [&](ParamContentView* c) { c->setHighlight(highlighted); });
}

// --- content -----------------------------------------------------------------------------------

ParamContentView::ParamContentView(QWidget* parent) : QWidget(parent) {}

void ParamContentView::setHighlight(bool highlighted) {
    forEachDirectChild<ParamRowPart>(this, [&](ParamRowPart* part) { part->setHighlight(highlighted); });
}

void ParamContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 2 on the left and bottom and by 1 on the right and top (the rectangle x + 2, y + 2,
    // w - 3, h - 3 of a view whose y grows upwards).
    const QRectF box(2, 1, width() - 3, height() - 3);
    QPainterPath outline;
    outline.addRoundedRect(box, kCornerRadius, kCornerRadius);
    // The fill comes after the stroke, so it covers the inner half of the 1 px outline.
    painter.strokePath(outline, QPen(outlineGrey(), 1));
    painter.fillPath(outline, toQColor(ZoKemColorCategory::paramBackgroundColor()));
}

// --- highlight ---------------------------------------------------------------------------------

ParamViewHighlight::ParamViewHighlight(QWidget* parent) : QWidget(parent) {}

void ParamViewHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The highlight fills the row's whole rectangle, so with the content panel inset 1 to 2 px
    // over it, the selection colour shows as a rim around the panel.
    outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(outline, toQColor(ZoKemColorCategory::selectionColor()));
}

// --- row parts ---------------------------------------------------------------------------------

ParamRowPart::ParamRowPart(Corner rounded, QWidget* parent) : QWidget(parent), rounded_(rounded) {}

void ParamRowPart::paintEvent(QPaintEvent*) {
    // The rounded corner is chosen by the part: TopRight for the header, TopLeft for the DMX part.
    const EditorRect bounds{0, 0, double(width()), double(height())};
    const EditorBezierPath path = rounded_ == Corner::TopRight
                                      ? EditorBezierPath::bezierPathWithTopRightRoundedRect(bounds, kCornerRadius)
                                      : EditorBezierPath::bezierPathWithTopLeftRoundedRect(bounds, kCornerRadius);
    const QPainterPath outline = toQPainterPath(path, height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the part's top edge to its bottom edge, so stop 0 is the colour at
    // the top.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setStops(gradientStops());
    painter.fillPath(outline, gradient);
    // Unlike the content panel, the outline is stroked after the fill, so the whole outline stays
    // visible over the gradient.
    painter.strokePath(outline, QPen(outlineGrey(), 1));
}

ParamHeader::ParamHeader(QWidget* parent) : ParamRowPart(Corner::TopRight, parent) {}

QGradientStops ParamHeader::gradientStops() const {
    // A selected header uses a fixed pair of stops; otherwise it uses the light panel stops.
    if (isSelected()) return {{0, rgb(0.804, 0.855, 0.918)}, {1, rgb(0.694, 0.745, 0.82)}};
    return lightPanelStops();
}

ParamDMXView::ParamDMXView(QWidget* parent) : ParamRowPart(Corner::TopLeft, parent) {}

QGradientStops ParamDMXView::gradientStops() const {
    // A selected DMX part uses its own fixed pair of stops; otherwise it uses the dark panel
    // stops, which set it apart from the header.
    if (isSelected()) return {{0, rgb(0.69, 0.729, 0.784)}, {1, rgb(0.467, 0.541, 0.631)}};
    return darkPanelStops();
}
