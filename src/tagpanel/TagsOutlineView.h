#pragma once
// The palette outline of the tags side panel. Entries are dragged out with the
// private palette drag type, showing the tag a drop into the text inserts; drops
// onto the outline are judged and carried out by its owner (the panel), which
// gets the group the drop points into and the child index between whose rows it
// falls (-1 for a drop onto a row). Clicks on the add and edit buttons of rows
// are reported as signals of their own and are not clicks on the row. Return on
// an entry presses it, as a click does.
//
// The drag image is the entry's tag at full size, made once when the drag starts:
// the platform's drag does not let its image change while the drag runs, so the
// zoom a text view reports (setDraggingItemSize) is only noted.
#include "window/TagsOutlineViewDraggingItem.h"

#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>

class QMimeData;

namespace orvane {

class TagsOutlineView : public QTreeView, public TagsOutlineViewDraggingItem {
    Q_OBJECT
public:
    /// What a drop would do: the drag data, whether it comes from this outline,
    /// whether the copy modifier is held, the group pointed into and the child index.
    using DropValidator =
        std::function<Qt::DropAction(const QMimeData &, bool fromHere, bool copy, const QModelIndex &group, int child)>;
    using DropAcceptor =
        std::function<bool(const QMimeData &, bool fromHere, bool copy, const QModelIndex &group, int child)>;

    explicit TagsOutlineView(QWidget *parent = nullptr);

    void setDropHandlers(DropValidator validate, DropAcceptor accept);
    /// The group and child index a drop at `position` (viewport coordinates) points to.
    std::pair<QModelIndex, int> dropTarget(const QPoint &position) const;

    void setDraggingItemSize(uint64_t percent) override { m_draggingItemSize = percent; }
    uint64_t draggingItemSize() const { return m_draggingItemSize; }

signals:
    void addButtonClicked(const QModelIndex &index);
    void editButtonClicked(const QModelIndex &index);
    /// Return or Enter on an entry's row.
    void entryPressed(const QModelIndex &index);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    /// The row whose add or edit button lies under `position`; invalid when none.
    QModelIndex buttonAt(const QPoint &position) const;
    /// Judges the drag and accepts or ignores the event.
    bool judge(QDropEvent *event);

    DropValidator m_validate;
    DropAcceptor m_accept;
    QPersistentModelIndex m_pressedButton;
    uint64_t m_draggingItemSize = 100;
};

} // namespace orvane
