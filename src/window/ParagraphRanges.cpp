/*
 * Finds paragraph boundaries by scanning for terminator characters. paragraphStart walks back to
 * just after the previous terminator, and paragraphEnd walks forward past the next one, treating
 * "\r\n" as one terminator. The public functions clamp locations to the text and combine these two
 * scans. forEachLine strips the terminators from the paragraphs that forEachParagraphIn yields.
 */
#include "window/ParagraphRanges.h"

#include <algorithm>

namespace orvane::ParagraphRanges {

using platform::Range;

namespace {

bool isTerminator(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2029); }

// The end of the paragraph starting at `start`, after its terminator.
uint64_t paragraphEnd(const QString &text, uint64_t start)
{
    const uint64_t length = uint64_t(text.size());
    uint64_t i = start;
    while (i < length && !isTerminator(text[qsizetype(i)]))
        ++i;
    if (i < length) {
        // A "\r\n" pair is one terminator: in "a\r\nb" the paragraph from 0 ends at 3, not 2.
        if (text[qsizetype(i)] == u'\r' && i + 1 < length && text[qsizetype(i + 1)] == u'\n')
            ++i;
        ++i;
    }
    return i;
}

uint64_t paragraphStart(const QString &text, uint64_t location)
{
    uint64_t i = location;
    while (i > 0 && !isTerminator(text[qsizetype(i - 1)]))
        --i;
    return i;
}

} // namespace

Range paragraphAt(const QString &text, uint64_t location)
{
    // Clamping lets a location past the end fall in the last paragraph; at location 2 of "a\n" the
    // result is the empty paragraph {2, 0}.
    const uint64_t start = paragraphStart(text, std::min<uint64_t>(location, uint64_t(text.size())));
    return Range{start, paragraphEnd(text, start) - start};
}

Range paragraphRangeForRange(const QString &text, Range range)
{
    const uint64_t length = uint64_t(text.size());
    const uint64_t start = paragraphStart(text, std::min(range.location, length));
    uint64_t end = std::min(range.end(), length);
    // In "ab\ncd", range {0,3} ends just past the "\n", so {0,3} is returned without pulling in
    // "cd".
    if (range.length > 0 && end > start && isTerminator(text[qsizetype(end - 1)]))
        return Range{start, end - start}; // the range ends just after a terminator
    // Otherwise the end widens to the end of its own paragraph: {0,2} in "ab\ncd" gives {0,3}.
    end = paragraphEnd(text, paragraphStart(text, end));
    return Range{start, end - start};
}

void forEachParagraphIn(const QString &text, Range range, const std::function<bool(Range paragraph)> &visit)
{
    const uint64_t length = uint64_t(text.size());
    bool found = false;
    uint64_t start = 0;
    while (true) {
        const uint64_t end = paragraphEnd(text, start);
        const Range paragraph{start, end - start};
        // An empty range matches the paragraph it lies in, or, at the very end, a last paragraph
        // without a terminator (in "ab", location 2 matches {0,2}) or the single empty paragraph
        // of an empty text.
        const bool intersects = range.length == 0
            ? (range.location >= start
               && (range.location < end
                   || (end == length && (end == start || !isTerminator(text[qsizetype(end - 1)])))))
            : (range.location < end && range.end() > start);
        if (intersects) {
            found = true;
            if (!visit(paragraph))
                return;
        } else if (found) {
            return;
        }
        // The scan stops once a paragraph's end reaches the text's length.
        if (end >= length)
            return;
        start = end;
    }
}

void forEachLine(const QString &text, Range range, const std::function<void(Range line)> &visit)
{
    forEachParagraphIn(text, range, [&](Range paragraph) {
        uint64_t end = paragraph.end();
        // Trims every trailing terminator, so a "\r\n" ending drops both characters.
        while (end > paragraph.location && isTerminator(text[qsizetype(end - 1)]))
            --end;
        visit(Range{paragraph.location, end - paragraph.location});
        return true;
    });
}

} // namespace orvane::ParagraphRanges
