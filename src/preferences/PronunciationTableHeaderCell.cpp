/*
 * Paints one header section directly with a QPainter: a white ground, a separator line, then the
 * scaled grey title. The painter's state is saved and restored around the drawing, so font and pen
 * changes do not leak to the caller.
 */
#include "PronunciationTableHeaderCell.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace orvane {

void PronunciationTableHeaderCell::draw(QPainter &painter, const QRect &frame, const QString &title,
                                        Qt::Alignment alignment, const QPalette &palette)
{
    painter.save();
    painter.fillRect(frame, Qt::white);
    // The separator: the rightmost pixel column, over the whole header height.
    QRect separator(frame.right(), frame.top(), 1, frame.height());
    painter.fillRect(separator, palette.color(QPalette::Mid));
    separator.moveTop(0);
    painter.fillRect(separator, palette.color(QPalette::Mid));

    // The title area leaves out the top pixel and the separator column.
    QRect rest(frame.left(), frame.top() + 1, frame.width() - 1, frame.height() - 1);
    QFont font = painter.font();
    // Only point-sized fonts are scaled: a 13-point font becomes 11 points. A pixel-sized font
    // reports no point size and keeps its size.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * TitleScale);
    painter.setFont(font);
    const int titleHeight = QFontMetrics(font).height();
    if (rest.height() > titleHeight)
        rest.adjust(0, (rest.height() - titleHeight) / 2, 0, -(rest.height() - titleHeight) / 2);
    rest.adjust(TitleInset, 0, 0, 0);
    // 0.35 × 255 + 0.5 = 89.75, which truncates to grey 89.
    const int grey = int(TitleWhiteLevel * 255 + 0.5);
    painter.setPen(QColor(grey, grey, grey));
    painter.drawText(rest, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), title);
    painter.restore();
}

} // namespace orvane
