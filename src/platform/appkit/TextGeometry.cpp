/*
 * Answers geometry questions for a QTextEdit from its document layout. documentRect measures
 * ranges in document coordinates line by line, and the public methods shift them into the viewport
 * by the scroll bars' values. Index lookups go through QTextEdit::cursorForPosition and are
 * clamped to the text length, which leaves out the document's closing paragraph separator.
 * Attachment rectangles come from the AttachmentObjectHandler, placed at the baseline of the
 * character's line.
 */
#include "TextGeometry.h"

#include "AttachmentObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace orvane::platform {

uint64_t TextGeometry::length() const { return uint64_t(m_edit.document()->characterCount() - 1); }

QPointF TextGeometry::scrollOffset() const
{
    return QPointF(m_edit.horizontalScrollBar()->value(), m_edit.verticalScrollBar()->value());
}

QRectF TextGeometry::documentRect(Range range) const
{
    // The check is written as a subtraction, so a huge location plus length cannot wrap. A range
    // may end at the text's end, which gives the caret there.
    if (range.location > length() || range.length > length() - range.location)
        return QRectF();
    const QTextDocument *document = m_edit.document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const int start = int(range.location);
    const int end = int(range.end());
    QRectF result;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block); // lays the block out
        const QTextLayout *textLayout = block.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int a = std::max(start, lineStart);
            const int b = std::min(end, lineEnd);
            // A non-empty range skips a line it only touches, for example a range ending exactly
            // where the next line starts; an empty range keeps a equal to b.
            if (a > b || (range.length > 0 && a == b))
                continue;
            const double x1 = line.cursorToX(a - block.position());
            const double x2 = line.cursorToX(b - block.position());
            const QRectF r(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(),
                           std::max(std::abs(x2 - x1), range.length == 0 ? 1.0 : 0.0), line.height());
            result = result.isNull() ? r : result.united(r);
            // An empty range at a soft line break matches the end of the earlier line first and is
            // measured there.
            if (range.length == 0)
                return result;
        }
    }
    return result;
}

QRectF TextGeometry::rectForRange(Range range) const
{
    const QRectF r = documentRect(range);
    return r.isNull() ? r : r.translated(-scrollOffset());
}

QRectF TextGeometry::attachmentRect(uint64_t index) const
{
    QTextDocument *document = m_edit.document();
    const QTextBlock block = document->findBlock(int(index));
    if (!block.isValid() || index >= length())
        return QRectF();
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const int inBlock = int(index) - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return QRectF();
    QTextCursor cursor(document);
    cursor.setPosition(int(index) + 1); // the format of the character before the cursor
    const double x = blockRect.left() + line.cursorToX(inBlock);
    const double baseline = blockRect.top() + line.y() + line.ascent();
    return m_handler.cellRectAtBaseline(QPointF(x, baseline), cursor.charFormat(), int(index))
        .translated(-scrollOffset());
}

std::shared_ptr<TextAttachment> TextGeometry::attachmentAt(const QPoint &point, uint64_t *index, QRectF *rect) const
{
    const uint64_t hit = indexAt(point);
    QTextDocument *document = m_edit.document();
    // cursorForPosition gives the nearest caret position, which can lie after the character that
    // was hit, so the character before it is tried too. At index 0 that candidate wraps around and
    // fails the length check.
    for (uint64_t candidate : {hit, hit - 1}) {
        if (candidate >= length())
            continue;
        QTextCursor cursor(document);
        cursor.setPosition(int(candidate) + 1);
        auto attachment = AttachmentObjectHandler::attachment(cursor.charFormat());
        if (!attachment)
            continue;
        const QRectF cell = attachmentRect(candidate);
        // Only a point inside the drawn cell counts, and the out-parameters are written only then.
        if (cell.contains(point)) {
            *index = candidate;
            *rect = cell;
            return attachment;
        }
    }
    return nullptr;
}

uint64_t TextGeometry::indexAt(const QPoint &point) const
{
    return std::min<uint64_t>(uint64_t(m_edit.cursorForPosition(point).position()), length());
}

Range TextGeometry::visibleRange() const
{
    const QWidget *viewport = m_edit.viewport();
    const uint64_t first = indexAt(QPoint(0, 0));
    const uint64_t last = indexAt(QPoint(viewport->width(), viewport->height()));
    // The range runs from the character at the viewport's top-left corner to the one at its
    // bottom-right corner.
    return last > first ? Range{first, last - first} : Range{first, 0};
}

void TextGeometry::scrollToVisible(Range range) const
{
    const QRectF r = documentRect(range);
    if (r.isNull())
        return;
    const QRectF visible(scrollOffset(), QSizeF(m_edit.viewport()->size()));
    QScrollBar *v = m_edit.verticalScrollBar();
    if (r.top() < visible.top())
        v->setValue(int(r.top()));
    else if (r.bottom() > visible.bottom())
        v->setValue(int(std::min(r.top(), r.bottom() - visible.height()) + 1));
    QScrollBar *h = m_edit.horizontalScrollBar();
    if (r.left() < visible.left())
        h->setValue(int(r.left()));
    else if (r.right() > visible.right())
        h->setValue(int(r.right() - visible.width()) + 1);
}

} // namespace orvane::platform
