/*
 * Holds the drawing as a shared, immutable function, so copies of an artwork draw through the same
 * instructions. A bitmap is wrapped as a function that paints the captured image, and toImage
 * rasterises the drawing at its natural size through TagImageSizing.
 */
#include "tags/TagArtwork.h"

#include "tags/TagImageSizing.h"

#include <QPainter>

namespace orvane {

// An empty function is stored as no pointer, so isNull reports the artwork as null.
TagArtwork::TagArtwork(QString name, QSizeF naturalSize, Paint paint)
    : m_name(std::move(name)), m_size(naturalSize),
      m_paint(paint ? std::make_shared<const Paint>(std::move(paint)) : nullptr)
{
}

TagArtwork TagArtwork::fromImage(const QImage &image, const QString &name)
{
    if (image.isNull())
        return {};
    TagArtwork artwork(name, image.deviceIndependentSize(), [image](QPainter &painter, const QRectF &target) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        painter.restore();
    });
    artwork.m_bitmap = image;
    return artwork;
}

void TagArtwork::draw(QPainter &painter, const QRectF &target) const
{
    if (isNull() || target.isEmpty())
        return;
    (*m_paint)(painter, target);
}

QImage TagArtwork::toImage(double devicePixelRatio) const
{
    if (isNull())
        return {};
    return TagImageSizing::paintedImage(m_size, devicePixelRatio,
                                        [this](QPainter &painter, const QRectF &units) { draw(painter, units); });
}

} // namespace orvane
