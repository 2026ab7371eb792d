/*
 * Works out deletion ranges by moving a QTextCursor over the view's document from the caret and
 * clamping the result to the text, so the document's closing paragraph separator never falls
 * inside a range.
 */
#include "TextDeletionRanges.h"

#include <QTextDocument>

namespace orvane::platform {

uint64_t TextDeletionRanges::length() const { return uint64_t(m_document->characterCount() - 1); }

Range TextDeletionRanges::movedTo(QTextCursor::MoveOperation operation) const
{
    if (m_selection.length > 0)
        return m_selection;
    QTextCursor cursor(m_document);
    cursor.setPosition(int(m_selection.location));
    cursor.movePosition(operation, QTextCursor::KeepAnchor);
    const uint64_t a = uint64_t(cursor.selectionStart());
    // selectionEnd can reach the separator after the last character, which the storage does not
    // have.
    const uint64_t b = std::min<uint64_t>(uint64_t(cursor.selectionEnd()), length());
    return b > a ? Range{a, b - a} : Range{m_selection.location, 0};
}

Range TextDeletionRanges::toEndOfParagraph() const
{
    Range range = movedTo(QTextCursor::EndOfBlock);
    // At a block's end EndOfBlock does not move, so the line break after the caret is taken
    // instead; at the text's end nothing is.
    if (range.length == 0 && range.location < length())
        range.length = 1;
    return range;
}

Range TextDeletionRanges::backwardByDecomposing() const
{
    if (m_selection.length > 0 || m_selection.location == 0)
        return m_selection;
    const qsizetype i = qsizetype(m_selection.location);
    auto at = [this](qsizetype index) { return m_document->characterAt(int(index)); };
    const bool pair = i >= 2 && at(i - 1).isLowSurrogate() && at(i - 2).isHighSurrogate();
    const uint64_t n = pair ? 2 : 1;
    return Range{m_selection.location - n, n};
}

} // namespace orvane::platform
