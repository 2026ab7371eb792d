/*
 * Routes every drop decision through the two callbacks given to setDropHandlers. Moves and drops
 * both go through judge, which passes the validator the target that dropTarget computes, and a
 * drop that passes then reaches the acceptor with that same target. Drags are built here from the
 * current entry rather than through the model. A left press on a row's add or edit button is held
 * in m_pressedButton and becomes a signal only if the release lands on that same button, so such
 * clicks never reach QTreeView's selection or drag handling.
 */
#include "tagpanel/TagsOutlineView.h"

#include "tagpanel/TagEntityItemDelegate.h"
#include "tagpanel/TagsPaletteModel.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagEntity.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace orvane {

TagsOutlineView::TagsOutlineView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(false);
    setIndentation(12);
    setFrameShape(QFrame::NoFrame);
}

void TagsOutlineView::setDropHandlers(DropValidator validate, DropAcceptor accept)
{
    m_validate = std::move(validate);
    m_accept = std::move(accept);
}

// Outside every row the result is invalid and -1. A group row means onto the group (-1), except
// the lower half of an expanded group, which means child 0. An entry row gives its parent and
// either its own row (upper half) or the next row (lower half): the lower half of row 3 gives 4.
std::pair<QModelIndex, int> TagsOutlineView::dropTarget(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {QModelIndex(), -1};
    const QRect rect = visualRect(index);
    if (index.data(TagsPaletteModel::IsGroupRole).toBool()) {
        // The lower half of an open group's row is the slot above its first child.
        if (isExpanded(index) && position.y() >= rect.center().y())
            return {index, 0};
        return {index, -1};
    }
    return {index.parent(), position.y() < rect.center().y() ? index.row() : index.row() + 1};
}

// The proposed actions are not used; only the current row's entity is dragged, so a group row or a
// model that is not the palette starts nothing.
void TagsOutlineView::startDrag(Qt::DropActions)
{
    auto *palette = qobject_cast<TagsPaletteModel *>(model());
    const std::shared_ptr<TagEntity> entity = palette ? palette->entityAt(currentIndex()) : nullptr;
    if (!entity)
        return;
    auto *data = new QMimeData;
    entity->writeToMimeData(*data);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage image = entity->dragImage();
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    }
    // A template moves within the palette unless the copy modifier is held.
    const bool isTemplate = std::dynamic_pointer_cast<CustomTagTemplate>(entity) != nullptr;
    drag->exec(Qt::CopyAction | Qt::MoveAction, isTemplate ? Qt::MoveAction : Qt::CopyAction);
}

// Without a validator or the private drag type the event is ignored. Otherwise the validator is
// told whether the drag came from this view and whether Control is held; IgnoreAction rejects, and
// any other action becomes the event's drop action. Returns whether the event was accepted.
bool TagsOutlineView::judge(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!m_validate || !data || !data->hasFormat(TagEntity::PrivateDragType)) {
        event->ignore();
        return false;
    }
    const auto [group, child] = dropTarget(event->position().toPoint());
    const bool copy = event->modifiers() & Qt::ControlModifier;
    const Qt::DropAction action = m_validate(*data, event->source() == this, copy, group, child);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

void TagsOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepted as a whole so that moves over the outline are judged row by row.
    if (event->mimeData() && event->mimeData()->hasFormat(TagEntity::PrivateDragType))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Judged again on every move, because the target row changes with the cursor.
void TagsOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    judge(event);
    viewport()->update();
}

void TagsOutlineView::dropEvent(QDropEvent *event)
{
    if (!judge(event))
        return;
    const auto [group, child] = dropTarget(event->position().toPoint());
    const bool copy = event->modifiers() & Qt::ControlModifier;
    if (m_accept)
        m_accept(*event->mimeData(), event->source() == this, copy, group, child);
    // The palette's own model never removes the dragged row: a move is done by the owner.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Only custom-group rows and custom-template rows have a button, and the point must lie in the
// delegate's buttonRect for that row.
QModelIndex TagsOutlineView::buttonAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {};
    const bool hasButton = index.data(TagsPaletteModel::IsCustomGroupRole).toBool() ||
                           index.data(TagsPaletteModel::IsCustomTemplateRole).toBool();
    if (!hasButton || !TagEntityItemDelegate::buttonRect(visualRect(index)).contains(position))
        return {};
    return index;
}

// A left press on a button is consumed here, so QTreeView neither selects the row nor starts a
// drag; any other press clears a pressed button left over from before.
void TagsOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex button = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : QModelIndex();
    if (button.isValid()) {
        m_pressedButton = button;
        event->accept();
        return;
    }
    m_pressedButton = QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void TagsOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedButton.isValid()) {
        // Copied before m_pressedButton is reset, since the reset empties it; a release away from
        // the pressed button cancels without a signal.
        const QModelIndex pressed = m_pressedButton;
        m_pressedButton = QPersistentModelIndex();
        event->accept();
        if (buttonAt(event->position().toPoint()) != pressed)
            return;
        if (pressed.data(TagsPaletteModel::IsCustomGroupRole).toBool())
            emit addButtonClicked(pressed);
        else
            emit editButtonClicked(pressed);
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

// Return or Enter with no current row or on a group row, like every other key, goes to QTreeView.
void TagsOutlineView::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (press && currentIndex().isValid() && !currentIndex().data(TagsPaletteModel::IsGroupRole).toBool()) {
        emit entryPressed(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace orvane
