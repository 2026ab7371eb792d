#include "AttachmentObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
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
    // Qt hashes a property of a type of ours by its type name alone, so every
    // attachment's format would land in one bucket of the document's format table
    // (quadratic time over thousands of tags). A number of the attachment's own
    // spreads them.
    format.setProperty(AttachmentHashProperty, int(quintptr(attachment.get()) >> 4));
}

// The layout puts an inline object on the baseline (ascent = its height) unless it
// is middle-aligned, when it splits the height evenly around a point a fixed
// distance above the baseline that depends on the format's font. A cell that
// reaches below the baseline is therefore given a middle-aligned object tall enough
// to hold the image on both sides, and the image is drawn where the cell's offset
// puts it. The distance is measured once per font on a scratch layout, so that the
// space reserved agrees with the layout whatever formula it uses. (A middle-aligned
// object is drawn centred in its line box, not at its ascent, so drawing finds the
// baseline from the line.)
double AttachmentObjectHandler::middleOffset(const QFont &font) const
{
    const QString key = font.key() + u'|' + m_defaultFont.key();
    if (const auto it = m_middleOffsets.constFind(key); it != m_middleOffsets.cend())
        return *it;
    // A tall object, so that the line's ascent is the object's.
    constexpr int Height = 1000;
    auto tall = std::make_shared<TextAttachment>();
    tall->attachmentCell()->setImage(QImage(1, Height, QImage::Format_Mono));
    AttachmentObjectHandler handler;
    QTextDocument probe;
    probe.setDefaultFont(m_defaultFont);
    probe.setTextWidth(100);
    probe.documentLayout()->registerHandler(ObjectType, &handler);
    QTextCharFormat format;
    format.setFont(font);
    setAttachment(format, tall);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    QTextCursor(&probe).insertText(QString(QChar::ObjectReplacementCharacter), format);
    probe.documentLayout()->documentSize(); // lays it out
    const QTextLine line = probe.firstBlock().layout()->lineAt(0);
    const double offset = line.isValid() ? line.ascent() - Height / 2.0 : 0.0;
    m_middleOffsets.insert(key, offset);
    return offset;
}

AttachmentObjectHandler::Metrics AttachmentObjectHandler::metrics(const QTextFormat &format, int position) const
{
    Metrics m;
    const auto att = attachment(format);
    TextAttachmentCell *cell = att ? att->attachmentCell() : nullptr;
    if (!cell)
        return m;
    // The frame's origin is the cell's place against the baseline (y upwards).
    const QRectF frame = cell->cellFrame(QRectF(), QPointF(), uint64_t(std::max(position, 0)));
    if (!frame.isValid())
        return m; // a cell that takes no room (a hidden tag)
    QSizeF size = cell->cellSize();
    if (!size.isValid())
        size = QSizeF(0, 0);
    double scale = m_scale;
    const double fullWidth = std::max(frame.width(), size.width()) * scale;
    if (m_maximumObjectWidth > 0 && fullWidth > m_maximumObjectWidth)
        scale *= m_maximumObjectWidth / fullWidth;
    m.image = QSizeF(size.width() * scale, size.height() * scale);
    m.width = std::max(frame.width() * scale, m.image.width());
    m.imageLeft = (m.width - m.image.width()) / 2;
    const double offsetY = frame.y() * scale; // upwards
    const double below = -offsetY;
    m.above = m.image.height() + offsetY;
    if (below <= 0) {
        m.objectHeight = m.above;
        m.objectAscent = m.above;
        return m;
    }
    const double textMiddle = middleOffset(format.toCharFormat().font());
    m.middle = true;
    m.objectHeight = std::max({2 * (below + textMiddle), 2 * (m.above - textMiddle), 0.0});
    m.objectAscent = m.objectHeight / 2 + textMiddle;
    return m;
}

QSizeF AttachmentObjectHandler::intrinsicSize(QTextDocument *, int position, const QTextFormat &format)
{
    const Metrics m = metrics(format, position);
    return QSizeF(m.width, m.objectHeight);
}

QRectF AttachmentObjectHandler::imageRect(const QRectF &objectRect, const QTextFormat &format,
                                         const QTextDocument *document, int position) const
{
    const Metrics m = metrics(format, position);
    double baseline = objectRect.top() + m.objectAscent;
    if (m.middle && document) {
        const QTextBlock block = document->findBlock(position);
        const QTextLine line = block.isValid() ? block.layout()->lineForTextPosition(position - block.position())
                                               : QTextLine();
        if (line.isValid())
            baseline = objectRect.top() - (line.height() - objectRect.height()) / 2 + line.ascent();
    }
    return QRectF(objectRect.left() + m.imageLeft, baseline - m.above, m.image.width(), m.image.height());
}

QRectF AttachmentObjectHandler::cellRectAtBaseline(const QPointF &origin, const QTextFormat &format, int position) const
{
    const Metrics m = metrics(format, position);
    return QRectF(origin.x(), origin.y() - m.above, m.width, m.image.height());
}

void AttachmentObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document,
                                         int position, const QTextFormat &format)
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
    painter->drawImage(imageRect(rect, format, document, position), image);
    painter->restore();
}

} // namespace orvane::platform
