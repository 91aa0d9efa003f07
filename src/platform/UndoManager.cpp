#include "platform/UndoManager.h"

#include <utility>

namespace platform {

void UndoManager::registerUndo(Action action) {
    if (disabled_ > 0 || !action) return;
    if (open_.empty()) {
        beginUndoGrouping();
        eventGroupOpen_ = true;
    }
    open_.back().actions.push_back(std::move(action));
    // A new change made by the user (not by undo or redo) makes the redo stack meaningless.
    if (!undoing_ && !redoing_) redo_.clear();
}

void UndoManager::beginUndoGrouping() {
    open_.push_back(Group{});
}

void UndoManager::endUndoGrouping() {
    if (open_.empty()) return;
    const bool outermost = open_.size() == 1;
    if (outermost) eventGroupOpen_ = false;
    closeTopGroup();
    if (outermost && !undoing_ && !redoing_) notify(Change::GroupClosed);
}

void UndoManager::endEventGroup() {
    if (eventGroupOpen_ && open_.size() == 1) endUndoGrouping();
}

void UndoManager::closeTopGroup() {
    Group g = std::move(open_.back());
    open_.pop_back();
    if (!open_.empty()) {
        // A nested group becomes part of its parent; the outermost name wins unless unset.
        Group& parent = open_.back();
        if (parent.name.empty()) parent.name = g.name;
        for (auto& a : g.actions) parent.actions.push_back(std::move(a));
        return;
    }
    if (g.actions.empty()) return;
    if (undoing_) {
        redo_.push_back(std::move(g));
    } else {
        undo_.push_back(std::move(g));
        if (!redoing_) notify(Change::Done);
    }
}

void UndoManager::setActionName(const std::string& name) {
    if (undoing_ || redoing_) return;  // the group keeps the name of the group being replayed
    // Nothing is being registered: what runs now is no step of its own, and names none.
    if (disabled_ > 0) return;
    if (!open_.empty()) open_.back().name = name;
    else if (!undo_.empty()) undo_.back().name = name;
}

bool UndoManager::canUndo() const {
    if (!undo_.empty()) return true;
    return eventGroupOpen_ && open_.size() == 1 && !open_.back().actions.empty();
}

std::string UndoManager::undoActionName() const {
    if (eventGroupOpen_ && open_.size() == 1 && !open_.back().actions.empty()) return open_.back().name;
    return undo_.empty() ? std::string() : undo_.back().name;
}

std::string UndoManager::redoActionName() const {
    return redo_.empty() ? std::string() : redo_.back().name;
}

void UndoManager::runGroup(std::vector<Group>& from, bool undoing) {
    Group g = std::move(from.back());
    from.pop_back();
    bool& flag = undoing ? undoing_ : redoing_;
    flag = true;
    // The inverse actions that the replay registers form one group under the same name.
    std::vector<Group> savedOpen = std::move(open_);
    open_.clear();
    open_.push_back(Group{g.name, {}});
    for (auto it = g.actions.rbegin(); it != g.actions.rend(); ++it) (*it)();
    while (open_.size() > 1) closeTopGroup();
    Group inverse = std::move(open_.back());
    open_ = std::move(savedOpen);
    inverse.name = g.name;
    if (!inverse.actions.empty()) {
        if (undoing) redo_.push_back(std::move(inverse));
        else undo_.push_back(std::move(inverse));
    }
    flag = false;
}

void UndoManager::undo() {
    endEventGroup();
    if (undo_.empty() || !open_.empty()) return;
    runGroup(undo_, true);
    notify(Change::Undone);
}

void UndoManager::redo() {
    if (redo_.empty() || !open_.empty()) return;
    runGroup(redo_, false);
    notify(Change::Redone);
}

void UndoManager::removeAllActions() {
    undo_.clear();
    redo_.clear();
    open_.clear();
    eventGroupOpen_ = false;
    notify(Change::Cleared);
}

} // namespace platform
