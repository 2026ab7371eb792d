/*
 * Forwards the window's close, activation and resize events to its WindowController; a close
 * request from the user becomes a question to the controller unless closeWithoutAsking set
 * m_closing first.
 */
#include "DocumentWindow.h"

#include "WindowController.h"

#include <QCloseEvent>

namespace orvane::platform {

DocumentWindow::DocumentWindow(WindowController *controller, QWidget *parent)
    : QMainWindow(parent), m_controller(controller)
{
}

void DocumentWindow::closeWithoutAsking()
{
    m_closing = true;
    close();
}

// Without a controller, or once closing was asked for, the window closes at once; otherwise the
// event is ignored and the controller alone is told.
void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing || !m_controller) {
        if (m_controller)
            m_controller->windowWillClose();
        event->accept();
        return;
    }
    event->ignore();
    m_controller->windowShouldClose();
}

void DocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_controller) {
        if (isActiveWindow())
            m_controller->windowDidBecomeKey();
        else
            m_controller->windowDidResignKey();
    }
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_controller)
        m_controller->windowDidResize();
}

} // namespace orvane::platform
