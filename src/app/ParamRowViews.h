#pragma once

#include <QWidget>

// The views of a parameter row. The row's view (ParamView) holds a highlight background
// (ParamViewHighlight), shown while the row is selected, and a content view (ParamContentView)
// with a header part (ParamHeader) and a DMX part (ParamDMXView), which draw blue gradients while
// selected and grey ones otherwise. The selection is passed down with setHighlight; the parts only
// store it and show it the next time they are drawn.

// The row's view.
class ParamView : public QWidget {
    Q_OBJECT
public:
    explicit ParamView(QWidget* parent = nullptr);
    // Shows or hides each direct ParamViewHighlight child and passes the flag to each direct
    // ParamContentView child; other children are left alone.
    void setHighlight(bool highlighted);
};

// The rounded, light content of a row.
class ParamContentView : public QWidget {
    Q_OBJECT
public:
    explicit ParamContentView(QWidget* parent = nullptr);
    // Passes the flag to each direct ParamHeader and ParamDMXView child.
    void setHighlight(bool highlighted);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The selection colour behind a selected row.
class ParamViewHighlight : public QWidget {
    Q_OBJECT
public:
    explicit ParamViewHighlight(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row part: its outline has one rounded corner, its gradient depends on the selection.
class ParamRowPart : public QWidget {
    Q_OBJECT
public:
    bool isSelected() const { return isSelected_; }
    void setHighlight(bool highlighted) { isSelected_ = highlighted; }

protected:
    enum class Corner { TopLeft, TopRight };
    ParamRowPart(Corner rounded, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    virtual QGradientStops gradientStops() const = 0;

private:
    Corner rounded_;
    bool isSelected_ = false;
};

// The header part of a row (top-right corner rounded).
class ParamHeader : public ParamRowPart {
    Q_OBJECT
public:
    explicit ParamHeader(QWidget* parent = nullptr);

protected:
    QGradientStops gradientStops() const override;
};

// The DMX part of a row (top-left corner rounded).
class ParamDMXView : public ParamRowPart {
    Q_OBJECT
public:
    explicit ParamDMXView(QWidget* parent = nullptr);

protected:
    QGradientStops gradientStops() const override;
};
