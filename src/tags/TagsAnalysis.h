#pragma once
// Tag queries over attributed text shared by the window, the speech engine and the
// find/replace engine: where the tags are, which local tags pair up, where the next
// chapter is, whether two texts carry equal tags at the same places, which local
// tags stand in the wrong order or alone (and a copy without them), and which
// language, voice, volume and rate are in force at a location.
//
// Control tags are the attachments of the text, one U+FFFC character each; an
// attachment that is not a ControlTag counts as no tag. Every location is a UTF-16
// index. Ranges and locations reaching past the end of the text are clipped to it,
// so no query reads outside the text. The operations only read the text; they may
// run on any thread that owns (a copy of) the text.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/IndexSet.h"
#include "platform/foundation/Range.h"
#include "tags/OVVoiceIdentifier.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvane {

class ControlTag;
class SpeechDefaultsProvider;

/// A local pair whose closing tag stands before its opening tag.
struct InverseTagsPair {
    uint64_t openingLocation = 0;
    uint64_t closingLocation = 0;
    friend bool operator==(const InverseTagsPair &, const InverseTagsPair &) = default;
};

/// The speech settings in force at a location.
struct SpeechAttributes {
    /// The chosen language's code; a null QString when there is no language at all.
    QString languageCode;
    /// The voice decided by tags, else the chosen language's voice; null when neither.
    OVVoiceIdentifierPtr voiceIdentifier;
    /// 0 to 1: the volume decided by tags when it is 0 or more, else the language's.
    double volume = 0.0;
    /// Words per minute: the rate decided by tags when above 0, else the language's.
    double rate = 0.0;
};

class TagsAnalysis {
public:
    using AttributedString = platform::AttributedString;
    using IndexSet = platform::IndexSet;
    using Range = platform::Range;
    /// One tag met by a walk: the tag and its location; set `stop` to end the walk.
    using TagVisitor = std::function<void(const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &stop)>;

    TagsAnalysis() = delete;

    // Walking -----------------------------------------------------------------

    /// The control tag at `location`; null for a plain character, another kind of
    /// attachment or a location outside the text.
    static std::shared_ptr<ControlTag> controlTagAt(const AttributedString &text, uint64_t location);
    /// Calls `visitor` for every control tag in `range` (clipped to the text), in text
    /// order or, with `reverse`, from the end backwards, until it sets `stop`.
    static void enumerateControlTags(const AttributedString &text, Range range, bool reverse,
                                     const TagVisitor &visitor);

    // Presence ----------------------------------------------------------------

    /// True when `range` holds at least one character without an attachment.
    static bool hasAnyTextCharactersInRange(const AttributedString &text, Range range);
    /// True when the text holds a control tag.
    static bool hasAnyTag(const AttributedString &text);

    /// False as soon as a tag of `text` differs (ControlTag::isEqualToControlTag) from
    /// the control tag at the same location of `other`; a location where `other` holds
    /// no tag (or that lies past its end) is not compared. `other` is meant to be the
    /// matched stretch of the same characters.
    static bool compareTagsEqualityForMatchedAttributedString(const AttributedString &text,
                                                              const AttributedString &other);

    /// The location of the first ChapterTag at or after `location`, or with `reverse`
    /// of the nearest one before `location`; NotFound when there is none. No wrapping.
    static uint64_t locationOfNextChapterTagFromLocation(const AttributedString &text, uint64_t location,
                                                         bool reverse);

    // Locations ---------------------------------------------------------------

    /// The locations of all control tags.
    static IndexSet locationsOfTags(const AttributedString &text);
    /// The locations of the control tags with that tag id.
    static IndexSet locationsOfTagsWithID(const AttributedString &text, const QString &tagId);
    /// The locations of the control tags whose id is in `tagIds`.
    static IndexSet locationsOfTagsWithIDs(const AttributedString &text, const QSet<QString> &tagIds);
    /// The ids of the opening and closing tags in `range`, in text order, duplicates kept.
    static QStringList tagsIDsWithLocalScopeFromRange(const AttributedString &text, Range range);

    // Local pairs -------------------------------------------------------------

    /// The location of the first opening tag in `range` and of the first closing tag
    /// after it with the same id; empty when there is no such pair.
    static IndexSet firstLocalTagsIndexesPairFromRange(const AttributedString &text, Range range);
    /// The inverse pairs (a closing tag standing before an opening tag of its id that
    /// nothing else matched) and the broken tags (local tags without a partner).
    /// Either pointer may be null; each result is stored only when it is not empty,
    /// otherwise the caller's value is left untouched.
    static void getInverseTags(const AttributedString &text, std::vector<InverseTagsPair> *inverseTags,
                               IndexSet *brokenTags);
    /// A copy of the text without the tags that getInverseTags reports.
    static AttributedString attributedStringByRemovingInverseAndBrokenTags(const AttributedString &text);

    // Speech settings ---------------------------------------------------------

    /// The language, voice, volume and rate in force at `location`: from the nearest
    /// applicable tags before it (the tag at the location itself is not counted; a
    /// tag that is unbound or whose director has tags disabled ends the walk), then
    /// from the language those tags name when an installed voice speaks it, else the
    /// detected language when detection is on, else the default language.
    static SpeechAttributes speechAttributesForLocation(const AttributedString &text, uint64_t location,
                                                        const SpeechDefaultsProvider &defaults);
};

} // namespace orvane
