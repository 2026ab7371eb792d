#pragma once
// What a popover shows and who hears it close: a controller with a view of its
// own. present() puts the view into a new transient popover next to a rectangle
// of another widget; when the popover has closed the view is taken back out (the
// controller keeps it for the next showing) and the popover goes.
// Main thread only.
#include <QRect>

class QWidget;

namespace orvane::platform {

class Popover;
class UndoManager;

class PopoverContentController {
public:
    virtual ~PopoverContentController();

    /// The view to show; owned by the controller.
    virtual QWidget *popoverContentView() = 0;
    /// The popover showing the view is about to close.
    virtual void popoverWillClose(Popover &popover);
    /// The popover showing the view has closed (the view is still inside it).
    virtual void popoverDidClose(Popover &popover);

    /// A new popover owned by `anchorView`'s window, showing `controller`'s view on
    /// `edge` of `rect` (in `anchorView`'s coordinates), its undo and redo keys going
    /// to `undoManager` (may be null). The popover deletes itself once closed.
    static Popover *present(PopoverContentController &controller, QWidget *anchorView, const QRect &rect,
                            UndoManager *undoManager, Qt::Edge edge = Qt::BottomEdge);
};

} // namespace orvane::platform
