#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "editor/PaneInterfaces.h"

class ZoKemMacroValue;
class MacroObject;

// A table of the side pane that shows the steps and delays of one fixture-control macro: one
// row per object of the macro's list, with the columns action, channel and value (editable, each
// through the object's validation) and a tool tip. The table's selection is kept by object.
//
// Each cell is a text field that the document's validation can paint; a painted cell keeps its
// colour while its object stays in the table, until it is edited or the next validation pass
// starts (resetPaintedCells).
class MacroTable : public MacroTableInterface {
public:
    enum Column { kAction = 0, kChannel = 1, kValue = 2 };
    static constexpr int kColumns = 3;

    // The outlet name of the table ("startTable", "douseTable", "resetTable").
    explicit MacroTable(std::string name);
    MacroTable(const MacroTable&) = delete;
    MacroTable& operator=(const MacroTable&) = delete;

    const std::string& name() const { return name_; }
    // The macro the table shows (null: an empty table).
    void setMacro(std::shared_ptr<ZoKemMacroValue> macro);
    const std::shared_ptr<ZoKemMacroValue>& macro() const { return macro_; }

    // The identity of this table in a drag: a drag carries it, and only a drop on the same table
    // accepts it.
    const std::string& dragToken() const { return token_; }

    std::size_t numberOfRows() const { return rows_.size(); }
    std::shared_ptr<MacroObject> objectAtRow(std::size_t row) const;
    // The cell of the row and column; null outside the table.
    std::shared_ptr<TextFieldControl> cell(int column, std::size_t row) const;
    std::string toolTipForRow(std::size_t row) const;

    TextFieldRef preparedCellAtColumn(int column, int row) override;
    void resetPaintedCells() override;

    // --- selection -----------------------------------------------------------------------------
    std::vector<std::size_t> selectedRowIndexes() const;
    void selectRowIndexes(const std::vector<std::size_t>& rows);
    // The user clicked a row: it alone is selected, or with `extend` its selection is toggled.
    void userClickedRow(std::size_t row, bool extend);

    // Rows made for objects that entered the macro's list and dropped for those that left, in
    // the list's order; then every cell shows what changed in its object.
    void syncFromModel();
    // Called when rows were made, dropped or re-arranged.
    void setRowsObserver(std::function<void()> observer) { rowsObserver_ = std::move(observer); }
    // Called when the selection changed.
    void setSelectionObserver(std::function<void()> observer) { selectionObserver_ = std::move(observer); }
    // Called after a user edit of a cell (the window brings its panes up to date).
    void setEditedHandler(std::function<void()> handler) { edited_ = std::move(handler); }
    // The delegate of the cells' typing (the document turns a painted cell white again).
    void setCellDelegate(TextFieldControl::Delegate delegate) { cellDelegate_ = std::move(delegate); }
    // The undo manager that an edit of a cell registers with.
    void setUndoManagerSource(std::function<platform::UndoManager*()> source) { undoManagerSource_ = std::move(source); }

private:
    struct Row {
        std::shared_ptr<MacroObject> object;
        std::array<std::shared_ptr<TextFieldControl>, kColumns> cells;
        std::vector<ValueBinding> bindings;
    };
    std::unique_ptr<Row> makeRow(const std::shared_ptr<MacroObject>& object);
    void commitCell(const std::shared_ptr<MacroObject>& object, int column, const platform::Text& typed);

    std::string name_;
    std::string token_;
    std::shared_ptr<ZoKemMacroValue> macro_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::set<const MacroObject*> selected_;
    std::function<void()> rowsObserver_;
    std::function<void()> selectionObserver_;
    std::function<void()> edited_;
    TextFieldControl::Delegate cellDelegate_;
    std::function<platform::UndoManager*()> undoManagerSource_;
};
