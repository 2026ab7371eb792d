#pragma once
// Where the characters of a text view's projection are on screen, in viewport
// coordinates, and scrolling to them. The view's indexes are the storage's.
#include "platform/foundation/Range.h"

#include <QPointF>
#include <QRectF>
#include <memory>

class QTextEdit;

namespace orvane::platform {

class AttachmentObjectHandler;
class TextAttachment;

class TextGeometry {
public:
    TextGeometry(const QTextEdit &edit, const AttachmentObjectHandler &handler) : m_edit(edit), m_handler(handler) {}

    /// The union of the line pieces the range covers; for an empty range a one-pixel
    /// caret rectangle. Null outside the text.
    QRectF rectForRange(Range range) const;
    /// The rectangle the image of the attachment at `index` is drawn in; null when the
    /// character is not laid out.
    QRectF attachmentRect(uint64_t index) const;
    /// The attachment whose image holds `point`, with its index and rectangle; null if none.
    std::shared_ptr<TextAttachment> attachmentAt(const QPoint &point, uint64_t *index, QRectF *rect) const;
    /// The character index nearest to `point`.
    uint64_t indexAt(const QPoint &point) const;
    /// The characters at least partly visible.
    Range visibleRange() const;
    /// Scrolls as little as needed to show the range.
    void scrollToVisible(Range range) const;

private:
    QRectF documentRect(Range range) const;
    QPointF scrollOffset() const;
    uint64_t length() const;

    const QTextEdit &m_edit;
    const AttachmentObjectHandler &m_handler;
};

} // namespace orvane::platform
