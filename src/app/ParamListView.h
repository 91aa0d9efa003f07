#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/ParamRowViews.h"

class ParamItem;
class ParamCollectionView;
class ZoKemParamController;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class SegmentedControl;
class PopUpButton;
class CaptionStrip;

// The view of one parameter row: the DMX part on the left with the channel, the header part with
// the name menu, the label and the bit depth, and below it the home and shortcut values and the
// sensitivity slider with its stepper. A row view shows one row (ParamItem) at a time; the list
// moves row views between rows as it scrolls.
class ParamRowWidget : public ParamView {
    Q_OBJECT
public:
    explicit ParamRowWidget(QWidget* parent = nullptr);
    ~ParamRowWidget() override;

    // Shows the row (null: shows nothing). Editing in progress in this view is ended first.
    void showItem(ParamItem* item);
    ParamItem* item() const;
    // The sensitivity's turns as the row shows them.
    QString turnsText() const;

signals:
    void clicked(ParamRowWidget* row, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTurns();
    void showHighlight(bool highlighted);

    ParamItem* item_ = nullptr;
    std::weak_ptr<const void> itemLife_;
    ParamViewHighlight* highlight_ = nullptr;
    ParamContentView* content_;
    ParamDMXView* dmxPart_;
    ParamHeader* header_;
    CaptionStrip *dmxStrip_, *headerStrip_, *values_;
    QLineEdit *dmx_, *label_, *home_, *top_, *bottom_;
    PopUpButton* popUp_;
    SegmentedControl* bits_;
    QSlider* slider_;
    QSpinBox* stepper_;
};

// The list of parameter rows in the parameter pane's scroll view, with the add and remove
// buttons in the pane's footer. Only the rows in sight have a row view: scrolling a list of
// hundreds of parameters moves a few row views from row to row.
class ParamListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 70;

    ParamListView(ParamCollectionView* scrollView, QWidget* footer, ZoKemParamController& controller);
    ~ParamListView() override;

    // The row view that shows the row at the index, or null when that row is out of sight.
    ParamRowWidget* rowView(std::size_t index) const;
    // Scrolls so that the row at the index is in sight.
    void scrollToRow(std::size_t index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rowsChanged();
    void layoutRows();
    void rowClicked(ParamRowWidget* row, Qt::KeyboardModifiers modifiers);

    ZoKemParamController& controller_;
    ParamCollectionView* scrollView_;
    std::vector<ParamRowWidget*> rowViews_;
};
