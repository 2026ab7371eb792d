/*
 * Wraps a controller's view in a transient popover. present() makes the popover a child of the
 * anchor's window, gives it the view and the undo manager, and passes willClose and didClose on to
 * the controller. On didClose it lifts the view back out of the popover before scheduling the
 * popover's deletion, so the controller's view outlives each showing.
 */
#include "platform/appkit/PopoverContentController.h"

#include "platform/appkit/Popover.h"

#include <QPointer>
#include <QWidget>

namespace orvane::platform {

PopoverContentController::~PopoverContentController() = default;

void PopoverContentController::popoverWillClose(Popover &) {}

void PopoverContentController::popoverDidClose(Popover &) {}

Popover *PopoverContentController::present(PopoverContentController &controller, QWidget *anchorView,
                                           const QRect &rect, UndoManager *undoManager, Qt::Edge edge)
{
    QWidget *view = controller.popoverContentView();
    // Without an anchor or a view nothing is created and null is returned.
    if (!anchorView || !view)
        return nullptr;
    auto *popover = new Popover(anchorView->window());
    popover->setUndoManager(undoManager);
    popover->setContentWidget(view);
    view->show();
    // Both lambdas hold a reference to the controller, so it must stay alive until the popover has
    // closed.
    QObject::connect(popover, &Popover::willClose, popover, [&controller, popover] { controller.popoverWillClose(*popover); });
    // Guarded pointer: if the view is deleted while shown, the didClose lambda skips it.
    QPointer<QWidget> shown(view);
    QObject::connect(popover, &Popover::didClose, popover, [&controller, popover, shown] {
        controller.popoverDidClose(*popover);
        // The view outlives this showing: out of the popover before it goes.
        if (shown && shown->parentWidget() == popover) {
            shown->hide();
            // Unparenting is what keeps the view alive, since deleting the popover would delete
            // its child widgets.
            shown->setParent(nullptr);
        }
        // deleteLater, not delete, because this runs inside the popover's own didClose emission.
        popover->deleteLater();
    });
    popover->showRelativeTo(anchorView, rect, edge);
    return popover;
}

} // namespace orvane::platform
