#include "TextGeometry.h"

#include "AttachmentObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace orvane::platform {

QRectF TextGeometry::rectForRange(Range range) const
{
    const uint64_t length = uint64_t(m_document->characterCount() - 1);
    if (range.location > length || range.length > length - range.location)
        return QRectF();
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    const int start = int(range.location);
    const int end = int(range.end());
    QRectF result;
    for (QTextBlock block = m_document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block); // lays the block out
        const QTextLayout *textLayout = block.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int a = std::max(start, lineStart);
            const int b = std::min(end, lineEnd);
            if (a > b || (range.length > 0 && a == b))
                continue;
            const double x1 = line.cursorToX(a - block.position());
            const double x2 = line.cursorToX(b - block.position());
            const QRectF r(blockRect.left() + std::min(x1, x2), blockRect.top() + line.y(),
                           std::max(std::abs(x2 - x1), range.length == 0 ? 1.0 : 0.0), line.height());
            result = result.isNull() ? r : result.united(r);
            if (range.length == 0)
                return result;
        }
    }
    return result;
}

QRectF TextGeometry::attachmentRect(uint64_t index) const
{
    const QTextBlock block = m_document->findBlock(int(index));
    if (!block.isValid())
        return QRectF();
    const QRectF blockRect = m_document->documentLayout()->blockBoundingRect(block);
    const int inBlock = int(index) - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (!line.isValid())
        return QRectF();
    QTextCursor cursor(const_cast<QTextDocument *>(m_document));
    cursor.setPosition(int(index) + 1); // the format of the character before the cursor
    const double x = blockRect.left() + line.cursorToX(inBlock);
    const double baseline = blockRect.top() + line.y() + line.ascent();
    return m_handler->imageRectAtBaseline(QPointF(x, baseline), cursor.charFormat());
}

} // namespace orvane::platform
