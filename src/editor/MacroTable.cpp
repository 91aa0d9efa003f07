/*
 * Shows one macro's objects as rows of three text-field cells and routes cell edits back to those
 * objects. syncFromModel rebuilds the row list only when the list's objects differ from the rows'.
 * It moves the rows of objects that stay, so their cells and painted colours survive. The
 * selection is held by object pointer, so it follows objects through re-ordering. An edit is
 * validated, stored undoably and redrawn, then the panes are refreshed.
 */
#include "editor/MacroTable.h"

#include <algorithm>
#include <atomic>

#include "model/ZoKemDelay.h"
#include "model/MacroObject.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemStep.h"

using platform::Text;

namespace {

// A token that no other table of the process has.
std::string newDragToken(const std::string& name) {
    // The counter is atomic, so tokens differ across threads too, for example "startTable#3".
    static std::atomic<unsigned long long> next{1};
    return name + "#" + std::to_string(next++);
}

} // namespace

// name_ is declared before token_, so it already holds the moved name when the token is made from
// it.
MacroTable::MacroTable(std::string name) : name_(std::move(name)), token_(newDragToken(name_)) {}

void MacroTable::setMacro(std::shared_ptr<ZoKemMacroValue> macro) {
    macro_ = std::move(macro);
    rows_.clear();
    selected_.clear();
    syncFromModel();
    // The observer is notified here as well, because an empty new list after clearing looks
    // unchanged to syncFromModel.
    if (rowsObserver_) rowsObserver_();
}

std::shared_ptr<MacroObject> MacroTable::objectAtRow(std::size_t row) const {
    return row < rows_.size() ? rows_[row]->object : nullptr;
}

std::shared_ptr<TextFieldControl> MacroTable::cell(int column, std::size_t row) const {
    if (column < 0 || column >= kColumns || row >= rows_.size()) return nullptr;
    return rows_[row]->cells[static_cast<std::size_t>(column)];
}

std::string MacroTable::toolTipForRow(std::size_t row) const {
    return row < rows_.size() ? rows_[row]->object->getToolTip().str() : std::string();
}

TextFieldRef MacroTable::preparedCellAtColumn(int column, int row) {
    // Syncing first makes the row index refer to the current list, so the cell shows current
    // values.
    if (row < 0) return nullptr;
    syncFromModel();
    return cell(column, static_cast<std::size_t>(row));
}

void MacroTable::resetPaintedCells() {
    // Only cells painted exactly in the error colour turn white; other backgrounds stay as they
    // are.
    for (const auto& row : rows_)
        for (const auto& c : row->cells)
            if (c->backgroundColor() == EditorColor::errorColor()) c->setBackgroundColor(EditorColor::whiteColor());
}

std::unique_ptr<MacroTable::Row> MacroTable::makeRow(const std::shared_ptr<MacroObject>& object) {
    auto row = std::make_unique<Row>();
    row->object = object;
    static const char* const names[kColumns] = {"action", "channel", "value"};
    for (int c = 0; c < kColumns; ++c) {
        auto field = std::make_shared<TextFieldControl>(names[c]);
        // The delegate is looked up at typing time, so a delegate set after the rows were made
        // still applies.
        field->setDelegate([this](TextFieldControl& f) {
            if (cellDelegate_) cellDelegate_(f);
        });
        // The action column is never editable, and the channel column is editable only for steps.
        if (c == kAction || (c == kChannel && !object->isStep())) {
            field->setEnabled(false);  // a delay has no channel
        } else {
            // The action holds the object weakly; once the object is gone, typing in the cell
            // commits nothing.
            std::weak_ptr<MacroObject> weak = object;
            field->setAction([this, weak, c](const Text& typed) {
                if (auto o = weak.lock()) commitCell(o, c, typed);
            });
        }
        row->cells[static_cast<std::size_t>(c)] = field;
    }
    // The bindings read through a raw pointer, which stays valid while the row keeps the object.
    MacroObject* o = object.get();
    row->bindings.emplace_back([o] { return o->action(); },
                               [cell = row->cells[kAction]](const Text& v) { cell->setStringValue(v); });
    row->bindings.emplace_back([o] { return o->channel(); },
                               [cell = row->cells[kChannel]](const Text& v) { cell->setStringValue(v); });
    row->bindings.emplace_back([o] { return o->value(); },
                               [cell = row->cells[kValue]](const Text& v) { cell->setStringValue(v); });
    return row;
}

void MacroTable::commitCell(const std::shared_ptr<MacroObject>& object, int column, const Text& typed) {
    // Each edit goes through the object's validation (a refused text gives way to the value
    // held) and is stored through its undoable setter, unless it is what the object holds.
    UserEdit edit(undoManagerSource_ ? undoManagerSource_() : nullptr);
    // A copy is made because validation may replace the text.
    Text value = typed;
    if (column == kChannel) {
        // A channel typed for an object that is not a step is ignored.
        if (auto* step = dynamic_cast<ZoKemStep*>(object.get())) {
            step->validateChannel(value);
            if (!(value == step->channel())) step->setChannel(value);
        }
    } else if (column == kValue) {
        object->validateValue(value);
        const auto* delay = dynamic_cast<const ZoKemDelay*>(object.get());
        const Text held = delay ? delay->seconds() : object->value();
        // An unchanged value skips the setter, so no undo step is registered. A delay is compared
        // with its seconds().
        if (!(value == held)) object->setValue(value);
    }
    // Redraws the row from the object, so a refused text gives way to the value held.
    for (const auto& row : rows_)
        if (row->object == object)
            for (ValueBinding& b : row->bindings) b.show();
    if (edited_)
        edited_();
    else
        syncFromModel();
}

void MacroTable::syncFromModel() {
    const std::vector<std::shared_ptr<MacroObject>> empty;
    const auto& list = macro_ ? macro_->macroObjects() : empty;
    bool changed = list.size() != rows_.size();
    // A change is a different count or a different object at any position, so swapping two objects
    // counts as one.
    for (std::size_t i = 0; !changed && i < list.size(); ++i) changed = rows_[i]->object != list[i];
    if (changed) {
        std::map<const MacroObject*, std::unique_ptr<Row>> existing;
        for (auto& row : rows_) existing.emplace(row->object.get(), std::move(row));
        std::vector<std::unique_ptr<Row>> rows;
        for (const auto& object : list) {
            // Null entries of the list get no row.
            if (!object) continue;
            auto it = existing.find(object.get());
            if (it != existing.end()) {
                rows.push_back(std::move(it->second));
                existing.erase(it);
            } else {
                rows.push_back(makeRow(object));
            }
        }
        rows_ = std::move(rows);
        // The objects still in existing have left the list, so they leave the selection too.
        std::erase_if(selected_, [&](const MacroObject* o) { return existing.count(o) != 0; });
    }
    for (const auto& row : rows_)
        for (ValueBinding& b : row->bindings) b.sync();
    if (changed && rowsObserver_) rowsObserver_();
}

// --- selection -------------------------------------------------------------------------------

std::vector<std::size_t> MacroTable::selectedRowIndexes() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (selected_.count(rows_[i]->object.get())) out.push_back(i);
    return out;
}

void MacroTable::selectRowIndexes(const std::vector<std::size_t>& rows) {
    selected_.clear();
    // Indexes outside the table are skipped, and the observer is called even when the selection
    // did not change.
    for (std::size_t r : rows)
        if (r < rows_.size()) selected_.insert(rows_[r]->object.get());
    if (selectionObserver_) selectionObserver_();
}

void MacroTable::userClickedRow(std::size_t row, bool extend) {
    if (row >= rows_.size()) return;
    const MacroObject* o = rows_[row]->object.get();
    if (!extend) {
        // erase answers 0 when the object was not selected, so extending toggles it on.
        selected_ = {o};
    } else if (!selected_.erase(o)) {
        selected_.insert(o);
    }
    if (selectionObserver_) selectionObserver_();
}
