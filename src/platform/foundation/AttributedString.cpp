/*
 * Keeps a string together with a sorted list of runs, each holding its start location and an
 * attribute dictionary; run k covers the text from its location up to the next run's location or
 * the end of the string. An empty string has no runs, and a non-empty one has a first run at 0.
 * Lookups find a run with runIndexAt. Every edit goes through replace() or changeAttributes(),
 * which split runs at the range ends with splitAt(), change the runs in between and then call
 * mergeRuns() to join neighbours with equal attributes. Enumeration goes through walkRuns, which
 * copes with callbacks that change the string.
 */
#include "AttributedString.h"

#include "TextAttachment.h"

#include <algorithm>

namespace orvane::platform {

namespace {

/// [location, end) of `range` clipped to a text of `length` characters.
Range clipped(Range range, uint64_t length)
{
    // A range {8, 5} on 10 characters becomes {8, 2}; a location past the end, such as 12, becomes
    // {10, 0}.
    const uint64_t start = std::min(range.location, length);
    const uint64_t end = start + std::min(range.length, length - start);
    return Range{start, end - start};
}

// Moves a position by the length change a callback made, clamped to [0, length].
uint64_t clampedShift(uint64_t position, int64_t delta, uint64_t length)
{
    const int64_t moved = int64_t(position) + delta;
    return moved < 0 ? 0 : std::min(uint64_t(moved), length);
}

bool sameValue(const Attributes &a, const Attributes &b, const QString &name)
{
    const auto ia = a.constFind(name);
    const auto ib = b.constFind(name);
    const bool hasA = ia != a.cend();
    const bool hasB = ib != b.cend();
    // Equal when the name is absent from both dictionaries, or present in both with equal values.
    return hasA == hasB && (!hasA || *ia == *ib);
}

const AttributeValue &valueIn(const Attributes &attributes, const QString &name)
{
    // A static empty value lets the function return a reference even when the name is absent.
    static const AttributeValue none;
    const auto it = attributes.constFind(name);
    return it == attributes.cend() ? none : *it;
}

} // namespace

AttributedString::AttributedString(const QString &string, const Attributes &attributes) : m_string(string)
{
    if (!m_string.isEmpty())
        m_runs.push_back(Run{0, attributes});
}

std::optional<AttributedString> AttributedString::fromRuns(const QString &string,
                                                           const std::vector<std::pair<uint64_t, Attributes>> &runs)
{
    AttributedString text;
    text.m_string = string;
    uint64_t location = 0;
    // Zero-length entries are skipped and an entry equal to the previous run extends it, so no
    // empty or duplicate runs are stored.
    for (const auto &[length, attributes] : runs) {
        if (length == 0)
            continue;
        // Rejects lengths that overrun the string; the final check below rejects lengths that fall
        // short of it.
        if (length > text.length() - location)
            return std::nullopt;
        if (text.m_runs.empty() || text.m_runs.back().attributes != attributes)
            text.m_runs.push_back(Run{location, attributes});
        location += length;
    }
    if (location != text.length())
        return std::nullopt;
    return text;
}

AttributedString AttributedString::withAttachment(std::shared_ptr<TextAttachment> attachment,
                                                  const Attributes &attributes)
{
    Attributes withIt = attributes;
    withIt.insert(AttributeName::Attachment, AttributeValue(std::move(attachment)));
    return AttributedString(QString(QChar(TextAttachment::Character)), withIt);
}

// Runs at 0, 4 and 9: for index 5 upper_bound stops at the run at 9 (index 2), and one less gives
// run 1. The caller must pass an index inside a non-empty string.
size_t AttributedString::runIndexAt(uint64_t index) const
{
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                     [](uint64_t i, const Run &run) { return i < run.location; });
    return size_t(it - m_runs.begin()) - 1;
}

Attributes AttributedString::attributesAt(uint64_t index, Range *effectiveRange) const
{
    if (index >= length()) {
        if (effectiveRange)
            *effectiveRange = NotFoundRange;
        return Attributes();
    }
    const size_t k = runIndexAt(index);
    if (effectiveRange)
        *effectiveRange = runRange(k);
    return m_runs[k].attributes;
}

Attributes AttributedString::attributesAt(uint64_t index, Range *longestEffectiveRange, Range rangeLimit) const
{
    Attributes attributes = attributesAt(index, longestEffectiveRange);
    // Only the containing run's range is clipped to the limit; neighbouring runs are not joined
    // here.
    if (longestEffectiveRange && !longestEffectiveRange->isNotFound())
        *longestEffectiveRange = intersectionRange(*longestEffectiveRange, rangeLimit);
    return attributes;
}

AttributeValue AttributedString::attributeAt(const QString &name, uint64_t index, Range *effectiveRange) const
{
    if (index >= length()) {
        if (effectiveRange)
            *effectiveRange = NotFoundRange;
        return AttributeValue();
    }
    const size_t k = runIndexAt(index);
    if (effectiveRange)
        *effectiveRange = runRange(k);
    return valueIn(m_runs[k].attributes, name);
}

AttributeValue AttributedString::attributeAt(const QString &name, uint64_t index, Range *longestEffectiveRange,
                                             Range rangeLimit) const
{
    if (index >= length()) {
        if (longestEffectiveRange)
            *longestEffectiveRange = NotFoundRange;
        return AttributeValue();
    }
    const size_t k = runIndexAt(index);
    if (longestEffectiveRange)
        *longestEffectiveRange = longestRange(name, k, rangeLimit);
    return valueIn(m_runs[k].attributes, name);
}

// Grows the run's range left and right over neighbours holding the same value for `name` (or
// equally lacking it), stopping once the limit is reached, then clips to the limit. Runs [0,4) and
// [4,9) with the same font and a limit of {2, 10} give {2, 7}.
Range AttributedString::longestRange(const QString &name, size_t run, Range limit) const
{
    const Attributes &here = m_runs[run].attributes;
    size_t j = run;
    uint64_t start = m_runs[run].location;
    while (j > 0 && start > limit.location && sameValue(here, m_runs[j - 1].attributes, name))
        start = m_runs[--j].location;
    j = run;
    uint64_t end = runEnd(run);
    while (j + 1 < m_runs.size() && end < limit.end() && sameValue(here, m_runs[j + 1].attributes, name))
        end = runEnd(++j);
    return intersectionRange(Range{start, end - start}, limit);
}

template <class Same, class Report>
void AttributedString::walkRuns(Range range, uint64_t options, Same same, Report report) const
{
    // With LongestEffectiveRangeNotRequired each run is reported alone; otherwise neighbours that
    // `same` judges equal are reported as one range.
    const bool joinEqual = !(options & LongestEffectiveRangeNotRequired);
    Range todo = clipped(range, length());
    if (!(options & Reverse)) {
        uint64_t pos = todo.location;
        uint64_t end = todo.end();
        while (pos < end) {
            const size_t k = runIndexAt(pos);
            uint64_t segmentEnd = runRange(k).end();
            for (size_t j = k; joinEqual && segmentEnd < end && j + 1 < m_runs.size() && same(k, j + 1);)
                segmentEnd = runRange(++j).end();
            segmentEnd = std::min(segmentEnd, end);
            // The length is recorded so the walk can shift its position and end by however much
            // the callback grew or shrank the string.
            const uint64_t before = length();
            bool stop = false;
            report(k, Range{pos, segmentEnd - pos}, stop);
            if (stop)
                return;
            const int64_t delta = int64_t(length()) - int64_t(before);
            pos = clampedShift(segmentEnd, delta, length());
            end = clampedShift(end, delta, length());
        }
        return;
    }
    uint64_t start = todo.location;
    uint64_t pos = todo.end();
    while (pos > start) {
        const size_t k = runIndexAt(pos - 1);
        uint64_t segmentStart = std::max(runRange(k).location, start);
        for (size_t j = k; joinEqual && segmentStart > start && j > 0 && same(k, j - 1);)
            segmentStart = std::max(runRange(--j).location, start);
        bool stop = false;
        report(k, Range{segmentStart, pos - segmentStart}, stop);
        if (stop)
            return;
        // In reverse the remaining text lies before segmentStart, so it is only clamped to the
        // current length rather than shifted.
        pos = std::min(segmentStart, length());
        start = std::min(start, pos);
    }
}

void AttributedString::enumerateAttribute(const QString &name, Range range, uint64_t options,
                                          const AttributeCallback &callback) const
{
    walkRuns(
        range, options,
        [&](size_t a, size_t b) { return sameValue(m_runs[a].attributes, m_runs[b].attributes, name); },
        [&](size_t k, Range r, bool &stop) {
            // A shared copy keeps the value alive if the callback changes this string.
            const Attributes held = m_runs[k].attributes;
            callback(valueIn(held, name), r, stop);
        });
}

void AttributedString::enumerateAttributes(Range range, uint64_t options, const AttributesCallback &callback) const
{
    walkRuns(
        range, options,
        [&](size_t a, size_t b) { return m_runs[a].attributes == m_runs[b].attributes; },
        [&](size_t k, Range r, bool &stop) {
            const Attributes held = m_runs[k].attributes;
            callback(held, r, stop);
        });
}

AttributedString AttributedString::attributedSubstring(Range range) const
{
    AttributedString out;
    // An invalid or empty range gives an empty string with no runs.
    if (!isValid(range) || range.length == 0)
        return out;
    out.m_string = m_string.mid(qsizetype(range.location), qsizetype(range.length));
    for (size_t k = runIndexAt(range.location); k < m_runs.size() && m_runs[k].location < range.end(); ++k) {
        // The first copied run is clamped to the range start, so the substring's runs begin at 0.
        const uint64_t start = std::max(m_runs[k].location, range.location);
        out.m_runs.push_back(Run{start - range.location, m_runs[k].attributes});
    }
    return out;
}

// Returns the index of the run that starts at `location`, splitting a run when needed. At or past
// the end it returns the run count, so the two calls in replace() and changeAttributes() bracket
// exactly the runs inside a range. A run at 0 over 10 characters split at 4 gains a copy at 4, and
// 1 is returned.
size_t AttributedString::splitAt(uint64_t location)
{
    if (location >= length())
        return m_runs.size();
    const size_t k = runIndexAt(location);
    if (m_runs[k].location == location)
        return k;
    m_runs.insert(m_runs.begin() + ptrdiff_t(k) + 1, Run{location, m_runs[k].attributes});
    return k + 1;
}

void AttributedString::mergeRuns(size_t first, size_t last)
{
    if (m_runs.size() < 2)
        return;
    last = std::min(last, m_runs.size() - 1);
    // Run 0 has no predecessor to join, so the scan starts at 1.
    first = std::max<size_t>(first, 1);
    if (first > last)
        return;
    size_t kept = first - 1;
    // Compacts in place: each run equal to the last kept one is dropped, the others slide down,
    // and the tail of dropped slots is erased afterwards.
    for (size_t k = first; k <= last; ++k) {
        if (m_runs[k].attributes == m_runs[kept].attributes)
            continue;
        if (++kept != k)
            m_runs[kept] = std::move(m_runs[k]);
    }
    m_runs.erase(m_runs.begin() + ptrdiff_t(kept) + 1, m_runs.begin() + ptrdiff_t(last) + 1);
}

// `runs` must have locations relative to the start of `string`, as in an AttributedString, and
// cover it from 0.
void AttributedString::replace(Range range, const QString &string, const std::vector<Run> &runs)
{
    const size_t i = splitAt(range.location);
    const size_t j = splitAt(range.end());
    m_runs.erase(m_runs.begin() + ptrdiff_t(i), m_runs.begin() + ptrdiff_t(j));
    m_string.replace(qsizetype(range.location), qsizetype(range.length), string);
    const int64_t delta = int64_t(string.size()) - int64_t(range.length);
    // Runs after the replaced range move by the change in length: replacing 3 characters with 5
    // adds 2 to each.
    for (size_t k = i; k < m_runs.size(); ++k)
        m_runs[k].location = uint64_t(int64_t(m_runs[k].location) + delta);
    std::vector<Run> placed;
    placed.reserve(runs.size());
    for (const Run &run : runs)
        placed.push_back(Run{run.location + range.location, run.attributes});
    m_runs.insert(m_runs.begin() + ptrdiff_t(i), placed.begin(), placed.end());
    // Starting one run before i and ending just past the inserted runs lets the new runs join the
    // neighbours on both sides.
    mergeRuns(i == 0 ? 0 : i - 1, i + placed.size());
}

bool AttributedString::replaceCharacters(Range range, const QString &string)
{
    if (!isValid(range))
        return false;
    std::vector<Run> runs;
    if (!string.isEmpty()) {
        Attributes inherited;
        if (!m_runs.empty()) {
            // Replaced text takes the attributes of its first replaced character; an insertion
            // takes those of the character before it, or of the first character when inserting at
            // 0.
            const uint64_t from = range.length > 0 ? range.location
                                  : range.location > 0 ? range.location - 1 : 0;
            inherited = m_runs[runIndexAt(from)].attributes;
        }
        runs.push_back(Run{0, inherited});
    }
    replace(range, string, runs);
    return true;
}

bool AttributedString::replaceCharacters(Range range, const AttributedString &string)
{
    // replace() reads the source's runs while it edits this string's runs, so a string inserted
    // into itself is copied first.
    if (&string == this) {
        const AttributedString copy = string;
        return replaceCharacters(range, copy);
    }
    if (!isValid(range))
        return false;
    replace(range, string.m_string, string.m_runs);
    return true;
}

bool AttributedString::insert(const AttributedString &string, uint64_t location)
{
    return replaceCharacters(Range{location, 0}, string);
}

void AttributedString::append(const AttributedString &string) { replaceCharacters(Range{length(), 0}, string); }

bool AttributedString::deleteCharacters(Range range) { return replaceCharacters(range, QString()); }

template <class Change> bool AttributedString::changeAttributes(Range range, Change change)
{
    if (!isValid(range))
        return false;
    // An empty valid range succeeds without splitting anything.
    if (range.length == 0)
        return true;
    const size_t i = splitAt(range.location);
    const size_t j = splitAt(range.end());
    for (size_t k = i; k < j; ++k)
        change(m_runs[k].attributes);
    // j is the first run after the range, so merging from i - 1 to j lets the changed runs join
    // equal neighbours on both sides.
    mergeRuns(i == 0 ? 0 : i - 1, j);
    return true;
}

bool AttributedString::setAttributes(const Attributes &attributes, Range range)
{
    return changeAttributes(range, [&](Attributes &a) { a = attributes; });
}

bool AttributedString::addAttribute(const QString &name, const AttributeValue &value, Range range)
{
    return changeAttributes(range, [&](Attributes &a) { a.insert(name, value); });
}

bool AttributedString::addAttributes(const Attributes &attributes, Range range)
{
    return changeAttributes(range, [&](Attributes &a) { a.insert(attributes); });
}

bool AttributedString::removeAttribute(const QString &name, Range range)
{
    return changeAttributes(range, [&](Attributes &a) { a.remove(name); });
}

bool AttributedString::fixAttachmentAttribute(Range range)
{
    if (!isValid(range) || range.length == 0)
        return false;
    // Ranges are collected first and changed afterwards, because removeAttribute splits and merges
    // runs and would shift the run indices this scan walks.
    std::vector<Range> plain;
    for (size_t k = runIndexAt(range.location); k < m_runs.size() && m_runs[k].location < range.end(); ++k) {
        if (!m_runs[k].attributes.contains(AttributeName::Attachment))
            continue;
        const uint64_t end = std::min(runEnd(k), range.end());
        uint64_t c = std::max(m_runs[k].location, range.location);
        while (c < end) {
            // Attachment characters keep the attribute; only the stretches of other characters
            // between them are collected.
            if (m_string.at(qsizetype(c)) == QChar(TextAttachment::Character)) {
                ++c;
                continue;
            }
            const uint64_t start = c;
            while (c < end && m_string.at(qsizetype(c)) != QChar(TextAttachment::Character))
                ++c;
            plain.push_back(Range{start, c - start});
        }
    }
    for (const Range &r : plain)
        removeAttribute(AttributeName::Attachment, r);
    // True only when some characters lost the attachment attribute.
    return !plain.empty();
}

bool operator==(const AttributedString &a, const AttributedString &b)
{
    return a.m_string == b.m_string && a.m_runs == b.m_runs;
}

} // namespace orvane::platform
