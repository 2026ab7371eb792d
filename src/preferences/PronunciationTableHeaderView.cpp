/*
 * A horizontal header of fixed height whose sections are neither clickable nor highlighted. Each
 * section is painted by PronunciationTableHeaderCell from the model's header title and alignment.
 */
#include "PronunciationTableHeaderView.h"

#include "PronunciationTableHeaderCell.h"

#include <QPainter>

namespace orvane {

PronunciationTableHeaderView::PronunciationTableHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("PronunciationTableHeaderView"));
    setFixedHeight(Height);
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize PronunciationTableHeaderView::sizeHint() const
{
    // The width follows the base header, while the height stays Height whatever the font.
    return {QHeaderView::sizeHint().width(), Height};
}

void PronunciationTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!painter || !model())
        return;
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // A column without its own alignment falls back to the default, left and vertically centred.
    const QVariant alignment = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    PronunciationTableHeaderCell::draw(*painter, rect, title,
                                       alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment(),
                                       palette());
}

} // namespace orvane
