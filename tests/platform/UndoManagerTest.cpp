#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UndoManager.h"

using platform::UndoManager;

namespace {

// A value with an undoable setter, the way the model's setters work: the setter registers its
// own inverse with the old value.
struct Cell {
    UndoManager& um;
    std::string value;
    std::vector<std::string>* trace = nullptr;
    void set(const std::string& v, const char* name = "Change") {
        std::string old = value;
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
    um.undo();
    EXPECT_EQ(c.value, "a");
    ASSERT_TRUE(um.canRedo());
    EXPECT_EQ(um.redoActionName(), "Change Name");
    um.redo();
    EXPECT_EQ(c.value, "b");
    EXPECT_TRUE(um.canUndo());
    EXPECT_FALSE(um.canRedo());
    um.undo();
    EXPECT_EQ(c.value, "a");
}

TEST(UndoManager, EventGroupCollectsEverythingUntilClosed) {
    UndoManager um;
    Cell a{um, "a0"}, b{um, "b0"};
    a.set("a1");
    b.set("b1", "Last Name");
    um.endEventGroup();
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
    EXPECT_FALSE(um.canRedo());
}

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

TEST(UndoManager, RemoveAllActionsAndChangeCallback) {
    UndoManager um;
    std::vector<UndoManager::Change> changes;
    um.setChangeCallback([&](UndoManager::Change ch) { changes.push_back(ch); });
    Cell c{um, "a"};
    c.set("b");
    um.endEventGroup();
    um.undo();
    um.redo();
    um.removeAllActions();
    EXPECT_FALSE(um.canUndo());
    EXPECT_FALSE(um.canRedo());
    using C = UndoManager::Change;
    EXPECT_EQ(changes, (std::vector<C>{C::Done, C::Undone, C::Redone, C::Cleared}));
}

TEST(UndoManager, EmptyGroupsLeaveNothingToUndo) {
    UndoManager um;
    um.beginUndoGrouping();
    um.endUndoGrouping();
    EXPECT_FALSE(um.canUndo());
    um.undo();  // harmless
    EXPECT_FALSE(um.canRedo());
}

TEST(UndoManager, UndoClosesAnOpenEventGroupFirst) {
    UndoManager um;
    Cell c{um, "a"};
    c.set("b");
    EXPECT_TRUE(um.canUndo());
    um.undo();
    EXPECT_EQ(c.value, "a");
}
