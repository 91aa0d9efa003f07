/*
 * Presents one macro's table from the side controller as a Qt table model and view. The model
 * reads cells from MacroTable for display and sends typing and commits back to them. When the
 * table's rows change, the model resets itself and observes every cell afresh, and a change to a
 * cell becomes dataChanged for that one index. Drags write the chosen rows through the side
 * controller, which also validates and accepts drops. The view keeps its selection model and the
 * table's selected rows in step in both directions, using a flag so that one update is not echoed
 * back.
 */
#include "app/MacroTableView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <set>

#include "app/PaneAdapters.h"
#include "app/QtBridge.h"
#include "model/ZoKemCommon.h"

namespace {

// Edits a cell in a line edit; what is typed reaches the cell at once (a painted cell turns
// white), what is committed goes through the model's setData.
class MacroCellDelegate : public QStyledItemDelegate {
public:
    MacroCellDelegate(MacroTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName("macroCellEditor");
        const int column = index.column();
        const std::size_t row = static_cast<std::size_t>(index.row());
        // Every keystroke goes straight to the cell at the row and column captured when the editor
        // was made; if no cell is there any more, the text is dropped.
        connect(editor, &QLineEdit::textEdited, editor, [model = model_, column, row](const QString& text) {
            if (auto cell = model->table().cell(column, row)) cell->userTyped(text.toStdString());
        });
        return editor;
    }

private:
    MacroTableModel* model_;
};

} // namespace

// --- model ---------------------------------------------------------------------------------------

MacroTableModel::MacroTableModel(ZoKemSideController& side, ZoKemSideController::Macro macro, QObject* parent)
    : QAbstractTableModel(parent), side_(side), macro_(macro) {
    // The observer is installed before the first rowsChanged call, and the destructor clears it so
    // the table no longer calls into a destroyed model.
    table().setRowsObserver([this] { rowsChanged(); });
    rowsChanged();
}

MacroTableModel::~MacroTableModel() { table().setRowsObserver(nullptr); }

void MacroTableModel::rowsChanged() {
    beginResetModel();
    // Deleting the old parent object deletes every per-cell observation link with it, and a fresh
    // parent collects the new ones; on the first call the pointer is null and delete does nothing.
    delete cellObservers_;
    cellObservers_ = new QObject(this);
    const MacroTable& t = table();
    for (std::size_t r = 0; r < t.numberOfRows(); ++r)
        for (int c = 0; c < MacroTable::kColumns; ++c)
            observeControl(cellObservers_, *t.cell(c, r), [this, r, c](ControlChange) {
                const QModelIndex i = index(static_cast<int>(r), c);
                emit dataChanged(i, i);
            });
    endResetModel();
}

int MacroTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table().numberOfRows());
}

int MacroTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : MacroTable::kColumns; }

QVariant MacroTableModel::data(const QModelIndex& index, int role) const {
    const auto cell = index.isValid() ? table().cell(index.column(), static_cast<std::size_t>(index.row())) : nullptr;
    if (!cell) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return toQString(cell->stringValue());
    case Qt::BackgroundRole: return QBrush(toQColor(cell->backgroundColor()));
    // The tooltip is per row, so every cell of a row shows the same one.
    case Qt::ToolTipRole: return QString::fromStdString(table().toolTipForRow(static_cast<std::size_t>(index.row())));
    case Qt::ForegroundRole:
        // A disabled cell keeps its text but shows it in dark grey; an enabled cell leaves the
        // colour to the view.
        if (!cell->isEnabled()) return QBrush(Qt::darkGray);
        return QVariant();
    default: return QVariant();
    }
}

QVariant MacroTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[] = {"Action", "Channel", "Value"};
    // The title is translated from the fixed English array at call time; a section outside the
    // column range gets no title.
    return section >= 0 && section < MacroTable::kColumns ? tr(titles[section]) : QVariant();
}

Qt::ItemFlags MacroTableModel::flags(const QModelIndex& index) const {
    // An invalid index is the space after or between rows, where drops are allowed.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    const auto cell = table().cell(index.column(), static_cast<std::size_t>(index.row()));
    // Only enabled cells can be edited; setData checks again, since it can be called without going
    // through flags.
    if (cell && cell->isEnabled()) flags |= Qt::ItemIsEditable;
    return flags;
}

bool MacroTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const auto cell = table().cell(index.column(), static_cast<std::size_t>(index.row()));
    if (!cell || !cell->isEnabled()) return false;
    // The view then shows the cell's own stringValue, refreshed when the cell reports a change
    // through its observer.
    cell->userEndedEditing(value.toString().toStdString());
    return true;
}

QStringList MacroTableModel::mimeTypes() const { return {QString::fromLatin1(kemFixtureControlDataType)}; }

QMimeData* MacroTableModel::mimeData(const QModelIndexList& indexes) const {
    // The set takes each row once, however many of its cells are selected, in ascending order:
    // cells in rows 2, 2 and 0 give rows 0 and 2.
    std::set<std::size_t> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid()) rows.insert(static_cast<std::size_t>(i.row()));
    const DragPayload payload = side_.tableWriteRows(macro_, std::vector<std::size_t>(rows.begin(), rows.end()));
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(payload.type), QByteArray::fromStdString(payload.data));
    return data;
}

DragPayload MacroTableModel::payloadOf(const QMimeData* data) {
    DragPayload payload;
    const QString type = QString::fromLatin1(kemFixtureControlDataType);
    // Data in any other format gives an empty payload, which is left for the side controller to
    // refuse.
    if (data && data->hasFormat(type)) {
        payload.type = kemFixtureControlDataType;
        payload.data = data->data(type).toStdString();
    }
    return payload;
}

std::size_t MacroTableModel::dropRow(int row, const QModelIndex& parent) const {
    // A drop onto a row goes above it; a drop below the last row goes to the end.
    if (row >= 0) return static_cast<std::size_t>(row);
    // With row -1 the drop is onto an item, given as parent, and goes above it; with neither set,
    // a table of 3 rows gives 3, the end.
    if (parent.isValid()) return static_cast<std::size_t>(parent.row());
    return table().numberOfRows();
}

bool MacroTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const {
    // The check and the drop both use dropRow, so the row that was allowed is the row that is
    // used.
    return side_.validateDrop(macro_, payloadOf(data), dropRow(row, parent));
}

bool MacroTableModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) {
    return side_.acceptDrop(macro_, payloadOf(data), dropRow(row, parent));
}

// --- view ----------------------------------------------------------------------------------------

MacroTableView::MacroTableView(ZoKemSideController& side, ZoKemSideController::Macro macro, QWidget* parent)
    : QTableView(parent), model_(new MacroTableModel(side, macro, this)) {
    setModel(model_);
    setItemDelegate(new MacroCellDelegate(model_, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // With overwrite mode off, drops land between rows with a row number instead of replacing the
    // items they fall on.
    setDragDropOverwriteMode(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultSectionSize(72);
    setMinimumHeight(96);

    MacroTable& table = model_->table();
    // The table's selection and a model reset, which clears Qt's selection, both redraw the view's
    // selection from the table.
    table.setSelectionObserver([this] { showSelection(); });
    const auto follow = [this] {
        // Changes made by showSelection itself are ignored, so pushing the table's selection into
        // the view is not echoed back into the table.
        if (showingSelection_) return;
        std::vector<std::size_t> rows;
        for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(static_cast<std::size_t>(i.row()));
        model_->table().selectRowIndexes(rows);
    };
    connect(this->model(), &QAbstractItemModel::modelReset, this, [this] { showSelection(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
}

// Clearing the observer stops the table from calling showSelection on a destroyed view.
MacroTableView::~MacroTableView() { model_->table().setSelectionObserver(nullptr); }

void MacroTableView::showSelection() {
    if (showingSelection_) return;
    showingSelection_ = true;
    QItemSelection selection;
    for (std::size_t r : model_->table().selectedRowIndexes()) {
        const QModelIndex left = model_->index(static_cast<int>(r), 0);
        // Each selected row becomes one range across all columns, and ClearAndSelect replaces
        // whatever Qt had selected before.
        selection.select(left, left.siblingAtColumn(MacroTable::kColumns - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    showingSelection_ = false;
}
