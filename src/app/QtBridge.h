#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>

#include "editor/EditorColor.h"
#include "editor/InterfacePaths.h"
#include "platform/Text.h"

// Conversions between the editor's plain values and Qt's.

QColor toQColor(const EditorColor& color);
EditorColor toEditorColor(const QColor& color);

// A path of a view whose y grows upwards, drawn in a widget of the given height (whose y grows
// downwards): every point is mirrored about the middle, so the top edge stays on top.
QPainterPath toQPainterPath(const EditorBezierPath& path, double height);

QString toQString(const platform::Text& text);
platform::Text toText(const QString& text);
