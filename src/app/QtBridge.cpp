/*
 * Converts colours, bezier paths and text between the editor's types and Qt's. Colours go through
 * float components, and paths are rebuilt element by element with every point mirrored for Qt's
 * downward y axis.
 */
#include "app/QtBridge.h"

#include <QRectF>

QColor toQColor(const EditorColor& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

EditorColor toEditorColor(const QColor& c) {
    float r = 0, g = 0, b = 0, a = 1;
    c.getRgbF(&r, &g, &b, &a);
    return EditorColor{r, g, b, a};
}

QPainterPath toQPainterPath(const EditorBezierPath& path, double height) {
    QPainterPath out;
    const auto flip = [height](const EditorPoint& p) { return QPointF(p.x, height - p.y); };
    for (const EditorBezierPath::Element& e : path.elements()) {
        switch (e.kind) {
        case EditorBezierPath::ElementKind::MoveTo: out.moveTo(flip(e.point)); break;
        case EditorBezierPath::ElementKind::LineTo: out.lineTo(flip(e.point)); break;
        case EditorBezierPath::ElementKind::Close: out.closeSubpath(); break;
        case EditorBezierPath::ElementKind::Arc: {
            // Mirroring y turns the widget's angles into Qt's (counter-clockwise as seen on the
            // screen, y downwards), so the angles carry over unchanged.
            double sweep = e.endAngle - e.startAngle;
            // The sweep is forced into the arc's direction. Clockwise from 10 to 350 gives 340,
            // which becomes -20; counter-clockwise from 350 to 10 gives -340, which becomes 20.
            if (e.clockwise && sweep > 0) sweep -= 360;
            if (!e.clockwise && sweep < 0) sweep += 360;
            const QPointF centre = flip(e.center);
            // Qt takes the arc's bounding square, centred on the mirrored centre, with a side of
            // twice the radius.
            out.arcTo(QRectF(centre.x() - e.radius, centre.y() - e.radius, 2 * e.radius, 2 * e.radius), e.startAngle, sweep);
            break;
        }
        }
    }
    return out;
}

QString toQString(const platform::Text& text) { return QString::fromStdString(text.str()); }

platform::Text toText(const QString& text) { return platform::Text(text.toStdString()); }
