#pragma once

#include <QScrollArea>
#include <QWidget>

// The content of the side pane: its sections are laid out from the top down.
class SideContentView : public QWidget {
    Q_OBJECT
public:
    explicit SideContentView(QWidget* parent = nullptr);
    bool isFlipped() const { return true; }
};

// The scroll view of the side pane. It draws nothing of its own, not even a frame; the colour
// behind the sections is the background of its viewport (setBackgroundColor).
class SideScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit SideScrollView(QWidget* parent = nullptr);
    void setBackgroundColor(const QColor& color);
    // Puts the view that scrolls (the rows, or the sections) in place. It draws no background of
    // its own, so what the scroll view puts behind it shows through.
    void setDocumentView(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
};
