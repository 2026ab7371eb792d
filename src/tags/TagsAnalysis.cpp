/*
 * Answers tag questions by walking the text's attachment runs. Nearly every query goes through
 * enumerateControlTags, which clips the range, skips attachments that are not ControlTags and
 * visits each tag character forwards or backwards. Local tags are paired through OpenTags, one
 * queue per id, and its leftovers become the inverse and broken tags. The speech query walks
 * backwards from a location, feeding tags to a TTSTagsAnalysisContext until it is satisfied, then
 * fills the gaps from the defaults provider.
 */
#include "tags/TagsAnalysis.h"

#include "tags/ChapterTag.h"
#include "tags/ControlTag.h"
#include "tags/SpeechDefaultsProvider.h"
#include "tags/TTSTagsAnalysisContext.h"
#include "tags/TagsStateDirector.h"

#include <QHash>

#include <deque>
#include <optional>
#include <utility>

namespace orvane {

using platform::AttributedString;
using platform::AttributeValue;
using platform::IndexSet;
using platform::Range;
namespace AttributeName = platform::AttributeName;

namespace {

/// `range` cut to the text.
Range clippedToText(const AttributedString &text, Range range)
{
    // Example with a text of length 10: {8, 5} becomes {8, 2}, and {12, 3} becomes {10, 0}, an
    // empty range at the end, so callers see a zero length and stop.
    const uint64_t length = text.length();
    if (range.location >= length)
        return Range{length, 0};
    return Range{range.location, std::min(range.length, length - range.location)};
}

std::shared_ptr<ControlTag> controlTagOf(const AttributeValue &value)
{
    // Null for a run without an attachment and for any attachment that is not a ControlTag, which
    // is how other attachments count as no tag.
    return std::dynamic_pointer_cast<ControlTag>(value.attachment());
}

bool isLocal(const ControlTag &tag)
{
    return tag.scopeType() == ControlTagScopeLocalBegin || tag.scopeType() == ControlTagScopeLocalEnd;
}

/// Opening tags not yet matched, by tag id, each id's locations in text order. A
/// hash of queues keeps the pairing linear in the number of tags, whatever a
/// document holds.
class OpenTags {
public:
    // Locations are appended in walk order; the walk that fills the queues goes forwards, so the
    // front of each queue is the earliest open location of that id.
    void add(const QString &tagId, uint64_t location) { m_open[tagId].push_back(location); }
    /// Takes the first open location of that id; none when no opening tag of it is open.
    std::optional<uint64_t> takeFirst(const QString &tagId)
    {
        const auto it = m_open.find(tagId);
        // A queue emptied by earlier takes stays in the hash, so an empty queue is treated like a
        // missing id.
        if (it == m_open.end() || it->empty())
            return std::nullopt;
        const uint64_t location = it->front();
        it->pop_front();
        return location;
    }
    /// Every location still open.
    void addRemainingTo(IndexSet &set) const
    {
        for (const std::deque<uint64_t> &locations : m_open) {
            for (const uint64_t location : locations)
                set.addIndex(location);
        }
    }

private:
    QHash<QString, std::deque<uint64_t>> m_open;
};

} // namespace

std::shared_ptr<ControlTag> TagsAnalysis::controlTagAt(const AttributedString &text, uint64_t location)
{
    // Locations at or past the end return null before any attribute lookup is made.
    if (location >= text.length())
        return nullptr;
    return controlTagOf(text.attributeAt(AttributeName::Attachment, location));
}

void TagsAnalysis::enumerateControlTags(const AttributedString &text, Range range, bool reverse,
                                        const TagVisitor &visitor)
{
    const Range clipped = clippedToText(text, range);
    // An empty range, or one lying wholly past the end, visits nothing.
    if (clipped.length == 0)
        return;
    // Each character of a run is one tag occurrence (a tag is one character; a run
    // longer than one holds the same attachment object more than once).
    const uint64_t options = reverse ? uint64_t(AttributedString::Reverse) : uint64_t(0);
    text.enumerateAttribute(AttributeName::Attachment, clipped, options,
                            [&](const AttributeValue &value, Range run, bool &stop) {
                                const auto tag = controlTagOf(value);
                                if (!tag)
                                    return;
                                // The stop flag is checked again for each character, so a visitor
                                // can end the walk in the middle of a run. A run {5, 3} yields 5,
                                // 6, 7 forwards and 7, 6, 5 with reverse.
                                for (uint64_t k = 0; k < run.length && !stop; ++k)
                                    visitor(tag, reverse ? run.end() - 1 - k : run.location + k, stop);
                            });
}

bool TagsAnalysis::hasAnyTextCharactersInRange(const AttributedString &text, Range range)
{
    bool found = false;
    const Range clipped = clippedToText(text, range);
    if (clipped.length == 0)
        return false;
    text.enumerateAttribute(AttributeName::Attachment, clipped, 0,
                            [&](const AttributeValue &value, Range run, bool &stop) {
                                // A run with no attachment is plain text, and the first one ends
                                // the walk.
                                if (!value.attachment() && run.length > 0) {
                                    found = true;
                                    stop = true;
                                }
                            });
    return found;
}

bool TagsAnalysis::hasAnyTag(const AttributedString &text)
{
    bool found = false;
    enumerateControlTags(text, Range{0, text.length()}, false, [&](const auto &, uint64_t, bool &stop) {
        found = true;
        stop = true;
    });
    return found;
}

bool TagsAnalysis::compareTagsEqualityForMatchedAttributedString(const AttributedString &text,
                                                                 const AttributedString &other)
{
    bool equal = true;
    enumerateControlTags(text, Range{0, text.length()}, false,
                         [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &stop) {
                             // A null tag in other (a plain character, another attachment, or past
                             // its end) is skipped, so only locations tagged in both texts can
                             // make the result false.
                             const auto theirs = controlTagAt(other, location);
                             if (theirs && !tag->isEqualToControlTag(*theirs)) {
                                 equal = false;
                                 stop = true;
                             }
                         });
    return equal;
}

uint64_t TagsAnalysis::locationOfNextChapterTagFromLocation(const AttributedString &text, uint64_t location,
                                                            bool reverse)
{
    const uint64_t length = text.length();
    // Forwards, the range starts at location, so a tag there is found; backwards, it ends just
    // before location. Example with length 20 and location 5: forwards {5, 15}, backwards {0, 5},
    // whose reverse walk meets 4 first.
    const Range range = reverse ? Range{0, std::min(location, length)}
                                : Range{location, location < length ? length - location : 0};
    uint64_t found = platform::NotFound;
    enumerateControlTags(text, range, reverse,
                         [&](const std::shared_ptr<ControlTag> &tag, uint64_t at, bool &stop) {
                             // Compares the tag class by object address, so only tags whose
                             // tagClass is the single ChapterTag class object count.
                             if (&tag->tagClass() == &ChapterTag::staticTagClass()) {
                                 found = at;
                                 stop = true;
                             }
                         });
    return found;
}

IndexSet TagsAnalysis::locationsOfTags(const AttributedString &text)
{
    IndexSet locations;
    enumerateControlTags(text, Range{0, text.length()}, false,
                         [&](const auto &, uint64_t location, bool &) { locations.addIndex(location); });
    return locations;
}

IndexSet TagsAnalysis::locationsOfTagsWithID(const AttributedString &text, const QString &tagId)
{
    return locationsOfTagsWithIDs(text, QSet<QString>{tagId});
}

IndexSet TagsAnalysis::locationsOfTagsWithIDs(const AttributedString &text, const QSet<QString> &tagIds)
{
    IndexSet locations;
    if (tagIds.isEmpty())
        return locations;
    enumerateControlTags(text, Range{0, text.length()}, false,
                         [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &) {
                             if (tagIds.contains(tag->tagId()))
                                 locations.addIndex(location);
                         });
    return locations;
}

QStringList TagsAnalysis::tagsIDsWithLocalScopeFromRange(const AttributedString &text, Range range)
{
    QStringList ids;
    enumerateControlTags(text, range, false, [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) {
        if (isLocal(*tag))
            ids << tag->tagId();
    });
    return ids;
}

IndexSet TagsAnalysis::firstLocalTagsIndexesPairFromRange(const AttributedString &text, Range range)
{
    IndexSet pair;
    std::optional<uint64_t> openingLocation;
    QString openingId;
    enumerateControlTags(text, range, false,
                         [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &stop) {
                             // Until an opening tag is seen, every other tag is passed over. Only
                             // the first opening tag is ever kept, so if its closing tag is
                             // missing the result stays empty even when a later pair exists.
                             if (!openingLocation) {
                                 if (tag->scopeType() == ControlTagScopeLocalBegin) {
                                     openingLocation = location;
                                     openingId = tag->tagId();
                                 }
                                 return;
                             }
                             if (tag->scopeType() == ControlTagScopeLocalEnd && tag->tagId() == openingId) {
                                 pair.addIndex(*openingLocation);
                                 pair.addIndex(location);
                                 stop = true;
                             }
                         });
    return pair;
}

void TagsAnalysis::getInverseTags(const AttributedString &text, std::vector<InverseTagsPair> *inverseTags,
                                  IndexSet *brokenTags)
{
    OpenTags open;
    std::vector<std::pair<QString, uint64_t>> orphans; // closing tags met before any opening of their id
    enumerateControlTags(text, Range{0, text.length()}, false,
                         [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &) {
                             // Each closing tag consumes the earliest open opening tag of its id;
                             // a closing tag with nothing open is set aside as an orphan.
                             if (tag->scopeType() == ControlTagScopeLocalBegin)
                                 open.add(tag->tagId(), location);
                             else if (tag->scopeType() == ControlTagScopeLocalEnd && !open.takeFirst(tag->tagId()))
                                 orphans.emplace_back(tag->tagId(), location);
                         });

    std::vector<InverseTagsPair> inverse;
    IndexSet broken;
    // When an orphan was met, no opening of its id was open, so any opening still left for that id
    // stands after it and forms an inverse pair. Example with one id: closings at 0 and 3 and an
    // opening at 5 give the pair {5, 0}, and 3 is broken.
    for (const auto &[tagId, closing] : orphans) {
        if (const auto opening = open.takeFirst(tagId))
            inverse.push_back(InverseTagsPair{*opening, closing});
        else
            broken.addIndex(closing);
    }
    // Opening tags that neither a closing tag nor an orphan took have no partner.
    open.addRemainingTo(broken);

    // Empty results are not written, so the caller's values stay as they were.
    if (inverseTags && !inverse.empty())
        *inverseTags = std::move(inverse);
    if (brokenTags && !broken.isEmpty())
        *brokenTags = std::move(broken);
}

AttributedString TagsAnalysis::attributedStringByRemovingInverseAndBrokenTags(const AttributedString &text)
{
    std::vector<InverseTagsPair> inverse;
    IndexSet removed;
    getInverseTags(text, &inverse, &removed);
    // Inverse pairs are removed whole, both their opening and their closing tag.
    for (const InverseTagsPair &pair : inverse) {
        removed.addIndex(pair.openingLocation);
        removed.addIndex(pair.closingLocation);
    }
    if (removed.isEmpty())
        return text;
    // One pass over the kept stretches, so that many removals cost no more than one.
    AttributedString copy;
    uint64_t kept = 0;
    // Each removed range closes the kept stretch before it. Example with length 10 and removed {2,
    // 7}: the copy gets 0–1, 3–6 and 8–9.
    for (const Range &range : removed.ranges()) {
        // Adjacent removed locations leave no gap, so no empty substring is appended.
        if (range.location > kept)
            copy.append(text.attributedSubstring(Range{kept, range.location - kept}));
        kept = range.end();
    }
    if (kept < text.length())
        copy.append(text.attributedSubstring(Range{kept, text.length() - kept}));
    return copy;
}

SpeechAttributes TagsAnalysis::speechAttributesForLocation(const AttributedString &text, uint64_t location,
                                                           const SpeechDefaultsProvider &defaults)
{
    TTSTagsAnalysisContext context(&defaults);
    // Walking backwards over the text before location lets the context see the nearest tags first;
    // the tag at location itself lies outside the range.
    enumerateControlTags(text, Range{0, std::min(location, text.length())}, true,
                         [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &stop) {
                             const auto director = tag->tagsStateDirector();
                             // A tag with no director, or one whose director has tags disabled,
                             // ends the walk, but what was gathered up to that point still counts.
                             if (!director || !director->isTagsEnabled()) {
                                 stop = true;
                                 return;
                             }
                             context.analyzeControlTag(*tag);
                             // Stops once the context reports that it needs no more tags.
                             stop = context.hasAllInformation();
                         });

    std::optional<SpeechLanguageDefaults> language;
    if (!context.languageCode().isNull())
        language = defaults.languageForLanguageCode(context.languageCode());
    // Detection runs only when no tag gave a usable language; an empty detected code falls through
    // to the default language.
    if (!language && defaults.isUsingAutoLanguageDetectionOnTheFly()) {
        const QString detected =
            defaults.languageCodeForString(text.string(), std::min(location, text.length()),
                                          defaults.activeLanguageCodes());
        if (!detected.isEmpty())
            language = defaults.languageForLanguageCode(detected);
    }
    if (!language)
        language = defaults.defaultLanguage();

    SpeechAttributes attributes;
    // With no language at all, the code stays null, the voice null and volume and rate 0, unless
    // tags set them below.
    if (language) {
        attributes.languageCode = language->languageCode;
        attributes.voiceIdentifier = language->voiceIdentifier;
        attributes.volume = language->volume;
        attributes.rate = language->rate;
    }
    if (context.voiceIdentifier())
        attributes.voiceIdentifier = context.voiceIdentifier();
    // A negative context volume and a rate of 0 or less mean no tag decided them, so the
    // language's values stay.
    if (context.volume() >= 0.0)
        attributes.volume = context.volume();
    if (context.rate() > 0.0)
        attributes.rate = context.rate();
    return attributes;
}

} // namespace orvane
