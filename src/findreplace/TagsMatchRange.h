#pragma once
// One occurrence of a find pattern in a text: the whole match and, when the
// pattern holds a local pair, where the pair's opening and closing tags lie in
// the same text. An immutable value; only consistent ones can be made.
#include "platform/foundation/Range.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvane {

class TagsMatchRange {
public:
    using Range = platform::Range;
    static constexpr int64_t NotFound = int64_t(platform::NotFound);

    /// A match without a pair. The range's location must not be NotFound.
    static std::optional<TagsMatchRange> make(Range overallRange);
    /// A match with a pair, or without one when both indexes are NotFound. Refused
    /// (logged, none returned) when the location is NotFound, only one index is
    /// set, the closing index is not after the opening one, or either lies
    /// outside the overall range.
    static std::optional<TagsMatchRange> make(Range overallRange, int64_t openLocalTagIndex, int64_t closeLocalTagIndex);

    Range overallRange() const { return m_overall; }
    int64_t openLocalTagIndex() const { return m_open; }
    int64_t closeLocalTagIndex() const { return m_close; }
    bool hasLocalPair() const { return m_open != NotFound; }

    // The parts of a match around its pair; each NotFoundRange without a pair.
    /// Between the two tags; NotFoundRange when they are adjacent.
    Range enclosedStringRange() const;
    /// From the start to before the opening tag; NotFoundRange when the opening tag is first.
    Range preOpenLocalTagStringRange() const;
    /// From after the closing tag to the end; NotFoundRange when the closing tag is last.
    Range postCloseLocalTagStringRange() const;
    /// From the start through the opening tag.
    Range beginStringRangeIncludingOpenLocalTag() const;
    /// From the closing tag through the end.
    Range endStringRangeIncludingCloseLocalTag() const;

    QString description() const;
    friend bool operator==(const TagsMatchRange &, const TagsMatchRange &) = default;

private:
    TagsMatchRange(Range overall, int64_t open, int64_t close) : m_overall(overall), m_open(open), m_close(close) {}

    Range m_overall;
    int64_t m_open = NotFound;
    int64_t m_close = NotFound;
};

} // namespace orvane
