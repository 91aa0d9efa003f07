#pragma once

#include <QWidget>

class ZoKemHeaderController;
class QLabel;
class QLineEdit;
class SegmentedControl;

// The contents of the header pane: the profile's name, option and short name, and the intensity
// settings (type, control, channel and bit depth) on a darker panel, each widget bound to its
// control of the header controller. Widgets carry the outlet names as object names.
class HeaderPane : public QWidget {
    Q_OBJECT
public:
    HeaderPane(QWidget* parent, ZoKemHeaderController& controller);

private:
    QLabel* caption(const char* name, const QString& text, QWidget* parent);
};
