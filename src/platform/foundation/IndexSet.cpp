/*
 * Keeps the set as a sorted vector of disjoint ranges that never touch, and every change restores
 * that shape. Adding absorbs the ranges a new range overlaps or touches, removing splits the
 * ranges it cuts, and shifting rebuilds the vector. Lookups binary-search through lowerRange,
 * which relies on the range ends ascending. Input ranges are clipped first, so nothing stored
 * reaches NotFound.
 */
#include "IndexSet.h"

#include <algorithm>

namespace orvane::platform {

namespace {

/// Appends a range that starts at or after the last one, merging when they touch.
void appendMerged(std::vector<Range> &ranges, Range range)
{
    if (range.length == 0)
        return;
    // Touching counts as merging: a last range of {0,3} and a new range of {3,2} become {0,5}.
    // Callers must pass ranges in ascending location order.
    if (!ranges.empty() && range.location <= ranges.back().end()) {
        Range &last = ranges.back();
        last.length = std::max(last.end(), range.end()) - last.location;
        return;
    }
    ranges.push_back(range);
}

} // namespace

IndexSet::IndexSet(uint64_t index)
{
    addIndex(index);
}

IndexSet::IndexSet(Range range)
{
    addIndexes(range);
}

IndexSet::IndexSet(std::initializer_list<uint64_t> indexes)
{
    for (uint64_t index : indexes)
        addIndex(index);
}

Range IndexSet::clipped(Range range)
{
    // A location at or past NotFound leaves nothing valid. Otherwise the length is capped so the
    // range ends at NotFound at most.
    if (range.location >= NotFound)
        return Range{0, 0};
    const uint64_t room = NotFound - range.location;
    return Range{range.location, std::min(range.length, room)};
}

std::size_t IndexSet::lowerRange(uint64_t location) const
{
    // The ranges are disjoint and sorted, so their ends ascend too. A range ending exactly at
    // location is included, which lets addIndexes find the range it touches from below.
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), location,
                                     [](const Range &r, uint64_t loc) { return r.end() < loc; });
    return static_cast<std::size_t>(it - m_ranges.begin());
}

uint64_t IndexSet::count() const
{
    uint64_t total = 0;
    for (const Range &r : m_ranges)
        total += r.length;
    return total;
}

uint64_t IndexSet::countInRange(Range range) const
{
    range = clipped(range);
    uint64_t total = 0;
    // The first range found may end exactly at range.location and add nothing. The loop stops at
    // the first range that starts at or past the clipped end.
    for (std::size_t i = lowerRange(range.location); i < m_ranges.size(); ++i) {
        if (m_ranges[i].location >= range.end())
            break;
        total += intersectionRange(m_ranges[i], range).length;
    }
    return total;
}

bool IndexSet::contains(uint64_t index) const
{
    if (index >= NotFound)
        return false;
    // Searching for index + 1 finds the first range ending after index, the only one that can hold
    // it. With {2,3}, contains(4) finds that range (end 5), while contains(5) finds none.
    const std::size_t i = lowerRange(index + 1);
    return i < m_ranges.size() && m_ranges[i].contains(index);
}

bool IndexSet::contains(Range range) const
{
    if (range.length == 0 || range.location >= NotFound || range.length > NotFound - range.location)
        return false;
    // Stored ranges never touch, so a contained range lies wholly inside this one candidate.
    const std::size_t i = lowerRange(range.location + 1);
    return i < m_ranges.size() && m_ranges[i].contains(range);
}

bool IndexSet::contains(const IndexSet &other) const
{
    // An empty other is contained in any set.
    return std::all_of(other.m_ranges.begin(), other.m_ranges.end(),
                       [this](const Range &r) { return contains(r); });
}

bool IndexSet::intersects(Range range) const
{
    return countInRange(range) > 0;
}

uint64_t IndexSet::firstIndex() const
{
    return m_ranges.empty() ? NotFound : m_ranges.front().location;
}

uint64_t IndexSet::lastIndex() const
{
    return m_ranges.empty() ? NotFound : m_ranges.back().end() - 1;
}

std::vector<uint64_t> IndexSet::indexes() const
{
    std::vector<uint64_t> out;
    for (const Range &r : m_ranges) {
        for (uint64_t i = r.location; i < r.end(); ++i)
            out.push_back(i);
    }
    return out;
}

void IndexSet::enumerateIndexes(const IndexVisitor &visitor, Direction direction) const
{
    bool stop = false;
    if (direction == Direction::Forward) {
        for (const Range &r : m_ranges) {
            for (uint64_t i = r.location; i < r.end(); ++i) {
                visitor(i, stop);
                if (stop)
                    return;
            }
        }
        return;
    }
    for (auto it = m_ranges.rbegin(); it != m_ranges.rend(); ++it) {
        // Counting down from end() and visiting i - 1 avoids wrapping below zero when a range
        // starts at 0.
        for (uint64_t i = it->end(); i > it->location; --i) {
            visitor(i - 1, stop);
            if (stop)
                return;
        }
    }
}

void IndexSet::enumerateRanges(const RangeVisitor &visitor, Direction direction) const
{
    // Work on a copy so that a visitor may change the set it enumerates.
    const std::vector<Range> ranges = m_ranges;
    bool stop = false;
    if (direction == Direction::Forward) {
        for (const Range &r : ranges) {
            visitor(r, stop);
            if (stop)
                return;
        }
        return;
    }
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        visitor(*it, stop);
        if (stop)
            return;
    }
}

void IndexSet::addIndexes(Range range)
{
    range = clipped(range);
    if (range.length == 0)
        return;
    const std::size_t first = lowerRange(range.location);
    std::size_t last = first;
    uint64_t start = range.location;
    uint64_t stop = range.end();
    // Absorbs every range that overlaps or touches the new one. With {0,2} and {5,2}, adding {2,3}
    // sets start to 0 and stop to 5, then 7, and leaves the single range {0,7}.
    while (last < m_ranges.size() && m_ranges[last].location <= stop) {
        start = std::min(start, m_ranges[last].location);
        stop = std::max(stop, m_ranges[last].end());
        ++last;
    }
    m_ranges.erase(m_ranges.begin() + first, m_ranges.begin() + last);
    m_ranges.insert(m_ranges.begin() + first, Range{start, stop - start});
}

void IndexSet::addIndexes(const IndexSet &other)
{
    // The other set already keeps the range rules, so copying it is enough.
    if (m_ranges.empty()) {
        m_ranges = other.m_ranges;
        return;
    }
    std::vector<Range> merged;
    merged.reserve(m_ranges.size() + other.m_ranges.size());
    // Ordering by location gives appendMerged the ascending input it needs, and it then joins
    // overlaps and touches from both sets.
    std::merge(m_ranges.begin(), m_ranges.end(), other.m_ranges.begin(), other.m_ranges.end(),
               std::back_inserter(merged),
               [](const Range &a, const Range &b) { return a.location < b.location; });
    m_ranges.clear();
    for (const Range &r : merged)
        appendMerged(m_ranges, r);
}

void IndexSet::removeIndexes(Range range)
{
    range = clipped(range);
    if (range.length == 0)
        return;
    // Adding 1 skips a range that ends exactly at range.location, which loses nothing.
    const std::size_t first = lowerRange(range.location + 1);
    std::size_t last = first;
    std::vector<Range> kept;
    while (last < m_ranges.size() && m_ranges[last].location < range.end()) {
        const Range r = m_ranges[last];
        // Each cut range keeps its parts left and right of the span: {0,10} minus {3,2} leaves
        // {0,3} and {5,5}.
        if (r.location < range.location)
            kept.push_back(Range{r.location, range.location - r.location});
        if (r.end() > range.end())
            kept.push_back(Range{range.end(), r.end() - range.end()});
        ++last;
    }
    m_ranges.erase(m_ranges.begin() + first, m_ranges.begin() + last);
    m_ranges.insert(m_ranges.begin() + first, kept.begin(), kept.end());
}

void IndexSet::removeIndexes(const IndexSet &other)
{
    for (const Range &r : other.m_ranges)
        removeIndexes(r);
}

void IndexSet::shiftIndexesStartingAtIndex(uint64_t index, int64_t delta)
{
    if (delta == 0 || index >= NotFound || m_ranges.empty())
        return;
    std::vector<Range> out;
    out.reserve(m_ranges.size() + 1);
    if (delta > 0) {
        const uint64_t up = static_cast<uint64_t>(delta);
        for (const Range &r : m_ranges) {
            if (r.end() <= index) {
                out.push_back(r);
                continue;
            }
            // A range straddling index is split. The gap of up between the two pieces keeps them
            // from touching.
            if (r.location < index)
                out.push_back(Range{r.location, index - r.location});
            const uint64_t from = std::max(r.location, index);
            // from < 2^63 and up < 2^63: the sum cannot wrap.
            const Range moved = clipped(Range{from + up, r.end() - from});
            // Later ranges lie higher, so they would clip to nothing as well.
            if (moved.length == 0)
                break;
            out.push_back(moved);
        }
        m_ranges = std::move(out);
        return;
    }
    // Negating in unsigned arithmetic gives the distance even for the most negative delta.
    const uint64_t down = uint64_t(0) - static_cast<uint64_t>(delta);
    // The indexes that the moved ones land on, [index - down, index) floored at 0, are removed
    // first.
    const uint64_t gapStart = index > down ? index - down : 0;
    removeIndexes(Range{gapStart, index - gapStart});
    for (const Range &r : m_ranges) {
        if (r.end() <= index) {
            appendMerged(out, r);
            continue;
        }
        // The gap below `index` is empty now, so this range starts at or after it.
        const uint64_t from = r.location;
        const uint64_t stop = r.end();
        if (stop <= down)
            continue; // entirely moved below zero
        // A range moved partly below zero keeps only its part from 0 up. appendMerged then joins
        // it with a kept range it now touches: {0,3} and {5,2} shifted at 5 by -2 become {0,5}.
        const uint64_t newFrom = from > down ? from - down : 0;
        appendMerged(out, Range{newFrom, stop - down - newFrom});
    }
    m_ranges = std::move(out);
}

QString IndexSet::description() const
{
    QString list;
    for (const Range &r : m_ranges) {
        if (!list.isEmpty())
            list += QLatin1Char(' ');
        list += QString::number(r.location);
        // A range of one index prints as a single number, a longer one as first-last, such as 1-2.
        if (r.length > 1)
            list += QLatin1Char('-') + QString::number(r.end() - 1);
    }
    return QStringLiteral("[number of indexes: %1 (in %2 ranges), indexes: (%3)]")
        .arg(count())
        .arg(m_ranges.size())
        .arg(list);
}

} // namespace orvane::platform
