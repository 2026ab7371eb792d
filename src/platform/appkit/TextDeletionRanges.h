#pragma once
// The range each deletion command removes, worked out on the view's projection
// (whose indexes are the storage's). A non-empty selection is always what goes;
// otherwise the range reaches from the caret to where the command's unit ends.
#include "platform/foundation/Range.h"

#include <QTextCursor>

class QTextDocument;

namespace orvane::platform {

class TextDeletionRanges {
public:
    TextDeletionRanges(QTextDocument *document, Range selection) : m_document(document), m_selection(selection) {}

    Range selection() const { return m_selection; }
    /// One character (a whole grapheme cluster) after or before the caret.
    Range forward() const { return movedTo(QTextCursor::NextCharacter); }
    Range backward() const { return movedTo(QTextCursor::PreviousCharacter); }
    /// The last code point before the caret: a combining mark goes alone, a surrogate pair whole.
    Range backwardByDecomposing() const;
    Range wordForward() const { return movedTo(QTextCursor::NextWord); }
    Range wordBackward() const { return movedTo(QTextCursor::PreviousWord); }
    /// Lines as laid out on screen.
    Range toBeginningOfLine() const { return movedTo(QTextCursor::StartOfLine); }
    Range toEndOfLine() const { return movedTo(QTextCursor::EndOfLine); }
    Range toBeginningOfParagraph() const { return movedTo(QTextCursor::StartOfBlock); }
    /// At the end of a paragraph: its line break, joining it with the next one.
    Range toEndOfParagraph() const;

private:
    Range movedTo(QTextCursor::MoveOperation operation) const;
    uint64_t length() const;

    QTextDocument *m_document;
    Range m_selection;
};

} // namespace orvane::platform
