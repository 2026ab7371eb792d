#include <gtest/gtest.h>

#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"


using namespace orvane::platform;
using orvane::test::drainEvents;

namespace {

/// A model value whose setter registers its own inverse, as the model classes do.
struct Value {
    UndoManager &undo;
    QString actionName;
    int value = 0;

    void set(int newValue)
    {
        const int old = value;
        undo.registerUndo(this, [this, old] { set(old); });
        undo.setActionName(actionName);
        value = newValue;
    }
};

/// Counts emissions of a signal without a parameter.
struct SignalCount {
    int value = 0;
    template <typename Signal>
    SignalCount(UndoManager *undo, Signal signal)
    {
        QObject::connect(undo, signal, [this] { ++value; });
    }
    int count() const { return value; }
};

} // namespace

TEST(UndoManager, oneStepPerEventTurn)
{
    UndoManager undo;
    Value a{undo, QStringLiteral("Rate")};
    Value b{undo, QStringLiteral("Volume")};
    SignalCount closed(&undo, &UndoManager::didCloseUndoGroup);

    a.set(1);
    b.set(2); // same turn: same step
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(closed.count(), 0);
    drainEvents();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(undo.groupingLevel(), 0);
    a.set(3);
    drainEvents();
    EXPECT_EQ(closed.count(), 2);

    undo.undo();
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 2);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    EXPECT_FALSE(undo.canUndo());
    // Redo brings both changes of the first turn back in one step.
    undo.redo();
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 2);
}

TEST(UndoManager, undoWithinTheSameTurnClosesTheOpenGroup)
{
    UndoManager undo;
    Value a{undo, QStringLiteral("Rate")};
    a.set(5);
    undo.undo(); // no event turn in between
    EXPECT_EQ(a.value, 0);
    EXPECT_TRUE(undo.canRedo());
    drainEvents(); // the pending automatic close finds nothing to do
    EXPECT_EQ(undo.groupingLevel(), 0);
    undo.redo();
    EXPECT_EQ(a.value, 5);
}

TEST(UndoManager, closuresRunBackwardsAndUndoRegistersRedo)
{
    UndoManager undo;
    std::vector<QString> order;
    undo.registerUndo(nullptr, [&] { order.push_back(QStringLiteral("first")); });
    undo.registerUndo(nullptr, [&] { order.push_back(QStringLiteral("second")); });
    drainEvents();
    undo.undo();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("second"), QStringLiteral("first")}));
    // These closures registered nothing while undoing: nothing to redo.
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, historyAndNames)
{
    UndoManager undo;
    SignalCount undone(&undo, &UndoManager::didUndo);
    SignalCount redone(&undo, &UndoManager::didRedo);
    Value rate{undo, QStringLiteral("Rate")};
    Value volume{undo, QStringLiteral("Volume")};
    rate.set(1);
    drainEvents();
    volume.set(2);
    drainEvents();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Volume"));
    EXPECT_EQ(undo.undoMenuItemTitle(), QStringLiteral("Undo Volume"));
    EXPECT_EQ(undo.redoMenuItemTitle(), QStringLiteral("Redo"));

    undo.undo();
    EXPECT_EQ(volume.value, 0);
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Volume"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rate"));
    undo.undo();
    EXPECT_EQ(rate.value, 0);
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Rate"));

    // Registrations made while redoing go to the undo history and keep redo.
    undo.redo();
    EXPECT_EQ(rate.value, 1);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rate"));
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Volume"));
    EXPECT_EQ(undone.count(), 2);
    EXPECT_EQ(redone.count(), 1);

    // A new change clears redo.
    rate.set(7);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Rate"));
    drainEvents();
    undo.undo();
    EXPECT_EQ(rate.value, 1);
    undo.undo();
    EXPECT_EQ(rate.value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.undo(); // nothing left: no effect, no signal
    EXPECT_EQ(undone.count(), 4);
}

TEST(UndoManager, setActionNameKeyUsesTheStringTable)
{
    UndoManager undo;
    undo.registerUndo(nullptr, [] {});
    undo.setActionNameKey(QStringLiteral("ApplicationName"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Orvane"));
    undo.setActionNameKey(QString()); // empty key: name kept
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Orvane"));
    drainEvents();
    undo.setActionName(QStringLiteral("Renamed")); // after the turn: names the latest step
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Renamed"));
}

TEST(UndoManager, disablingIsCounted)
{
    UndoManager undo;
    Value a{undo, QStringLiteral("Rate")};
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    a.set(1);
    undo.enableUndoRegistration();
    a.set(2);
    EXPECT_FALSE(undo.canUndo());
    undo.enableUndoRegistration();
    undo.enableUndoRegistration(); // one too many: ignored, stays enabled
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    a.set(3);
    drainEvents();
    undo.undo();
    EXPECT_EQ(a.value, 2);
}

TEST(UndoManager, removeActionsByTarget)
{
    UndoManager undo;
    Value a{undo, QStringLiteral("A")};
    Value b{undo, QStringLiteral("B")};
    a.set(1);
    b.set(1);
    drainEvents();
    b.set(2);
    drainEvents();
    undo.removeAllActionsWithTarget(&b);
    // The step made only of b's change is gone; the mixed one keeps a's part.
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 2);
    EXPECT_FALSE(undo.canUndo());
    // a's redo closure stays; b had none.
    undo.redo();
    EXPECT_EQ(a.value, 1);

    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManager, targetRemovedWhileUndoingIsSkipped)
{
    UndoManager undo;
    int dead = 0;
    int other = 0;
    undo.registerUndo(&dead, [&] { ++dead; });
    undo.registerUndo(&other, [&] {
        ++other;
        undo.removeAllActionsWithTarget(&dead); // e.g. the object is being destroyed
    });
    drainEvents();
    undo.undo();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(dead, 0);

    // Clearing everything from inside a closure ends the step safely.
    undo.registerUndo(&other, [&] { undo.removeAllActions(); });
    undo.registerUndo(&other, [&] { ++other; });
    drainEvents();
    undo.undo();
    EXPECT_EQ(other, 2);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, nestedExplicitGroups)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    std::vector<int> order;
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [&] { order.push_back(1); });
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [&] { order.push_back(2); });
    undo.setActionName(QStringLiteral("Inner"));
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.registerUndo(nullptr, [&] { order.push_back(3); });
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Inner"));
    // Without grouping by event a lone registration is a step of its own.
    undo.registerUndo(nullptr, [&] { order.push_back(4); });
    undo.undo();
    EXPECT_EQ(order, (std::vector<int>{4}));
    undo.undo();
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1}));

    // Misuse is ignored: an end without begin, undo inside an open inner group.
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [&] { order.push_back(5); });
    undo.undo();
    EXPECT_EQ(order.size(), 4u);
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_TRUE(undo.canUndo());
}

TEST(UndoManager, explicitGroupJoinsTheEventGroup)
{
    UndoManager undo;
    SignalCount closed(&undo, &UndoManager::didCloseUndoGroup);
    Value a{undo, QStringLiteral("A")};
    a.set(1);
    undo.beginUndoGrouping();
    a.set(2);
    drainEvents(); // an explicit group is still open: the step stays open
    EXPECT_EQ(undo.groupingLevel(), 2);
    EXPECT_EQ(closed.count(), 0);
    undo.endUndoGrouping();
    drainEvents();
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(closed.count(), 1);
    undo.undo();
    EXPECT_EQ(a.value, 0);

    // An empty group leaves no step and no close signal.
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    drainEvents();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, undoFromInsideAClosureIsRefused)
{
    UndoManager undo;
    int runs = 0;
    undo.registerUndo(nullptr, [&] { ++runs; });
    drainEvents();
    undo.registerUndo(nullptr, [&] {
        ++runs;
        EXPECT_TRUE(undo.isUndoing());
        undo.undo(); // ignored
    });
    drainEvents();
    undo.undo();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(undo.isUndoing());
    EXPECT_TRUE(undo.canUndo());
}
