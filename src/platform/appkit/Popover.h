#pragma once
// A transient popover: a frameless Qt::Popup window with an arrow that points at
// a rectangle of another widget, showing one content widget. Clicking elsewhere
// or pressing Escape closes it; willClose comes before it hides, didClose after.
// While it is shown, the undo and redo shortcuts typed anywhere inside it go to
// the undo manager it is given (text fields inside do not keep their own undo),
// so changes made in the popover undo the way the rest of the window does.
// Main thread only.
#include <QPointer>
#include <QRect>
#include <QWidget>

class QPainterPath;
class QVBoxLayout;

namespace orvane::platform {

class UndoManager;

class Popover : public QWidget {
    Q_OBJECT
public:
    /// `parent` keeps the popover alive (it goes with the parent's window).
    explicit Popover(QWidget *parent = nullptr);
    ~Popover() override;

    /// Shows `content` inside the frame; the popover takes it (a previous content
    /// widget is deleted).
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content.data(); }

    /// The undo manager the undo and redo shortcuts act on; not owned, forgotten
    /// when it goes. Without one the shortcuts do nothing inside the popover.
    void setUndoManager(UndoManager *undoManager);
    UndoManager *undoManager() const;

    /// Shows the popover next to `rect` (in `view`'s coordinates) on the preferred
    /// edge of the rectangle (Qt::BottomEdge: below it), or on the opposite edge
    /// when the screen has no room there. A popover already shown moves.
    void showRelativeTo(QWidget *view, const QRect &rect, Qt::Edge preferredEdge = Qt::BottomEdge);
    /// The edge of the anchor rectangle the popover appears at.
    Qt::Edge shownEdge() const { return m_edge; }
    /// The arrow's tip in global coordinates (the middle of the anchor's edge, kept
    /// inside the popover's width).
    QPoint arrowTip() const;

    /// Height of the arrow in pixels.
    static constexpr int ArrowHeight = 9;

signals:
    /// The popover is about to close (emitted once per showing).
    void willClose();
    /// The popover has closed.
    void didClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool isInside(QObject *object) const;
    void applyArrowMargins();
    void updateMask();
    QPainterPath outline() const;

    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_content;
    QPointer<UndoManager> m_undoManager;
    Qt::Edge m_edge = Qt::BottomEdge;
    int m_arrowX = 0;          // the arrow's middle, in the popover's coordinates
    bool m_shown = false;      // between show and the matching hide
    bool m_willCloseSent = false;
    bool m_filtering = false;
};

} // namespace orvane::platform
