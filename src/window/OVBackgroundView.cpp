/*
 * Paints the widget's whole rect with an optional colour; setting an equal colour skips the
 * repaint, and an empty colour leaves the widget unpainted.
 */
#include "window/OVBackgroundView.h"

#include <QPainter>

namespace orvane {

OVBackgroundView::OVBackgroundView(QWidget *parent) : QWidget(parent) {}

void OVBackgroundView::setBackgroundColor(const std::optional<QColor> &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void OVBackgroundView::paintEvent(QPaintEvent *)
{
    if (!m_backgroundColor)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), *m_backgroundColor);
}

} // namespace orvane
