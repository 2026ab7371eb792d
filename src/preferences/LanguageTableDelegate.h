#pragma once
// Draws the rows of the languages table: language rows with their flag and name,
// and the two group rows as headings on the table's background in a grey text,
// the second one with a separator line 4 points above its title (it is 10 points
// higher to make room).
#include <QColor>
#include <QStyledItemDelegate>

namespace orvane {

class LanguageTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int GroupRowHeight = 24;
    static constexpr int SeparatorRowExtraHeight = 10;
    static constexpr int LanguageRowHeight = 26;
    static constexpr int SeparatorGap = 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// The colour of the group titles and the separator (white 0.4), shared.
    static QColor textColorForGroupElement();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace orvane
