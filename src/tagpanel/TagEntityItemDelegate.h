#pragma once
// Draws the rows of the tags palette: group rows with a light band and a gray
// bottom line (the custom group's with an add button), entry rows with the
// entry's badge, its label and a separator line (a custom template's with an
// edit button), and the rounded selection of either.
#include <QColor>
#include <QStyledItemDelegate>

namespace orvane {

class TagEntityItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int GroupRowHeight = 22;
    static constexpr int EntryRowHeight = 26;
    /// The side of the add and edit buttons.
    static constexpr int ButtonSide = 18;
    /// Gap between the label and the cell's right end, or the button.
    static constexpr int LabelGap = 4;

    explicit TagEntityItemDelegate(QObject *parent = nullptr);

    /// Colour of every row's text.
    QColor outlineTextColor() const { return m_textColor; }
    /// Colour of entry rows' separators.
    void setGridSeparatorColor(const QColor &color) { m_gridColor = color; }

    /// The add or edit button of a row drawn in `rowRect`.
    static QRect buttonRect(const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintGroup(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintEntry(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font) const;
    static void paintButton(QPainter &painter, const QRect &rect, const QString &symbol, bool enabled);

    QColor m_textColor;
    QColor m_gridColor;
};

} // namespace orvane
