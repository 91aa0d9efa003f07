#pragma once

#include <QWidget>

class ZoKemSideController;
class QLabel;

// The contents of the side pane: six sections stacked from the top (shutter, patch icon, 3D model,
// fixture control, note, advanced), each a header button that shows or hides its content, every
// widget bound to its control of the side controller. Widgets carry the outlet names as object
// names.
class SidePane : public QWidget {
    Q_OBJECT
public:
    SidePane(QWidget* parent, ZoKemSideController& controller);
    ~SidePane() override;

private:
    void addSection(const char* name, const QString& title, QWidget* content);
    void showIconImage();
    void showModelImage();

    ZoKemSideController& controller_;
    QLabel* iconImage_ = nullptr;
    QLabel* modelImage_ = nullptr;
};
