/*
 * Fills the widget with an optional colour as a rounded rectangle whose top pair and bottom pair
 * of corners can each be squared off. Each setter repaints only when its value changes. paintEvent
 * builds one path from the rounded rect plus a covering band for each squared pair.
 */
#include "window/OVCornerView.h"

#include <QPainter>
#include <QPainterPath>

namespace orvane {

OVCornerView::OVCornerView(QWidget *parent) : QWidget(parent) {}

void OVCornerView::setFillColor(const std::optional<QColor> &color)
{
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    update();
}

void OVCornerView::setDrawsTopCorners(bool draws)
{
    if (draws == m_drawsTopCorners)
        return;
    m_drawsTopCorners = draws;
    update();
}

void OVCornerView::setDrawsBottomCorners(bool draws)
{
    if (draws == m_drawsBottomCorners)
        return;
    m_drawsBottomCorners = draws;
    update();
}

void OVCornerView::paintEvent(QPaintEvent *)
{
    if (!m_fillColor)
        return;
    const QRectF bounds = rect();
    const double r = m_cornerRadius;
    QPainterPath path;
    // Winding fill keeps the areas where a band overlaps the rounded rect filled, where odd-even
    // filling would leave them empty.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(bounds, r, r);
    // Square corners: a band of the radius's height over the rounded ones (the top
    // of the view is at y 0).
    if (!m_drawsTopCorners)
        path.addRect(QRectF(0, 0, bounds.width(), r));
    if (!m_drawsBottomCorners)
        path.addRect(QRectF(0, bounds.height() - r, bounds.width(), r));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, *m_fillColor);
}

} // namespace orvane
