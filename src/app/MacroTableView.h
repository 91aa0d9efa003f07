#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "editor/ZoKemSideController.h"

// The table of one fixture-control macro in the side pane: the columns action, channel and value
// of its steps and delays, editable through the side controller's table, rows reordered by
// dragging them within the table (a drag carries only the table's token and the row; drops from
// anywhere else are refused).
class MacroTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    MacroTableModel(ZoKemSideController& side, ZoKemSideController::Macro macro, QObject* parent);
    ~MacroTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

    MacroTable& table() const { return side_.table(macro_); }
    // The rows of the macro changed: the table shows them afresh.
    void rowsChanged();

private:
    // The row a drop goes above, and the drag it carries.
    std::size_t dropRow(int row, const QModelIndex& parent) const;
    static DragPayload payloadOf(const QMimeData* data);

    ZoKemSideController& side_;
    ZoKemSideController::Macro macro_;
    QObject* cellObservers_ = nullptr;
};

class MacroTableView : public QTableView {
    Q_OBJECT
public:
    MacroTableView(ZoKemSideController& side, ZoKemSideController::Macro macro, QWidget* parent);
    ~MacroTableView() override;
    MacroTableModel* macroModel() const { return model_; }

private:
    void showSelection();

    MacroTableModel* model_;
    bool showingSelection_ = false;
};
