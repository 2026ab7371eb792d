/*
 * A single-selection, row-wise table whose rows can only be reordered by dragging within itself.
 * Every selection change passes through selectionCommand, which refuses it while the lock callback
 * answers true or when the target is a group row, so the current selection stays. selectRow and
 * selectedRow give row-number access to that same selection model.
 */
#include "LanguagesTableView.h"

#include "LanguageListModel.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>

namespace orvane {

LanguagesTableView::LanguagesTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("languagesTableView"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Drag-and-drop with a move action and overwrite off makes a drop insert the dragged row
    // between rows rather than onto one. The drag handlers below accept only drags that started in
    // this table.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setShowGrid(false); // grid lines never show
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// With single selection at most one row is selected, so the first selected row is the answer.
int LanguagesTableView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void LanguagesTableView::selectRow(int row)
{
    if (!model() || !selectionModel())
        return;
    // Any out-of-range row, -1 included, clears the selection instead of selecting.
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Before the table is laid out, scrolling would hide the first group's heading.
    if (isVisible() && viewport()->height() > 0)
        scrollTo(index);
    else if (row <= 2)
        scrollToTop();
}

QItemSelectionModel::SelectionFlags LanguagesTableView::selectionCommand(const QModelIndex &index,
                                                                         const QEvent *event) const
{
    // An unset lock never blocks. NoUpdate keeps the current selection for both mouse and keyboard
    // moves.
    if (m_locked && m_locked())
        return QItemSelectionModel::NoUpdate;
    if (index.isValid() && index.data(LanguageListModel::IsGroupRowRole).toBool())
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void LanguagesTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags from other widgets or programs are ignored, so only rows of this table are dropped
    // here.
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTableView::dragEnterEvent(event);
}

void LanguagesTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
}

void LanguagesTableView::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTableView::dropEvent(event);
}

} // namespace orvane
