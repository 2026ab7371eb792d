/*
 * Builds match ranges only through make, which checks the indexes against the overall range, and
 * derives the text around a local pair from them. Indexes are positions in the same text as the
 * overall range, not offsets into it; NotFound in both marks a match without a pair.
 */
#include "findreplace/TagsMatchRange.h"

#include "platform/foundation/Log.h"

namespace orvane {

using platform::NotFoundRange;

namespace {

QString rangeText(platform::Range range)
{
    // Formats as {location, length}, e.g. {3, 5}.
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

} // namespace

std::optional<TagsMatchRange> TagsMatchRange::make(Range overallRange)
{
    return make(overallRange, NotFound, NotFound);
}

std::optional<TagsMatchRange> TagsMatchRange::make(Range overallRange, int64_t open, int64_t close)
{
    if (overallRange.location == platform::NotFound) {
        OV_LOG(QStringLiteral("Invalid overallRange - %1").arg(rangeText(overallRange)));
        return std::nullopt;
    }
    if ((open == NotFound) != (close == NotFound)) {
        OV_LOG(QStringLiteral("Invalid open - close local tags indexes"));
        return std::nullopt;
    }
    if (open != NotFound) {
        if (open < 0 || close <= open) {
            OV_LOG(QStringLiteral("Invalid open - close local tags indexes"));
            return std::nullopt;
        }
        if (!overallRange.contains(uint64_t(open)) || !overallRange.contains(uint64_t(close))) {
            OV_LOG(QStringLiteral("Invalid tags indexes"));
            return std::nullopt;
        }
    }
    return TagsMatchRange(overallRange, open, close);
}

platform::Range TagsMatchRange::enclosedStringRange() const
{
    // Example: open 3 and close 6 give {4, 2}; open 3 and close 4 are adjacent and give
    // NotFoundRange.
    if (!hasLocalPair() || m_close - m_open < 2)
        return NotFoundRange;
    return Range{uint64_t(m_open + 1), uint64_t(m_close - m_open - 1)};
}

platform::Range TagsMatchRange::preOpenLocalTagStringRange() const
{
    // Example: overall {2, 8} and open 5 give {2, 3}, the characters before the opening tag.
    if (!hasLocalPair() || uint64_t(m_open) == m_overall.location)
        return NotFoundRange;
    return Range{m_overall.location, uint64_t(m_open) - m_overall.location};
}

platform::Range TagsMatchRange::postCloseLocalTagStringRange() const
{
    // Example: overall {2, 8} ends at 10, so close 7 gives {8, 2}, while close 9 leaves 10 - 9 = 1
    // and gives NotFoundRange.
    if (!hasLocalPair() || m_overall.end() - uint64_t(m_close) < 2)
        return NotFoundRange;
    return Range{uint64_t(m_close + 1), m_overall.end() - uint64_t(m_close) - 1};
}

platform::Range TagsMatchRange::beginStringRangeIncludingOpenLocalTag() const
{
    if (!hasLocalPair())
        return NotFoundRange;
    // Example: overall {2, 8} and open 5 give {2, 4}, which ends with the opening tag.
    return Range{m_overall.location, uint64_t(m_open) + 1 - m_overall.location};
}

platform::Range TagsMatchRange::endStringRangeIncludingCloseLocalTag() const
{
    if (!hasLocalPair())
        return NotFoundRange;
    // Example: overall {2, 8} and close 7 give {7, 3}, which starts with the closing tag.
    return Range{uint64_t(m_close), m_overall.end() - uint64_t(m_close)};
}

QString TagsMatchRange::description() const
{
    return QStringLiteral("OverallRange - %1, _openLocalTagIndex - %2, _closeLocalTagIndex - %3")
        .arg(rangeText(m_overall))
        .arg(m_open)
        .arg(m_close);
}

} // namespace orvane
