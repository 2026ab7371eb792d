/*
 * Splits a range of a string into words, sentences or paragraphs and hands each one to a visitor,
 * forward or backward, stopping as soon as the visitor returns false. enumerate clips the range to
 * the string and to ICU's 32-bit limit, then gives a Walker a pointer to the range's first
 * character. Paragraphs are found by scanning for break characters. Words and sentences use an ICU
 * break iterator, cloned from a per-thread prototype, over a UText on those same characters. Every
 * segment carries its own range and an enclosing range, both turned back into string locations by
 * adding the range's start.
 */
#include "TextBoundaries.h"

#include "platform/foundation/Log.h"

#include <unicode/brkiter.h>
#include <unicode/localpointer.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <limits>
#include <memory>

namespace orvane::platform {

namespace {

using icu::BreakIterator;

// ICU works with 32-bit indexes; anything beyond that is not enumerated.
constexpr uint64_t MaxIcuLength = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

/// One prototype per thread and unit; every walk works on its own clone, so a
/// visitor may start another walk of the same unit.
std::unique_ptr<BreakIterator> newIterator(TextUnit unit)
{
    // Per-thread prototypes keep ICU iterators from being shared across threads. A failed creation
    // is not cached, so it is tried again on the next call.
    thread_local std::unique_ptr<BreakIterator> words;
    thread_local std::unique_ptr<BreakIterator> sentences;
    // Any unit other than Words uses the sentence prototype; paragraphs never reach this function.
    std::unique_ptr<BreakIterator> &prototype = unit == TextUnit::Words ? words : sentences;
    if (!prototype) {
        UErrorCode status = U_ZERO_ERROR;
        if (unit == TextUnit::Words) {
            prototype.reset(BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        } else {
            // "ss=standard" keeps sentences whole after common abbreviations.
            prototype.reset(BreakIterator::createSentenceInstance(icu::Locale("en@ss=standard"), status));
        }
        if (U_FAILURE(status) || !prototype) {
            OV_LOG(QStringLiteral("Cannot create an ICU break iterator. Error = %1.")
                       .arg(QString::fromLatin1(u_errorName(status))));
            prototype.reset();
            return nullptr;
        }
    }
    return std::unique_ptr<BreakIterator>(prototype->clone());
}

// ICU word statuses at or above UBRK_WORD_NONE_LIMIT mark letters, numbers, kana or ideographs;
// lower statuses mark spaces and punctuation.
bool isWordLike(int32_t ruleStatus) { return ruleStatus >= UBRK_WORD_NONE_LIMIT; }

bool isBlank(char16_t c) { return QChar(c).isSpace(); }

bool isParagraphBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029; }

/// The units of one clipped range: `base` points at its first character and
/// every index below is relative to it; `offset` turns them into string locations.
class Walker
{
public:
    Walker(const char16_t *base, int32_t length, uint64_t offset, const TextBoundaries::Visitor &visit)
        : m_base(base), m_length(length), m_offset(offset), m_visit(visit)
    {
    }

    void words(BreakIterator &it, TextDirection direction)
    {
        // A word's enclosing range runs up to the next word, so each word is
        // reported once the following one (in text order) is known.
        bool pending = false;
        int32_t wordStart = 0, wordEnd = 0, enclosingStart = 0, enclosingEnd = 0;
        if (direction == TextDirection::Forward) {
            // Each word's enclosing range runs from its own start to the next word's start. The
            // first word's range begins at 0 and the last one's ends at m_length. For "Hi, you",
            // "Hi" is [0,2) enclosed by [0,4), and "you" is [4,7) enclosed by [4,7).
            int32_t start = it.first();
            for (int32_t end = it.next(); end != BreakIterator::DONE; start = end, end = it.next()) {
                if (!isWordLike(it.getRuleStatus()))
                    continue;
                if (pending && !report(wordStart, wordEnd, enclosingStart, start))
                    return;
                enclosingStart = pending ? start : 0;
                pending = true;
                wordStart = start;
                wordEnd = end;
            }
            // The last word's report result is not needed, since nothing follows it.
            if (pending)
                report(wordStart, wordEnd, enclosingStart, m_length);
            return;
        }
        // In reverse the rule status read at a boundary belongs to the segment
        // that ends there, so it is carried one step back.
        int32_t end = it.last();
        int32_t status = it.getRuleStatus();
        for (int32_t start = it.previous(); start != BreakIterator::DONE; end = start, start = it.previous()) {
            const bool word = isWordLike(status);
            status = it.getRuleStatus();
            if (!word)
                continue;
            if (pending && !report(wordStart, wordEnd, wordStart, enclosingEnd))
                return;
            // This yields the same ranges as the forward walk. For "Hi, you", "you" is held with
            // enclosing end 7, and when "Hi" is found, "you" is reported enclosed by [4,7).
            enclosingEnd = pending ? wordStart : m_length;
            pending = true;
            wordStart = start;
            wordEnd = end;
        }
        if (pending)
            report(wordStart, wordEnd, 0, enclosingEnd);
    }

    void sentences(BreakIterator &it, TextDirection direction)
    {
        if (direction == TextDirection::Forward) {
            int32_t start = it.first();
            for (int32_t end = it.next(); end != BreakIterator::DONE; start = end, end = it.next()) {
                // The enclosing range is the untrimmed ICU segment, including its trailing spaces.
                if (!reportTrimmed(start, end))
                    return;
            }
            return;
        }
        int32_t end = it.last();
        for (int32_t start = it.previous(); start != BreakIterator::DONE; end = start, start = it.previous()) {
            if (!reportTrimmed(start, end))
                return;
        }
    }

    void paragraphs(TextDirection direction)
    {
        if (direction == TextDirection::Forward) {
            int32_t start = 0;
            while (start < m_length) {
                int32_t stop = start;
                while (stop < m_length && !isParagraphBreak(m_base[stop]))
                    ++stop;
                // A CR LF pair counts as one break. "a\r\nb" gives "a" at [0,1) enclosed by [0,3),
                // then "b" at [3,4). A range that starts on a break gives an empty paragraph at 0.
                int32_t next = stop;
                if (next < m_length)
                    next += (m_base[next] == u'\r' && next + 1 < m_length && m_base[next + 1] == u'\n') ? 2 : 1;
                if (!report(start, stop, start, next))
                    return;
                start = next;
            }
            return;
        }
        int32_t enclosingEnd = m_length;
        while (enclosingEnd > 0) {
            int32_t stop = enclosingEnd;
            // One trailing break is dropped (a CR LF pair as a whole), then the scan goes back to
            // the previous break. For "a\r\nb" this gives the same two segments as the forward
            // walk, in reverse.
            if (isParagraphBreak(m_base[stop - 1])) {
                const bool crlf = m_base[stop - 1] == u'\n' && stop >= 2 && m_base[stop - 2] == u'\r';
                stop -= crlf ? 2 : 1;
            }
            int32_t start = stop;
            while (start > 0 && !isParagraphBreak(m_base[start - 1]))
                --start;
            if (!report(start, stop, start, enclosingEnd))
                return;
            enclosingEnd = start;
        }
    }

private:
    bool report(int32_t start, int32_t end, int32_t enclosingStart, int32_t enclosingEnd)
    {
        const TextSegment segment{
            Range{m_offset + static_cast<uint64_t>(start), static_cast<uint64_t>(end - start)},
            Range{m_offset + static_cast<uint64_t>(enclosingStart),
                  static_cast<uint64_t>(enclosingEnd - enclosingStart)}};
        return m_visit(segment);
    }

    /// A sentence without the white space around it; a blank one is empty at its start.
    bool reportTrimmed(int32_t start, int32_t end)
    {
        // A sentence of only spaces, [5,8), is reported as [5,5) enclosed by [5,8).
        int32_t first = start;
        int32_t last = end;
        while (first < last && isBlank(m_base[first]))
            ++first;
        while (last > first && isBlank(m_base[last - 1]))
            --last;
        if (first == last)
            first = last = start;
        return report(first, last, start, end);
    }

    const char16_t *m_base;
    int32_t m_length;
    uint64_t m_offset;
    // A reference, valid because a Walker lives only inside enumerate.
    const TextBoundaries::Visitor &m_visit;
};

} // namespace

void TextBoundaries::enumerate(const QString &text, Range range, TextUnit unit, TextDirection direction,
                               const Visitor &visit)
{
    const uint64_t size = static_cast<uint64_t>(text.size());
    // An empty range, or one starting at or after the end, yields nothing. Otherwise the length is
    // clipped: size 10 with range {8,5} gives length 2.
    if (range.location >= size || range.length == 0)
        return;
    uint64_t length = range.length < size - range.location ? range.length : size - range.location;
    if (length > MaxIcuLength)
        length = MaxIcuLength;
    const char16_t *base = reinterpret_cast<const char16_t *>(text.utf16()) + range.location;
    Walker walker(base, static_cast<int32_t>(length), range.location, visit);

    if (unit == TextUnit::Paragraphs) {
        walker.paragraphs(direction);
        return;
    }
    std::unique_ptr<BreakIterator> iterator = newIterator(unit);
    if (!iterator)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // The UText is opened on `base`, so ICU indexes are relative to the range start, just like the
    // Walker's.
    icu::LocalUTextPointer utext(
        utext_openUChars(nullptr, reinterpret_cast<const UChar *>(base), static_cast<int64_t>(length), &status));
    if (U_FAILURE(status))
        return;
    iterator->setText(utext.getAlias(), status);
    if (U_FAILURE(status))
        return;
    // Every unit other than Words is walked as sentences.
    if (unit == TextUnit::Words)
        walker.words(*iterator, direction);
    else
        walker.sentences(*iterator, direction);
}

QList<TextSegment> TextBoundaries::segments(const QString &text, Range range, TextUnit unit)
{
    QList<TextSegment> result;
    // Forward only; the visitor never stops the walk, so every segment is collected.
    enumerate(text, range, unit, TextDirection::Forward, [&result](const TextSegment &segment) {
        result.append(segment);
        return true;
    });
    return result;
}

} // namespace orvane::platform
