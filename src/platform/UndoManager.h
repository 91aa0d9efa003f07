#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Listeners.h"

namespace platform {

// The undo manager of a document.
//
// Actions are closures; a closure keeps alive whatever it captures, so an action can restore an
// element that was removed from its tree. Actions registered while no group is open start an
// event group, which the caller (the event loop, or a test) closes with endEventGroup(). Undoing
// a group runs its actions in reverse order of registration; actions registered while undoing
// form the redo group, which keeps the undone group's action name, and actions registered while
// redoing form the new undo group.
//
// Listeners hear of every change of the stacks (see Change); a document follows its edited state
// through them, and a window its Undo and Redo items.
class UndoManager {
public:
    using Action = std::function<void()>;
    enum class Change {
        Done,         // a group of the user's changes went onto the undo stack
        Undone,       // the last group was undone
        Redone,       // the last undone group was redone
        Cleared,      // every action was removed
        GroupClosed,  // the outermost open group was closed (after Done when it became a step)
    };
    using Listener = std::function<void(Change)>;

    UndoManager() = default;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Registers an action in the open group; does nothing while registration is disabled.
    void registerUndo(Action action);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return static_cast<int>(open_.size()); }
    // Closes the group that a registration outside any group opened, if it is still open.
    void endEventGroup();

    // Names the group being built. While undoing or redoing the group keeps the name of the
    // group that is being undone or redone; while registration is disabled nothing is named.
    void setActionName(const std::string& name);

    bool canUndo() const;
    bool canRedo() const { return !redo_.empty(); }
    std::string undoActionName() const;
    std::string redoActionName() const;

    void undo();
    void redo();
    bool isUndoing() const { return undoing_; }
    bool isRedoing() const { return redoing_; }

    void disableUndoRegistration() { ++disabled_; }
    void enableUndoRegistration() { if (disabled_ > 0) --disabled_; }
    bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

    void removeAllActions();

    // Adds a listener, told of each change once it is complete; it listens while the
    // subscription lives.
    [[nodiscard]] Subscription addListener(Listener listener) { return listeners_.add(std::move(listener)); }

    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }

private:
    struct Group {
        std::string name;
        std::vector<Action> actions;
    };
    void closeTopGroup();
    void runGroup(std::vector<Group>& from, bool undoing);
    void notify(Change c) const { listeners_.notify(c); }

    std::vector<Group> undo_;
    std::vector<Group> redo_;
    std::vector<Group> open_;
    bool eventGroupOpen_ = false;
    bool undoing_ = false;
    bool redoing_ = false;
    int disabled_ = 0;
    ListenerList<Change> listeners_;
};

// Registers the undo of a change as the state that the change replaced. `read` gives the state
// now and `write` puts a state back. Undoing writes `before` and registers the state it replaced
// in its turn, so that redo writes that back: undo and redo leave exactly the states that the
// change found and made, whatever else would work them out anew. Nothing without an undo
// manager, or while registration is disabled.
template <class State, class Read, class Write>
void registerStateRestore(UndoManager* undoManager, State before, Read read, Write write) {
    if (!undoManager || !undoManager->isUndoRegistrationEnabled()) return;
    undoManager->registerUndo([undoManager, before = std::move(before), read, write] {
        State now = read();
        write(before);
        registerStateRestore(undoManager, std::move(now), read, write);
    });
}

// Disables registration for its lifetime (loading a window or a profile registers nothing).
class UndoRegistrationDisabler {
public:
    explicit UndoRegistrationDisabler(UndoManager* m) : m_(m) { if (m_) m_->disableUndoRegistration(); }
    ~UndoRegistrationDisabler() { if (m_) m_->enableUndoRegistration(); }
    UndoRegistrationDisabler(const UndoRegistrationDisabler&) = delete;
    UndoRegistrationDisabler& operator=(const UndoRegistrationDisabler&) = delete;

private:
    UndoManager* m_;
};

// Opens a group for its lifetime.
class UndoGroup {
public:
    explicit UndoGroup(UndoManager* m) : m_(m) { if (m_) m_->beginUndoGrouping(); }
    ~UndoGroup() { if (m_) m_->endUndoGrouping(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    UndoManager* m_;
};

} // namespace platform
