#pragma once
// Word, sentence and paragraph boundaries of UTF-16 text (ICU break iterators).
#include "platform/foundation/Range.h"

#include <QList>
#include <QString>

#include <functional>

namespace orvane::platform {

enum class TextUnit {
    /// Word-like segments only (letters, numbers, kana, ideographs); spaces,
    /// punctuation and symbols such as emoji lie between words.
    Words,
    /// Sentences by the Unicode rules, with common abbreviations ("Mr.", "e.g.") kept inside.
    Sentences,
    /// Text between paragraph breaks: "\n", "\r", "\r\n" and U+2029.
    Paragraphs,
};

enum class TextDirection { Forward, Reverse };

/// One unit met during an enumeration.
struct TextSegment {
    /// The unit itself: a word; a sentence without the white space around it;
    /// a paragraph without its break. Blank sentences and empty paragraphs have
    /// length 0 here.
    Range range;
    /// The unit with the separators that follow it. The first unit's enclosing
    /// range also holds what comes before it, so the enclosing ranges of one
    /// enumeration never overlap and, when there is at least one unit, cover the
    /// whole enumerated range.
    Range enclosingRange;

    friend bool operator==(const TextSegment &, const TextSegment &) = default;
};

/// Enumeration of the units of a text, as the text system walks substrings.
/// Boundaries are found inside the enumerated range only: a range that cuts a
/// word or sentence makes the cut piece a unit of its own. All locations are
/// UTF-16 indexes of the whole string.
class TextBoundaries
{
public:
    /// Return false to stop the walk.
    using Visitor = std::function<bool(const TextSegment &segment)>;

    /// Walks the units of `range` (clipped to the text) in order or in reverse,
    /// one at a time, and stops as soon as `visit` returns false.
    static void enumerate(const QString &text, Range range, TextUnit unit, TextDirection direction,
                          const Visitor &visit);

    /// All units of `range` in order.
    static QList<TextSegment> segments(const QString &text, Range range, TextUnit unit);
    static QList<TextSegment> segments(const QString &text, TextUnit unit)
    {
        return segments(text, Range{0, static_cast<uint64_t>(text.size())}, unit);
    }
};

} // namespace orvane::platform
