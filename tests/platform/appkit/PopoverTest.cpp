// The popover: placement next to its anchor, closing (Escape, clicks elsewhere,
// close signals once per showing) and undo shortcuts typed inside it.
#include <gtest/gtest.h>

#include "platform/appkit/Popover.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace orvane::platform;
using orvane::test::drainEvents;

namespace {

struct PopoverTest : ::testing::Test {
    QWidget window;
    QPointer<Popover> popover;
    QPointer<QLineEdit> field;

    void SetUp() override
    {
        window.resize(400, 300);
        window.move(100, 100);
        window.show();
        popover = new Popover(&window);
        field = new QLineEdit;
        popover->setContentWidget(field);
    }
    // Deleting through a QPointer that is already null does nothing, so this is harmless if the
    // popover is gone.
    void TearDown() override { delete popover.data(); }
};

TEST_F(PopoverTest, ShowsBelowTheAnchorWithItsArrowOnTheAnchorsMiddle)
{
    const QRect anchor(50, 40, 20, 16);
    popover->showRelativeTo(&window, anchor);
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->shownEdge(), Qt::BottomEdge);
    const QPoint anchorBottom = window.mapToGlobal(QPoint(60, 56));
    EXPECT_EQ(popover->geometry().top(), anchorBottom.y());
    EXPECT_EQ(popover->arrowTip().x(), anchorBottom.x());
    EXPECT_TRUE(popover->geometry().contains(popover->mapToGlobal(field->geometry().center())));
    // The content starts below the arrow, so the arrow never covers the field.
    EXPECT_GE(field->geometry().top(), Popover::ArrowHeight);
}

TEST_F(PopoverTest, GoesAboveWhenTheScreenHasNoRoomBelow)
{
    const QRect screen = window.screen()->availableGeometry();
    // The anchor sits 10 pixels above the bottom of the screen and is 8 tall, which leaves no room
    // for the popover below it.
    const QPoint bottom = window.mapFromGlobal(QPoint(screen.center().x(), screen.bottom() - 10));
    popover->showRelativeTo(&window, QRect(bottom, QSize(20, 8)));
    EXPECT_EQ(popover->shownEdge(), Qt::TopEdge);
    EXPECT_LE(popover->geometry().bottom(), screen.bottom());
    EXPECT_EQ(popover->arrowTip().y(), popover->geometry().bottom());
}

TEST_F(PopoverTest, EscapeInsideClosesWithBothSignalsOnce)
{
    QSignalSpy will(popover.data(), &Popover::willClose);
    QSignalSpy did(popover.data(), &Popover::didClose);
    QStringList order;
    // willClose must come while the popover is still visible, and didClose after it is hidden.
    QObject::connect(popover.data(), &Popover::willClose, [&] { order << "will" << (popover->isVisible() ? "visible" : "hidden"); });
    QObject::connect(popover.data(), &Popover::didClose, [&] { order << "did" << (popover->isVisible() ? "visible" : "hidden"); });
    popover->showRelativeTo(&window, QRect(10, 10, 10, 10));
    QTest::keyClick(field.data(), Qt::Key_Escape);
    drainEvents();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(will.count(), 1);
    EXPECT_EQ(did.count(), 1);
    EXPECT_EQ(order, QStringList({"will", "visible", "did", "hidden"}));

    // A second showing reports its own close, also when hidden without close().
    popover->showRelativeTo(&window, QRect(10, 10, 10, 10));
    // Calling hide() directly still sends both signals for this showing.
    popover->hide();
    EXPECT_EQ(will.count(), 2);
    EXPECT_EQ(did.count(), 2);
}

TEST_F(PopoverTest, UndoAndRedoInsideGoToTheGivenUndoManager)
{
    UndoManager undo;
    // Turning off grouping by event makes set(5) its own undo step without waiting for an event to
    // close a group.
    undo.setGroupsByEvent(false);
    int value = 0;
    // Each call records an undo that restores the previous value, and undoing calls set again,
    // which records the redo.
    std::function<void(int)> set = [&](int v) {
        const int old = value;
        value = v;
        undo.registerUndo(&value, [&set, old] { set(old); });
    };
    set(5);
    popover->setUndoManager(&undo);
    popover->showRelativeTo(&window, QRect(10, 10, 10, 10));
    field->setText(QStringLiteral("typed"));

    // Undo goes to the given manager: 5 goes back to its previous value, 0.
    QTest::keyClick(field.data(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(field->text(), QStringLiteral("typed")) << "the field's own undo stays out of it";
    // Redo reapplies 5.
    QTest::keyClick(field.data(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(popover->isVisible());

    // The manager going away leaves the shortcuts doing nothing.
    popover->setUndoManager(nullptr);
    QTest::keyClick(field.data(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(value, 5);
}

TEST_F(PopoverTest, ForgetsAnUndoManagerThatGoes)
{
    // The manager is deleted while the popover still refers to it.
    auto *undo = new UndoManager;
    popover->setUndoManager(undo);
    delete undo;
    EXPECT_EQ(popover->undoManager(), nullptr);
    popover->showRelativeTo(&window, QRect(10, 10, 10, 10));
    QTest::keyClick(field.data(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(popover->isVisible());
}

TEST_F(PopoverTest, KeysOutsideThePopoverAreLeftAlone)
{
    QLineEdit outside(&window);
    outside.show();
    popover->showRelativeTo(&window, QRect(10, 10, 10, 10));
    // Escape is typed into a field outside the popover.
    QTest::keyClick(&outside, Qt::Key_Escape);
    EXPECT_TRUE(popover->isVisible());
}

TEST_F(PopoverTest, ReplacingTheContentDeletesTheOldOne)
{
    // Setting new content deletes the old field, which nulls the field QPointer.
    auto *other = new QLineEdit;
    popover->setContentWidget(other);
    EXPECT_TRUE(field.isNull());
    EXPECT_EQ(popover->contentWidget(), other);
}

} // namespace
