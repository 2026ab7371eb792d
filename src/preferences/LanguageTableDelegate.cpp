/*
 * Paints group rows of the language list as bold grey headings on the Base colour, and leaves
 * other rows to default painting. Every group row after row 0 gets a 1-pixel line above its title.
 * sizeHint gives group rows a fixed height and language rows a minimum height.
 */
#include "LanguageTableDelegate.h"

#include "LanguageListModel.h"

#include <QPainter>

namespace orvane {

QColor LanguageTableDelegate::textColorForGroupElement()
{
    static const QColor color = QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f);
    return color;
}

void LanguageTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    if (!index.data(LanguageListModel::IsGroupRowRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    // Only group rows below row 0 are taller, and only they get the separator line.
    const bool separated = index.row() != 0;
    QRect title = option.rect.adjusted(6, separated ? SeparatorRowExtraHeight : 0, -6, 0);
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    if (separated) {
        // For example, with a rect top of 100 and height 34, the title starts at 110 with height
        // 24. With a font height of 16, lineY = 110 + (24 − 16) / 2 − 4 − 1 = 109.
        const int lineY = title.top() + (title.height() - QFontMetrics(font).height()) / 2 - SeparatorGap - 1;
        painter->fillRect(QRect(option.rect.left(), lineY, option.rect.width(), 1), textColorForGroupElement());
    }
    painter->setPen(textColorForGroupElement());
    painter->drawText(title, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize LanguageTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A group row is 24 pixels high at row 0 and 34 further down; a language row is at least 26.
    if (index.data(LanguageListModel::IsGroupRowRole).toBool())
        size.setHeight(GroupRowHeight + (index.row() != 0 ? SeparatorRowExtraHeight : 0));
    else
        size.setHeight(qMax(size.height(), LanguageRowHeight));
    return size;
}

} // namespace orvane
