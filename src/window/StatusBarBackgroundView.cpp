/*
 * Paints the status bar's grey vertical gradient and its top line; the widget is marked opaque
 * because the gradient covers every pixel, so Qt need not clear behind it.
 */
#include "window/StatusBarBackgroundView.h"

#include <QLinearGradient>
#include <QPainter>

namespace orvane {

StatusBarBackgroundView::StatusBarBackgroundView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusBarBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0.79f, 0.79f, 0.79f));
    gradient.setColorAt(1, QColor::fromRgbF(0.67f, 0.67f, 0.67f));
    painter.fillRect(rect(), gradient);
    painter.fillRect(QRect(0, 0, width(), 1), Qt::gray);
}

} // namespace orvane
