/*
 * Holds one text view in a margin-free layout, keeps the zoom percentage and pushes it into that
 * view whenever either changes. It filters the view's viewport so that pinch gestures and
 * Ctrl+wheel never reach the text, which leaves setScaleFactor as the only way the zoom changes.
 * scaleFactorEnclosing lets any widget below find the zoom in force above it.
 */
#include "window/ScalingScrollView.h"

#include "platform/appkit/TextView.h"

#include <QNativeGestureEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orvane {

ScalingScrollView::ScalingScrollView(QWidget *parent) : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

ScalingScrollView::~ScalingScrollView() = default;

void ScalingScrollView::setDocumentView(platform::TextView *view)
{
    if (view == m_documentView)
        return;
    // The adopted view is owned here, so a replaced one is deleted; passing the current view again
    // returns early above and keeps it alive.
    delete m_documentView;
    m_documentView = view;
    if (!view)
        return;
    layout()->addWidget(view);
    // Wheel and gesture events of a scroll area arrive at its viewport, not at the view itself, so
    // the filter sits there.
    view->viewport()->installEventFilter(this);
    view->setZoom(int(m_scaleFactor));
}

void ScalingScrollView::setScaleFactor(uint64_t percent)
{
    // Zero is refused, so the view is never told to zoom to nothing.
    if (percent == m_scaleFactor || percent == 0)
        return;
    m_scaleFactor = percent;
    if (m_documentView)
        m_documentView->setZoom(int(percent));
    emit scaleFactorDidChange(percent);
}

bool ScalingScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_documentView && watched == m_documentView->viewport()) {
        if (event->type() == QEvent::NativeGesture
            && static_cast<QNativeGestureEvent *>(event)->gestureType() == Qt::ZoomNativeGesture)
            return true;
        // Ctrl+wheel is consumed whole, so it neither zooms nor scrolls the text.
        if (event->type() == QEvent::Wheel && (static_cast<QWheelEvent *>(event)->modifiers() & Qt::ControlModifier))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}

uint64_t ScalingScrollView::scaleFactorEnclosing(const QWidget *view)
{
    // The search starts at the parent, so a ScalingScrollView passed in finds the nearest one
    // around it, not itself.
    for (const QWidget *w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto *scroll = qobject_cast<const ScalingScrollView *>(w))
            return scroll->scaleFactor();
    return 100;
}

} // namespace orvane
