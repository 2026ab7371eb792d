// Drags that start in a view or a palette of this process, on a real platform: a
// tag moved within its text keeps its id and is put right once the drop is over; a
// copy within the text is handled like a paste; a palette drag is told the zoom of
// the text it passes over.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/foundation/UndoManager.h"
#include "tags/RateTag.h"
#include "tags/TagEntity.h"
#include "window/ScalingScrollView.h"
#include "window/TagsOutlineViewDraggingItem.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace orvane;
using namespace orvane::test;
using platform::Range;

namespace {

/// A palette that drags one entry and notes the sizes it is told.
class FakePalette : public QWidget, public TagsOutlineViewDraggingItem {
public:
    QList<uint64_t> sizes;
    void setDraggingItemSize(uint64_t percent) override { sizes << percent; }
};

class Drags : public WindowFixture {
protected:
    /// Runs `during` while a drag is under way (sent events then come from its source),
    /// then cancels the drag.
    static void whileDragging(QWidget *window, const std::function<void()> &start, const std::function<void()> &during)
    {
        bool ran = false;
        QTimer::singleShot(100, [&] {
            during();
            ran = true;
            QTest::keyClick(window, Qt::Key_Escape);
        });
        start();
        EXPECT_TRUE(ran) << "the drag did not run";
    }
    static void dropOn(TagsTextView &view, const QMimeData &data, uint64_t location, Qt::KeyboardModifiers modifiers)
    {
        const QPointF point = view.rectForCharacterRange(Range{location, 0}).center() + QPointF(1, 0);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(point.toPoint(), actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view.viewport(), &enter);
        QDropEvent drop(point, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view.viewport(), &drop);
    }
    /// Starts the view's own drag of its selection with the mouse, pressed on the
    /// selected tag at `tagLocation`.
    static void dragSelection(TagsTextView &view, uint64_t tagLocation)
    {
        const QPoint press = view.rectForCharacterRange(Range{tagLocation, 1}).center().toPoint();
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(view.viewport(), press + QPoint(30, 30));
    }
};

// The closing tag of a pair dragged to the front of its text. Moved, it stays its
// partner's half and the pair is turned round once the drop is over (one undo step
// gives the dragged order back); copied (Ctrl), it is handled like a paste: a new
// id, completed by a partner of its own.
TEST_F(Drags, aTagDraggedBeforeItsPartnerWithinItsText)
{
    struct Row {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        const char *shape;
    };
    for (const Row &row : {Row{"move", Qt::NoModifier, "<Rate+A>x<Rate-A>yy."},
                           Row{"copy", Qt::ControlModifier, "<Rate+A><Rate-A>x<Rate+B>yy<Rate-B>."}}) {
        SCOPED_TRACE(row.name);
        Editor e;
        auto [open, close] = ratePair(200);
        e.setText(tagged({"x", open, "yy", close, "."}));
        e.view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view));
        e.view.setSelectedRange(Range{4, 1});
        QMimeData data;
        for (const QString &type : e.view.writablePasteboardTypes())
            e.view.writeSelectionToPasteboard(&data, type);
        whileDragging(&e.view, [&] { dragSelection(e.view, 4); }, [&] { dropOn(e.view, data, 0, row.modifiers); });
        EXPECT_EQ(e.shape(), QString::fromLatin1(row.shape));
        EXPECT_FALSE(e.view.isPerformingDragAndDropOperation());
        if (row.modifiers != Qt::NoModifier)
            continue;
        EXPECT_EQ(e.tags()[0]->tagId(), open->tagId());
        EXPECT_EQ(e.tags()[0]->existingTagValueContainer(), open->existingTagValueContainer());
        e.document->undoManager()->undo();
        EXPECT_EQ(e.shape(), QStringLiteral("x<Rate+A>yy<Rate-A>."));
    }
}

TEST_F(Drags, aPaletteDragIsToldTheZoomOfTheTextItPassesOver)
{
    Editor e;
    ScalingScrollView scroll;
    auto *view = new TagsTextView;
    view->setTextStorage(&e.storage());
    view->setTagsTextViewDelegate(&e.delegate);
    scroll.setDocumentView(view);
    scroll.setScaleFactor(200);
    scroll.resize(400, 300);
    scroll.show();
    FakePalette palette;
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    auto entry = std::make_shared<TagEntity>();
    entry->setControlTagClass(&RateTag::staticTagClass());
    entry->setTagValue(TagValue::fromReal(100));
    auto *data = new QMimeData;
    entry->writeToMimeData(*data);
    whileDragging(
        &palette,
        [&] {
            auto *drag = new QDrag(&palette);
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction);
        },
        [&] {
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &enter);
            QDragLeaveEvent leave;
            QApplication::sendEvent(view->viewport(), &leave);
        });
    EXPECT_EQ(palette.sizes, (QList<uint64_t>{200, 100}));
    view->setTagsTextViewDelegate(nullptr);
    view->setTextStorage(nullptr);
}

} // namespace
