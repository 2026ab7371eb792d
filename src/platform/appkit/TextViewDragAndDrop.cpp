// The drag-and-drop half of the editor view: drags of the selection out of the
// view, and drops on it, which read the pasteboard through the same hooks as a paste.
#include "TextView.h"

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/UndoManager.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace orvane::platform {

// Drag and drop -------------------------------------------------------------------------------------

void TextView::startDrag()
{
    // The source range is remembered so that a move can delete the original text after the drop,
    // whether the drop lands in this view or elsewhere. It is reset to NotFoundRange once exec
    // returns.
    m_dragSourceRange = selectedRange();
    m_dropMovedInside = false;
    auto *drag = new QDrag(this);
    drag->setMimeData(createMimeDataFromSelection());
    // A read-only view offers only copying, so a drop elsewhere can never ask it to remove its
    // text.
    const Qt::DropActions actions = m_editable ? (Qt::CopyAction | Qt::MoveAction) : Qt::CopyAction;
    // exec runs until the drag ends. A drop on this same view runs performDragOperation during
    // that time, and that method sets m_dropMovedInside.
    const Qt::DropAction result = drag->exec(actions, m_editable ? Qt::MoveAction : Qt::CopyAction);
    // Moved into another widget: the text leaves this one.
    if (result == Qt::MoveAction && !m_dropMovedInside && m_editable)
        changeText(m_dragSourceRange, AttributedString(), EditKind::Other, QStringLiteral("Cut"));
    m_dragSourceRange = NotFoundRange;
}

QString TextView::acceptableTypeIn(const QMimeData *data) const
{
    if (!data)
        return {};
    // The order of acceptableDragTypes is the order of preference: the first listed type the data
    // holds is the one used.
    for (const QString &type : acceptableDragTypes())
        if (data->hasFormat(type))
            return type;
    return {};
}

bool TextView::hasAcceptableType(const QMimeData *data) const { return !acceptableTypeIn(data).isNull(); }

Qt::DropAction TextView::dragOperationForDrag(const QDropEvent *event, const QString &) const
{
    const bool inside = event->source() == this;
    if (inside && (event->possibleActions() & Qt::MoveAction) && !(event->modifiers() & Qt::ControlModifier))
        return Qt::MoveAction;
    return Qt::CopyAction;
}

void TextView::dragEnterEvent(QDragEnterEvent *event) { trackDrag(event); }

void TextView::dragMoveEvent(QDragMoveEvent *event) { trackDrag(event); }

void TextView::trackDrag(QDragMoveEvent *event)
{
    // With no usable type the drag is refused, and any drop caret left from an earlier move is
    // hidden.
    if (!m_editable || !hasAcceptableType(event->mimeData())) {
        event->ignore();
        setDropCaret(-1);
        return;
    }
    event->setDropAction(dragOperationForDrag(event, acceptableTypeIn(event->mimeData())));
    event->accept();
    // The drop caret follows the pointer to the nearest character index.
    setDropCaret(int(characterIndexForPoint(event->position().toPoint())));
}

void TextView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropCaret(-1);
    event->accept();
}

void TextView::dropEvent(QDropEvent *event)
{
    setDropCaret(-1);
    if (!m_editable || !hasAcceptableType(event->mimeData())) {
        event->ignore();
        return;
    }
    // The operation is chosen again from the drop event itself, because the modifiers may have
    // changed since the last move event.
    event->setDropAction(dragOperationForDrag(event, acceptableTypeIn(event->mimeData())));
    const bool done = performDragOperation(event);
    // Clean-up runs whether or not the operation read anything.
    cleanUpAfterDragOperation();
    if (done)
        event->accept();
    else
        event->ignore();
}

bool TextView::performDragOperation(QDropEvent *event)
{
    const uint64_t location = characterIndexForPoint(event->position().toPoint());
    const Range source = m_dragSourceRange;
    const bool move = event->source() == this && event->dropAction() == Qt::MoveAction && !source.isNotFound();
    // A drop inside the dragged text or at either of its edges changes nothing. For example, with
    // a source of {5,3}, a drop at any index from 5 to 8 is refused.
    if (move && location >= source.location && location <= source.end())
        return false; // onto itself
    UndoManager *manager = undoManager();
    // The insertion and the removal of the original text are grouped, so one undo reverses the
    // whole move.
    if (manager)
        manager->beginUndoGrouping();
    // The inserted amount is measured as the change in text length, because readFromPasteboard may
    // insert any number of characters or none.
    const uint64_t before = text().length();
    setSelectedRange(Range{location, 0});
    const bool read = readFromPasteboard(event->mimeData());
    const uint64_t inserted = text().length() - before;
    uint64_t start = location;
    if (read && move) {
        Range old = source;
        // Example with a source of {10,4} and 4 characters inserted: a drop at 3 shifts the
        // original to {14,4}, and the new text stays at 3. A drop at 20 removes {10,4} ahead of
        // the new text, so the new text moves back to 16.
        if (location <= old.location)
            old.location += inserted;
        else
            start -= old.length;
        changeText(old, AttributedString(), EditKind::Other, QString());
        // This tells startDrag that the original has already been removed, so it does not cut it a
        // second time.
        m_dropMovedInside = true;
    }
    if (read)
        setSelectedRange(Range{start, inserted});
    if (manager) {
        // The action name is set only when something was dropped.
        if (read)
            manager->setActionNameKey(QStringLiteral("Drag"));
        manager->endUndoGrouping();
    }
    return read;
}

void TextView::cleanUpAfterDragOperation() {}

void TextView::setDropCaret(int position)
{
    // The viewport is repainted only when the caret index actually changes.
    if (position == m_dropCaret)
        return;
    m_dropCaret = position;
    viewport()->update();
}

void TextView::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    // -1 means that no drag is over the view.
    if (m_dropCaret < 0)
        return;
    const QRectF caret = rectForCharacterRange(Range{uint64_t(m_dropCaret), 0});
    if (caret.isNull())
        return;
    QPainter painter(viewport());
    // A 2-pixel bar in the text colour is drawn at the left edge of the caret rectangle, on top of
    // what QTextEdit painted.
    painter.fillRect(QRectF(caret.left(), caret.top(), 2, caret.height()), palette().color(QPalette::Text));
}

} // namespace orvane::platform
