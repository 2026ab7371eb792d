#pragma once
// Where characters of a text view's projection are laid out, in document
// coordinates (the view subtracts its scroll offset).
#include "platform/foundation/Range.h"

#include <QPointF>
#include <QRectF>

class QTextDocument;

namespace orvane::platform {

class AttachmentObjectHandler;

class TextGeometry {
public:
    TextGeometry(const QTextDocument *document, const AttachmentObjectHandler *handler)
        : m_document(document), m_handler(handler)
    {
    }

    /// The union of the line pieces the range covers; for an empty range a one-pixel
    /// caret rectangle. Null outside the document.
    QRectF rectForRange(Range range) const;
    /// The rectangle the image of the attachment at `index` is drawn in; null when the
    /// character is not laid out.
    QRectF attachmentRect(uint64_t index) const;

private:
    const QTextDocument *m_document;
    const AttachmentObjectHandler *m_handler;
};

} // namespace orvane::platform
