#pragma once
// How an attachment character is shown: the editor view asks the cell for the
// size, the baseline offset and the frame it takes in a line, and for its image.
// Subclasses (the control tag cell) change the frame and the offset.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>

namespace orvane::platform {

class TextAttachment;

class TextAttachmentCell {
public:
    TextAttachmentCell() = default;
    virtual ~TextAttachmentCell();
    TextAttachmentCell(const TextAttachmentCell &) = delete;
    TextAttachmentCell &operator=(const TextAttachmentCell &) = delete;

    /// The attachment that owns this cell (none until it is given to one).
    TextAttachment *attachment() const { return m_attachment; }

    virtual QImage image() const { return m_image; }
    virtual void setImage(const QImage &image) { m_image = image; }

    /// The image's size in points (device-independent pixels); empty without an image.
    virtual QSizeF cellSize() const;
    /// Where the cell's origin sits relative to the baseline; (0, 0) by default.
    virtual QPointF cellBaselineOffset() const;
    /// The rectangle the cell takes in a line, relative to the glyph position:
    /// by default the baseline offset as origin and `cellSize` as size.
    virtual QRectF cellFrame(const QRectF &lineFragment, const QPointF &glyphPosition,
                             uint64_t characterIndex) const;

private:
    friend class TextAttachment;
    TextAttachment *m_attachment = nullptr;
    QImage m_image;
};

} // namespace orvane::platform
