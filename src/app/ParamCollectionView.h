#pragma once

#include <QPixmap>
#include <QScrollArea>

// The scroll view of the parameter rows. Behind the rows it repeats the application image
// "TND Background" as a pattern that starts at the top edge.
class ParamCollectionView : public QScrollArea {
    Q_OBJECT
public:
    explicit ParamCollectionView(QWidget* parent = nullptr);
    // The pattern; a null pixmap draws no pattern.
    void setBackgroundPattern(const QPixmap& pattern);
    // Puts the view that scrolls (the rows, or the sections) in place. It draws no background of
    // its own, so what the scroll view puts behind it shows through.
    void setDocumentView(QWidget* view);
    const QPixmap& backgroundPattern() const { return pattern_; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QPixmap pattern_;
};
