/*
 * Gives a cell's default geometry: its size comes from its image, and its frame places that size
 * at the baseline offset.
 */
#include "TextAttachmentCell.h"

namespace orvane::platform {

TextAttachmentCell::~TextAttachmentCell() = default;

QSizeF TextAttachmentCell::cellSize() const
{
    const QImage img = image();
    if (img.isNull())
        return QSizeF(0.0, 0.0);
    // Pixel size divided by the image's device pixel ratio.
    return img.deviceIndependentSize();
}

QPointF TextAttachmentCell::cellBaselineOffset() const { return QPointF(0.0, 0.0); }

QRectF TextAttachmentCell::cellFrame(const QRectF &, const QPointF &, uint64_t) const
{
    return QRectF(cellBaselineOffset(), cellSize());
}

} // namespace orvane::platform
