/*
 * Draws each horizontal header section itself at a fixed 24-pixel height: a white body, lines
 * above and below in the palette's Mid colour, a short divider on the left of every section after
 * the first, and the model's title in grey, elided at the right. Sections cannot be clicked or
 * highlighted.
 */
#include "ShortcutTableHeaderView.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace orvane {

ShortcutTableHeaderView::ShortcutTableHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QColor ShortcutTableHeaderView::borderColor()
{
    // Read from the palette at first call only; a later palette change does not alter the border.
    static const QColor color = QApplication::palette().color(QPalette::Mid);
    return color;
}

QColor ShortcutTableHeaderView::bodyColor()
{
    static const QColor color(Qt::white);
    return color;
}

QColor ShortcutTableHeaderView::textColor()
{
    static const QColor color = QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f);
    return color;
}

QSize ShortcutTableHeaderView::sizeHint() const
{
    // The base width is kept and the height fixed.
    QSize size = QHeaderView::sizeHint();
    size.setHeight(HeaderHeight);
    return size;
}

void ShortcutTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    // A one-point line below, the same above, and the body between them.
    const QRect body(rect.left(), rect.top() + 1, rect.width(), rect.height() - 2);
    painter->fillRect(body, bodyColor());
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), borderColor());
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), borderColor());
    // The divider is one pixel wide, inset 4 from the body's top and bottom, so 14 high in a
    // 22-pixel body.
    if (logicalIndex > 0)
        painter->fillRect(QRect(rect.left(), body.top() + 4, 1, body.height() - 8), borderColor());

    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    QVariant alignment = model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
    // Only the horizontal part of the model's alignment, or else of the default left alignment, is
    // used; the title is always centred vertically.
    const Qt::Alignment align =
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment();
    // The title is inset 6 pixels on each side and 1 above and below, and cut with an ellipsis
    // when wider.
    const QRect titleRect = body.adjusted(6, 1, -6, -1);
    painter->setPen(textColor());
    painter->drawText(titleRect, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, titleRect.width()));
    painter->restore();
}

} // namespace orvane
