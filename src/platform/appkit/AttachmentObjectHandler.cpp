#include "AttachmentObjectHandler.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextCharFormat>

namespace orvane::platform {

AttachmentObjectHandler::AttachmentObjectHandler(QObject *parent) : QObject(parent) {}

std::shared_ptr<TextAttachment> AttachmentObjectHandler::attachment(const QTextFormat &format)
{
    const QVariant v = format.property(AttachmentProperty);
    if (!v.isValid())
        return nullptr;
    return v.value<std::shared_ptr<TextAttachment>>();
}

void AttachmentObjectHandler::setAttachment(QTextCharFormat &format, const std::shared_ptr<TextAttachment> &attachment)
{
    format.setObjectType(ObjectType);
    format.setProperty(AttachmentProperty, QVariant::fromValue(attachment));
}

// The layout puts an inline object on the baseline (ascent = its height) unless it
// is middle-aligned, when it splits the height around half the x-height of the
// format's font. A cell that reaches below the baseline is therefore given a
// middle-aligned object tall enough to hold the image on both sides, and the image
// is drawn where the cell's baseline offset puts it.
AttachmentObjectHandler::Metrics AttachmentObjectHandler::metrics(const QTextFormat &format) const
{
    Metrics m;
    const auto att = attachment(format);
    TextAttachmentCell *cell = att ? att->attachmentCell() : nullptr;
    if (!cell)
        return m;
    QSizeF size = cell->cellSize();
    if (!size.isValid())
        size = QSizeF(0, 0);
    m.image = QSizeF(size.width() * m_scale, size.height() * m_scale);
    const double offsetY = cell->cellBaselineOffset().y() * m_scale; // upwards
    const double below = -offsetY;
    m.above = m.image.height() + offsetY;
    if (below <= 0) {
        m.objectHeight = m.above;
        m.objectAscent = m.above;
        return m;
    }
    const double halfX = QFontMetrics(format.toCharFormat().font()).xHeight() / 2.0;
    m.middle = true;
    m.objectHeight = std::max({2 * below + halfX, 2 * m.above - halfX, 0.0});
    m.objectAscent = (m.objectHeight + halfX) / 2.0;
    return m;
}

QSizeF AttachmentObjectHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const Metrics m = metrics(format);
    return QSizeF(m.image.width(), m.objectHeight);
}

QRectF AttachmentObjectHandler::imageRect(const QRectF &objectRect, const QTextFormat &format) const
{
    const Metrics m = metrics(format);
    const double baseline = objectRect.top() + m.objectAscent;
    return QRectF(objectRect.left(), baseline - m.above, m.image.width(), m.image.height());
}

QRectF AttachmentObjectHandler::imageRectAtBaseline(const QPointF &origin, const QTextFormat &format) const
{
    const Metrics m = metrics(format);
    return QRectF(origin.x(), origin.y() - m.above, m.image.width(), m.image.height());
}

void AttachmentObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                         const QTextFormat &format)
{
    const auto att = attachment(format);
    TextAttachmentCell *cell = att ? att->attachmentCell() : nullptr;
    if (!cell)
        return;
    const QImage image = cell->image();
    if (image.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(imageRect(rect, format), image);
    painter->restore();
}

} // namespace orvane::platform
