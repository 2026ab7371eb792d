/*
 * Paints each palette row from the model's roles alone. A group row gets a gradient band, an
 * optional add button and a bold label. An entry row gets its separator, an optional scaled image,
 * an optional edit button and its label. Both kinds share the rounded selection, the elided
 * shadowed text and the button drawing, and paint saves and restores the painter around either
 * branch so the render hints set inside never carry over to the next row.
 */
#include "tagpanel/TagEntityItemDelegate.h"

#include "tagpanel/TagsPaletteModel.h"

#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

// The white shadow under row texts: alpha 0.66, one point right and one down.
const QColor TextShadowColor = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.66f);

// Insets the row by 2 on every side and shifts it half a point down: a 26-high row at top 0 gives
// a 22-high rectangle from y 2.5 to 24.5.
QRectF selectionRect(const QRect &rect)
{
    return QRectF(rect).adjusted(2.0, 2.0, -2.0, -2.0).translated(0, 0.5);
}

void paintSelection(QPainter &painter, const QRect &rect, double radius, const QColor &fill)
{
    QPainterPath path;
    path.addRoundedRect(selectionRect(rect), radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    painter.drawPath(path);
}

} // namespace

TagEntityItemDelegate::TagEntityItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_textColor(QColor::fromRgbF(0.39f, 0.416f, 0.46f)),
      m_gridColor(QColor::fromRgbF(0.78f, 0.8f, 0.84f))
{
}

// Static so the view can hit-test the same square the delegate draws. For QRect(0, 0, 200, 22) the
// right end is 199, so x = 199 - 18 - 4 + 1 = 178 and y = (22 - 18) / 2 = 2, giving a button over
// 178..195 and 2..19.
QRect TagEntityItemDelegate::buttonRect(const QRect &rowRect)
{
    return QRect(rowRect.right() - ButtonSide - LabelGap + 1, rowRect.top() + (rowRect.height() - ButtonSide) / 2,
                 ButtonSide, ButtonSide);
}

// Keeps the width the view offers, or 160 when it has none yet; the height depends on the group
// role only.
QSize TagEntityItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool group = index.data(TagsPaletteModel::IsGroupRole).toBool();
    return QSize(option.rect.width() > 0 ? option.rect.width() : 160, group ? GroupRowHeight : EntryRowHeight);
}

void TagEntityItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(TagsPaletteModel::IsGroupRole).toBool())
        paintGroup(*painter, option, index);
    else
        paintEntry(*painter, option, index);
    painter->restore();
}

void TagEntityItemDelegate::paintGroup(QPainter &painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QRect rect = option.rect;
    QLinearGradient band(rect.topLeft(), rect.bottomLeft());
    band.setColorAt(0, QColor::fromRgbF(0.93f, 0.94f, 0.96f));
    band.setColorAt(1, QColor::fromRgbF(0.82f, 0.84f, 0.88f));
    painter.fillRect(rect, band);
    if (option.state & QStyle::State_Selected)
        paintSelection(painter, rect, 3.0, QColor::fromRgbF(0.75f, 0.75f, 0.75f, 0.8f));
    // Drawn after the selection so the bottom line is not covered by it.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Qt::gray);

    QRect textRect = rect.adjusted(LabelGap, 0, -LabelGap, 0);
    // Only the custom group has the add button, and the label ends LabelGap before it so text
    // never runs under it.
    if (index.data(TagsPaletteModel::IsCustomGroupRole).toBool()) {
        const QRect button = buttonRect(rect);
        paintButton(painter, button, QStringLiteral("+"), option.state & QStyle::State_Enabled);
        textRect.setRight(button.left() - LabelGap);
    }
    QFont font = option.font;
    font.setBold(true);
    paintText(painter, textRect, index.data(Qt::DisplayRole).toString(), font);
}

void TagEntityItemDelegate::paintEntry(QPainter &painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QRect rect = option.rect;
    if (option.state & QStyle::State_Selected)
        paintSelection(painter, rect, 5.0, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), m_gridColor);

    int x = rect.left() + LabelGap;
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    if (!image.isNull()) {
        // The image may be up to twice the row height wide and 8 less than the row height tall: a
        // 100×50 image in a 26-high row gets room 52×18, scales to 36×18 and sits 4 below the
        // row's top.
        const QSize room(rect.height() * 2, rect.height() - 8);
        const QSize size = image.size().scaled(room, Qt::KeepAspectRatio);
        const QRect target(x, rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        x = target.right() + 1 + LabelGap;
    }
    QRect textRect(x, rect.top(), rect.right() - LabelGap - x, rect.height());
    if (index.data(TagsPaletteModel::IsCustomTemplateRole).toBool()) {
        const QRect button = buttonRect(rect);
        paintButton(painter, button, QStringLiteral("\u270E"), option.state & QStyle::State_Enabled);
        textRect.setRight(button.left() - LabelGap);
    }
    paintText(painter, textRect, index.data(Qt::DisplayRole).toString(), option.font);
}

// Elides once with the given font so the shadow and the label show the same text, then draws the
// shadow first so the label lands on top of it.
void TagEntityItemDelegate::paintText(QPainter &painter, const QRect &rect, const QString &text,
                                      const QFont &font) const
{
    painter.setFont(font);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.setPen(TextShadowColor);
    painter.drawText(rect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.setPen(m_textColor);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// Inset by half a point so the outline stays inside the rectangle; a disabled button gets a
// half-transparent fill and a gray symbol.
void TagEntityItemDelegate::paintButton(QPainter &painter, const QRect &rect, const QString &symbol, bool enabled)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, QColor::fromRgbF(0.97f, 0.97f, 0.98f, enabled ? 1.0f : 0.5f));
    painter.setPen(QColor::fromRgbF(0.6f, 0.62f, 0.66f));
    painter.drawPath(path);
    painter.setPen(enabled ? QColor::fromRgbF(0.29f, 0.32f, 0.36f) : QColor(Qt::gray));
    painter.drawText(rect, Qt::AlignCenter, symbol);
}

} // namespace orvane
