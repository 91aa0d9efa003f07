/*
 * Checks UndoManager end to end: setters register closures that invert them, the closures are
 * collected into groups, and undo or redo plays a group back. The event group is opened by the
 * first registration and closed by endEventGroup, or by undo before it runs. Cell stands in for a
 * model setter. When its inverse runs during undo, the set it calls registers again, and that
 * registration becomes the redo, so undo and redo keep swapping one change between the two stacks.
 * Other tests cover the action names, the isUndoing and isRedoing flags, turning registration off
 * with an RAII disabler, state restores, and listeners whose Subscription handles end the
 * listening.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/UndoManager.h"

using platform::UndoManager;
using platform::UndoRegistrationDisabler;

namespace {

// A value with an undoable setter, the way the model's setters work: the setter registers its
// own inverse with the old value.
struct Cell {
    // The manager that every set registers with; it must outlive the Cell's registered closures,
    // which capture this.
    UndoManager& um;
    std::string value;
    // If set, each value set is appended, including the ones set during undo and redo.
    std::vector<std::string>* trace = nullptr;
    void set(const std::string& v, const char* name = "Change") {
        std::string old = value;
        // old is captured by value, so the inverse puts back the value from before this change,
        // whatever the value is later.
        um.registerUndo([this, old] { set(old); });
        um.setActionName(name);
        if (trace) trace->push_back(v);
        value = v;
    }
};

} // namespace

TEST(UndoManager, UndoRestoresAndUndoOfUndoIsRedo) {
    UndoManager um;
    Cell c{um, "a"};
    c.set("b", "Change Name");
    um.endEventGroup();
    ASSERT_TRUE(um.canUndo());
    EXPECT_EQ(um.undoActionName(), "Change Name");
    // The undo calls set("a"), and since that runs while undoing, its registration of set("b")
    // becomes the redo step.
    um.undo();
    EXPECT_EQ(c.value, "a");
    ASSERT_TRUE(um.canRedo());
    EXPECT_EQ(um.redoActionName(), "Change Name");
    um.redo();
    EXPECT_EQ(c.value, "b");
    EXPECT_TRUE(um.canUndo());
    EXPECT_FALSE(um.canRedo());
    // The redo's own registration landed on the undo stack, so the change can be undone again.
    um.undo();
    EXPECT_EQ(c.value, "a");
}

TEST(UndoManager, EventGroupCollectsEverythingUntilClosed) {
    UndoManager um;
    Cell a{um, "a0"}, b{um, "b0"};
    a.set("a1");
    b.set("b1", "Last Name");
    um.endEventGroup();
    // Both sets fall into the one open event group: one undo step, named by the last
    // setActionName.
    EXPECT_EQ(um.undoCount(), 1u);
    EXPECT_EQ(um.undoActionName(), "Last Name");
    um.undo();
    EXPECT_EQ(a.value, "a0");
    EXPECT_EQ(b.value, "b0");
}

TEST(UndoManager, GroupActionsRunInReverseOrder) {
    UndoManager um;
    std::vector<int> order;
    um.beginUndoGrouping();
    um.registerUndo([&] { order.push_back(1); });
    um.registerUndo([&] { order.push_back(2); });
    um.beginUndoGrouping();  // nested groups become part of their parent
    um.registerUndo([&] { order.push_back(3); });
    um.endUndoGrouping();
    um.endUndoGrouping();
    um.undo();
    // The closures run last to first, and the inner group's closure counts as part of the outer
    // group.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST(UndoManager, RedoGroupKeepsTheUndoneName) {
    UndoManager um;
    Cell c{um, "x"};
    um.beginUndoGrouping();
    c.set("y", "Change 3D Model");
    um.setActionName("Change 3D Model");
    um.endUndoGrouping();
    um.undo();
    EXPECT_EQ(um.redoActionName(), "Change 3D Model");
    um.redo();
    EXPECT_EQ(um.undoActionName(), "Change 3D Model");
}

// The two closures register each other, so each replay leaves an inverse behind, and each one
// records the flag while it is running.
TEST(UndoManager, FlagsDuringReplay) {
    UndoManager um;
    bool sawUndoing = false, sawRedoing = false;
    std::function<void()> forward, backward;
    forward = [&] {
        sawRedoing = um.isRedoing();
        um.registerUndo(backward);
    };
    backward = [&] {
        sawUndoing = um.isUndoing();
        um.registerUndo(forward);
    };
    um.registerUndo(backward);
    um.endEventGroup();
    um.undo();
    EXPECT_TRUE(sawUndoing);
    // The flag holds only while the undo is running and is clear again once it returns.
    EXPECT_FALSE(um.isUndoing());
    um.redo();
    EXPECT_TRUE(sawRedoing);
    EXPECT_FALSE(um.isRedoing());
}

TEST(UndoManager, NewChangeClearsRedo) {
    UndoManager um;
    Cell c{um, "a"};
    c.set("b");
    um.endEventGroup();
    um.undo();
    ASSERT_TRUE(um.canRedo());
    c.set("c");
    um.endEventGroup();
    // Registering after an undo drops the redo that was waiting.
    EXPECT_FALSE(um.canRedo());
}

// The disabler turns registration back on when it leaves its scope; the value still changes, but
// nothing is recorded.
TEST(UndoManager, DisabledRegistrationRecordsNothing) {
    UndoManager um;
    Cell c{um, "a"};
    {
        platform::UndoRegistrationDisabler off(&um);
        EXPECT_FALSE(um.isUndoRegistrationEnabled());
        c.set("b");
    }
    um.endEventGroup();
    EXPECT_TRUE(um.isUndoRegistrationEnabled());
    EXPECT_FALSE(um.canUndo());
    EXPECT_EQ(c.value, "b");
}

// What runs while registration is disabled names nothing either: the group around it keeps the
// name it is given.
TEST(UndoManager, DisabledRegistrationNamesNothing) {
    UndoManager um;
    Cell c{um, "a"};
    um.beginUndoGrouping();
    {
        platform::UndoRegistrationDisabler off(&um);
        c.set("b", "Quiet");
    }
    c.set("c", "Loud");
    {
        platform::UndoRegistrationDisabler off(&um);
        c.set("d", "Quiet");
    }
    um.endUndoGrouping();
    // The quiet sets give no name, so only "Loud" names the group, even though a quiet set came
    // after it.
    EXPECT_EQ(um.undoActionName(), "Loud");
}

// A state restore puts back the state that the change found, and its redo the state the change
// made, whatever the state is meanwhile worked out from.
TEST(UndoManager, AStateRestoreUndoesAndRedoesExactly) {
    UndoManager um;
    std::string state = "opened";
    const auto read = [&] { return state; };
    const auto write = [&](const std::string& s) { state = s; };
    const std::string before = state;
    state = "changed";
    // It is called after the state has already changed, with the earlier state passed in as
    // before.
    platform::registerStateRestore(&um, before, read, write);
    um.endEventGroup();
    state = "changed";  // nothing else moves it, but the restore reads what is there
    um.undo();
    EXPECT_EQ(state, "opened");
    um.redo();
    EXPECT_EQ(state, "changed");
    um.undo();
    EXPECT_EQ(state, "opened");
    {
        platform::UndoRegistrationDisabler off(&um);
        // While registration is disabled, the restore registers nothing.
        platform::registerStateRestore(&um, std::string("x"), read, write);
    }
    um.endEventGroup();
    EXPECT_EQ(um.undoCount(), 0u) << "nothing registered while disabled";
}

TEST(UndoManager, RemoveAllActionsAndChangeListener) {
    UndoManager um;
    std::vector<UndoManager::Change> changes;
    const platform::Subscription listening = um.addListener([&](UndoManager::Change ch) { changes.push_back(ch); });
    Cell c{um, "a"};
    c.set("b");
    um.endEventGroup();
    um.undo();
    um.redo();
    um.removeAllActions();
    EXPECT_FALSE(um.canUndo());
    EXPECT_FALSE(um.canRedo());
    using C = UndoManager::Change;
    // Done comes at the first registration, and GroupClosed comes at endEventGroup rather than at
    // registration.
    EXPECT_EQ(changes, (std::vector<C>{C::Done, C::GroupClosed, C::Undone, C::Redone, C::Cleared}));
}

TEST(UndoManager, EmptyGroupsLeaveNothingToUndo) {
    UndoManager um;
    um.beginUndoGrouping();
    um.endUndoGrouping();
    EXPECT_FALSE(um.canUndo());
    // With nothing to undo, undo changes neither stack.
    um.undo();  // harmless
    EXPECT_FALSE(um.canRedo());
}

TEST(UndoManager, UndoClosesAnOpenEventGroupFirst) {
    UndoManager um;
    Cell c{um, "a"};
    c.set("b");
    EXPECT_TRUE(um.canUndo());
    // Undo closes the event group that is still open and then undoes it.
    um.undo();
    EXPECT_EQ(c.value, "a");
}

// What the listeners hear for each kind of step, in order, once the step is complete.
TEST(UndoManagerListeners, HearEachStepOnceItIsComplete) {
    using C = UndoManager::Change;
    const struct {
        const char* what;
        std::function<void(UndoManager&, Cell&)> act;
        std::vector<C> heard;
    } cases[] = {
        {"an event group", [](UndoManager& um, Cell& c) { c.set("b"); um.endEventGroup(); }, {C::Done, C::GroupClosed}},
        {"nested groups close once",
         [](UndoManager& um, Cell& c) {
             um.beginUndoGrouping();
             um.beginUndoGrouping();
             c.set("b");
             um.endUndoGrouping();
             c.set("c");
             um.endUndoGrouping();
         },
         {C::Done, C::GroupClosed}},
        {"an empty group",
         [](UndoManager& um, Cell&) {
             um.beginUndoGrouping();
             um.endUndoGrouping();
         },
         {C::GroupClosed}},
        {"undo closes the open event group first", [](UndoManager& um, Cell& c) { c.set("b"); um.undo(); },
         {C::Done, C::GroupClosed, C::Undone}},
        {"a redo is no new step",
         [](UndoManager& um, Cell& c) {
             c.set("b");
             um.undo();
             um.redo();
             um.endEventGroup();
         },
         {C::Done, C::GroupClosed, C::Undone, C::Redone}},
        {"nothing to undo or redo",
         [](UndoManager& um, Cell&) {
             um.undo();
             um.redo();
             um.endEventGroup();
         },
         {}},
        {"registration disabled",
         [](UndoManager& um, Cell& c) {
             UndoRegistrationDisabler quiet(&um);
             c.set("b");
             um.endEventGroup();
         },
         {}},
        {"clearing", [](UndoManager& um, Cell& c) { c.set("b"); um.removeAllActions(); }, {C::Cleared}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // Each case gets a new manager and Cell, so one case's changes do not carry into the next.
        UndoManager um;
        Cell c{um, "a"};
        std::vector<C> heard;
        std::vector<std::string> states;
        const platform::Subscription listening = um.addListener([&](C change) {
            heard.push_back(change);
            // The stacks are complete when a listener hears of them.
            states.push_back(std::string(um.canUndo() ? "u" : "-") + (um.canRedo() ? "r" : "-") + um.undoActionName());
        });
        t.act(um, c);
        EXPECT_EQ(heard, t.heard);
        // When Done is heard, the new step is already on the undo stack under Cell's default name,
        // and the redo stack is empty.
        if (!heard.empty() && heard.front() == C::Done) {
            EXPECT_EQ(states.front(), "u-Change");
        }
    }
}

TEST(UndoManagerListeners, SeveralListenersInTheOrderAddedUntilTheirSubscriptionGoes) {
    UndoManager um;
    Cell c{um, "a"};
    std::vector<std::string> heard;
    platform::Subscription first = um.addListener([&](UndoManager::Change) { heard.push_back("first"); });
    platform::Subscription second = um.addListener([&](UndoManager::Change) { heard.push_back("second"); });
    c.set("b");
    um.undo();
    // set, undo gives three changes: Done, GroupClosed and Undone, each heard by both listeners in
    // the order they were added.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first", "second", "first", "second"}));

    heard.clear();
    first.reset();
    EXPECT_FALSE(first.active());
    {
        // A moved subscription listens on; the one it came from is empty.
        platform::Subscription moved = std::move(second);
        EXPECT_FALSE(second.active());
        // The moved subscription hears this redo; when it goes out of scope its listener is
        // removed, so the undo below reaches no one.
        um.redo();
    }
    um.undo();
    EXPECT_EQ(heard, (std::vector<std::string>{"second"}));
}

TEST(UndoManagerListeners, RemovalAndAdditionWhileTheyAreBeingTold) {
    UndoManager um;
    Cell c{um, "a"};
    std::vector<std::string> heard;
    platform::Subscription self, victim, late;
    // The first listener removes itself and the third one, and adds a fourth.
    self = um.addListener([&](UndoManager::Change) {
        heard.push_back("self");
        self.reset();
        victim.reset();
        // Added in the middle of telling the listeners, so it is not told of the change that is
        // being reported.
        late = um.addListener([&](UndoManager::Change) { heard.push_back("late"); });
    });
    platform::Subscription bystander = um.addListener([&](UndoManager::Change) { heard.push_back("bystander"); });
    victim = um.addListener([&](UndoManager::Change) { heard.push_back("victim"); });

    c.set("b");
    um.endEventGroup();  // Done, then GroupClosed
    // On Done: self removes victim before victim's turn, so victim is skipped; late does not hear
    // it. On GroupClosed self is gone, and bystander and late hear it.
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "bystander", "bystander", "late"}));

    heard.clear();
    um.beginUndoGrouping();
    // An empty group still reports GroupClosed.
    um.endUndoGrouping();
    EXPECT_EQ(heard, (std::vector<std::string>{"bystander", "late"})) << "the added listener hears the next change";
}

TEST(UndoManagerListeners, ASubscriptionMayOutliveTheUndoManager) {
    int heard = 0;
    platform::Subscription kept;
    {
        UndoManager um;
        kept = um.addListener([&](UndoManager::Change) { ++heard; });
        um.removeAllActions();
    }
    // removeAllActions was the only change, heard once as Cleared.
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(kept.active());
    kept.reset();  // the undo manager is gone: nothing to remove from, nothing happens
    EXPECT_FALSE(kept.active());
}
