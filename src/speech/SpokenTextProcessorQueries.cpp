// Questions asked about a processed text by reading and export: segments by
// original location, the highlight of a spoken range, the readable stretches and
// the speech settings in force at a location. All lookups are binary searches
// over the sorted lists a pass leaves.
#include "SpokenTextProcessor.h"

#include "platform/foundation/AttributeValue.h"

#include <algorithm>

namespace orvane {

using platform::Range;

namespace {

// U+FFFC, the Unicode object replacement character, sits in the string at each attachment's place;
// it is trimmed from both ends of a readable stretch.
constexpr char16_t AttachmentCharacter = 0xFFFC;

} // namespace

// Segments -----------------------------------------------------------------------------

size_t SpokenTextProcessor::indexOfTextSegmentForOriginalTextLocation(uint64_t location) const
{
    // Segments are kept in processed-text coordinates, so the original location is converted first
    // and the search runs over the segments' processed start locations.
    const uint64_t processed = convertLocationFromOriginalText(location);
    // upper_bound finds the first segment starting after the location, so the one before it is the
    // last segment starting at or before it. Example: segments at 0 (length 10) and at 10 (length
    // 5), processed location 12: upper_bound lands on index 2, segment 1 covers 12, and 1 is
    // returned.
    const auto it = std::upper_bound(m_textSegments.begin(), m_textSegments.end(), processed,
                                     [](uint64_t p, const ProcessedTextSegment &s) { return p < s.range.location; });
    const size_t index = static_cast<size_t>(it - m_textSegments.begin());
    if (index > 0 && m_textSegments[index - 1].range.contains(processed))
        return index - 1;
    // In a gap or before the first segment, the index of the following segment comes back; past
    // the last segment it equals the segment count, which the callers treat as not found.
    return index;
}

std::optional<ProcessedTextSegment> SpokenTextProcessor::processedTextSegmentForOriginalTextLocation(uint64_t location) const
{
    const size_t index = indexOfTextSegmentForOriginalTextLocation(location);
    if (index >= m_textSegments.size())
        return std::nullopt;
    return m_textSegments[index];
}

std::optional<ProcessedTextSegment>
SpokenTextProcessor::nextProcessedTextSegmentForOriginalTextLocation(uint64_t location) const
{
    const size_t index = indexOfTextSegmentForOriginalTextLocation(location);
    // Returns the segment after the one the index lookup gives, or nothing when that index is the
    // last segment or already out of range.
    if (index + 1 >= m_textSegments.size())
        return std::nullopt;
    return m_textSegments[index + 1];
}

// Highlight ------------------------------------------------------------------------------

Range SpokenTextProcessor::highlightRangeForSpokenRange(Range spokenRange) const
{
    // Only the start of the spoken range is mapped back; its length is kept as spoken except
    // inside the two modification types handled below.
    const uint64_t p = spokenRange.location;
    // Only the last modification starting at or before P can hold it: processed
    // ranges follow one another without overlap.
    const auto it = std::upper_bound(m_textModifications.begin(), m_textModifications.end(), p,
                                     [](uint64_t l, const TextModification &m) { return l < m.processedStringRange.location; });
    if (it != m_textModifications.begin()) {
        const TextModification &m = *(it - 1);
        if (m.processedStringRange.contains(p)) {
            // Embedded speech commands have no original text, so they highlight as an empty range
            // at the mapped location; a custom pronunciation highlights the whole original word it
            // replaced, whatever part of the replacement is being spoken.
            if (m.modificationType == TextModificationTypeSpeechCommands)
                return Range{convertLocationToOriginalText(p), 0};
            if (m.modificationType == TextModificationTypeCustomPronunciation)
                return m.originalRange;
        }
    }
    return Range{convertLocationToOriginalText(p), spokenRange.length};
}

// Readable ranges ----------------------------------------------------------------------------

bool SpokenTextProcessor::hasAnyTextCharactersInRange(Range range) const
{
    bool found = false;
    // A run with no attachment value is ordinary text; setting stop ends the enumeration at the
    // first such non-empty run, so a range of attachments only, or an empty range, gives false.
    m_originalText.enumerateAttribute(platform::AttributeName::Attachment, range, 0,
                                      [&found](const platform::AttributeValue &value, Range run, bool &stop) {
                                          if (!value.attachment() && run.length > 0) {
                                              found = true;
                                              stop = true;
                                          }
                                      });
    return found;
}

Range SpokenTextProcessor::rangeByTrimmingAttachmentCharactersFromRange(Range range) const
{
    const QString &string = m_originalText.string();
    uint64_t start = range.location;
    // The end is clamped to the string length. Example: for range {3, 6} where characters 3 and 8
    // are U+FFFC and the others are text, start moves to 4 and end back to 8, giving {4, 4}.
    uint64_t end = std::min<uint64_t>(range.end(), static_cast<uint64_t>(string.size()));
    while (start < end && string.at(static_cast<qsizetype>(start)).unicode() == AttachmentCharacter)
        ++start;
    while (end > start && string.at(static_cast<qsizetype>(end - 1)).unicode() == AttachmentCharacter)
        --end;
    return Range{start, end - start};
}

const std::vector<Range> &SpokenTextProcessor::rangesInOriginalTextProcessedToRead() const
{
    // The list is built on the first call and kept in m_rangesToRead; later calls return that
    // cached vector.
    if (m_rangesToRead)
        return *m_rangesToRead;
    std::vector<Range> ranges;
    const auto addStretch = [this, &ranges](Range stretch) {
        if (!hasAnyTextCharactersInRange(stretch))
            return;
        // A stretch whose only text is pasted U+FFFC characters trims to nothing
        // and is left out: there is nothing in it to read.
        const Range trimmed = rangeByTrimmingAttachmentCharactersFromRange(stretch);
        if (trimmed.length > 0)
            ranges.push_back(trimmed);
    };
    // Skipped-text modifications cut the readable area into stretches; the walk takes them in list
    // order. Example: readable from 0, skipped text 5..8 and stretch end 12 give the stretches {0,
    // 5} and {8, 4} when both hold text.
    uint64_t cursor = m_readableFrom;
    for (const TextModification &m : m_textModifications) {
        if (m.modificationType != TextModificationTypeSkippedText)
            continue;
        // A skipped range starting at or before the cursor adds no stretch; the cursor is still
        // set to its end.
        if (m.originalRange.location > cursor)
            addStretch(Range{cursor, m.originalRange.location - cursor});
        cursor = m.originalRange.end();
    }
    // A stretch processor knows nothing after its stretch: its last range ends there.
    const uint64_t length = m_stretchEnd;
    if (length > cursor)
        addStretch(Range{cursor, length - cursor});
    m_rangesToRead = std::move(ranges);
    return *m_rangesToRead;
}

uint64_t SpokenTextProcessor::indexOfRangeInOriginalTextProcessedToReadForLocation(uint64_t location) const
{
    const std::vector<Range> &ranges = rangesInOriginalTextProcessedToRead();
    // Same search as for segments: the range containing the location, else the index of the next
    // range, or the list size when the location is past every range.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), location,
                                     [](uint64_t l, const Range &r) { return l < r.location; });
    const size_t index = static_cast<size_t>(it - ranges.begin());
    if (index > 0 && ranges[index - 1].contains(location))
        return index - 1;
    return index;
}

// Attribute queries ------------------------------------------------------------------------------

template <class Value>
const SpeechAttributeRange<Value> *
SpokenTextProcessor::speechAttributeRangeFromArray(const std::vector<SpeechAttributeRange<Value>> &ranges,
                                                   uint64_t location)
{
    // Runs are sorted by start, so the candidate is the last run starting at or before the
    // location; null when none starts there or the candidate ends before it, and the callers then
    // fall back to their defaults.
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), location,
                                     [](uint64_t l, const SpeechAttributeRange<Value> &r) { return l < r.range.location; });
    if (it == ranges.begin())
        return nullptr;
    const SpeechAttributeRange<Value> &run = *(it - 1);
    return run.range.contains(location) ? &run : nullptr;
}

QString SpokenTextProcessor::languageCodeForOriginalTextLocation(uint64_t location, Range *effectiveRange) const
{
    // effectiveRange is written only when a run is found; when the default is returned it keeps
    // whatever the caller put there.
    if (const auto *run = speechAttributeRangeFromArray(m_languageRanges, location)) {
        if (effectiveRange)
            *effectiveRange = run->range;
        return run->value;
    }
    return defaultLanguageCode();
}

OVVoiceIdentifierPtr SpokenTextProcessor::voiceIDForOriginalTextLocation(uint64_t location, Range *effectiveRange) const
{
    if (const auto *run = speechAttributeRangeFromArray(m_voiceRanges, location)) {
        if (effectiveRange)
            *effectiveRange = run->range;
        return run->value;
    }
    return defaultVoiceIdentifier();
}

double SpokenTextProcessor::volumeForOriginalTextLocation(uint64_t location, Range *effectiveRange) const
{
    if (const auto *run = speechAttributeRangeFromArray(m_volumeRanges, location)) {
        if (effectiveRange)
            *effectiveRange = run->range;
        return run->value;
    }
    return defaultSpeechVolume();
}

double SpokenTextProcessor::rateForOriginalTextLocation(uint64_t location, Range *effectiveRange,
                                                        bool doIgnorePlayModeType) const
{
    double rate = defaultSpeechRate();
    if (const auto *run = speechAttributeRangeFromArray(m_rateRanges, location)) {
        if (effectiveRange)
            *effectiveRange = run->range;
        rate = run->value;
    }
    // Forward play doubles the rate, the default included, unless the caller asks to ignore the
    // play mode. Example: a run of 0.75 reads back as 1.5.
    if (!doIgnorePlayModeType && m_context->playMode == SpeechPlayModeForward)
        rate *= 2;
    return rate;
}

bool SpokenTextProcessor::isCharacterByCharacterModeForOriginalTextLocation(uint64_t location,
                                                                            Range *effectiveRange) const
{
    if (const auto *run = speechAttributeRangeFromArray(m_textModeRanges, location)) {
        if (effectiveRange)
            *effectiveRange = run->range;
        return run->value;
    }
    return defaultIsCharacterByCharacterMode();
}

} // namespace orvane
