/*
 * Paints the square above the shortcuts table's vertical scroll bar to carry on the header's look,
 * at the header's fixed height so the two line up.
 */
#include "ShortcutTableCornerView.h"

#include "ShortcutTableHeaderView.h"

#include <QPaintEvent>
#include <QPainter>

namespace orvane {

ShortcutTableCornerView::ShortcutTableCornerView(QColor borderBackgroundColor, QColor bodyColor, QWidget *parent)
    : QWidget(parent), m_borderBackgroundColor(std::move(borderBackgroundColor)), m_bodyColor(std::move(bodyColor))
{
    setFixedHeight(ShortcutTableHeaderView::HeaderHeight);
}

void ShortcutTableCornerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QRect bounds = rect();
    // The three lines are clipped to the dirty area: top row, bottom row and right column; the
    // body fills inside them, leaving the left edge without a line, so a 16 by 24 corner gets a 15
    // by 22 body from (0, 1).
    painter.fillRect(QRect(dirty.left(), 0, dirty.width(), 1), m_borderBackgroundColor);
    painter.fillRect(QRect(dirty.left(), bounds.height() - 1, dirty.width(), 1), m_borderBackgroundColor);
    painter.fillRect(QRect(bounds.width() - 1, dirty.top(), 1, dirty.height()), m_borderBackgroundColor);
    painter.fillRect(bounds.adjusted(0, 1, -1, -1), m_bodyColor);
}

} // namespace orvane
