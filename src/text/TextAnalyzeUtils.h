#pragma once
// Words, sentences and paragraphs around a place in a plain string, and the
// languages the string is written in.
#include "platform/foundation/Range.h"
#include "platform/text/LanguageIdentifier.h"
#include "text/LanguageSegment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

/// The overlap test of the text searches. Unlike the plain intersection, a caret
/// (a range of length 0) at p meets a range r exactly when r.location <= p < r.end(),
/// and the result is `NotFoundRange` when the ranges do not meet.
platform::Range OVIntersectionRange(platform::Range a, platform::Range b);

/// The shortest run of text given to language detection on its own.
inline constexpr uint64_t kMinimalSentenceLengthToDetectLanguage = 10;

/// Class operations over plain strings. Every location is a UTF-16 index; a
/// search that finds nothing gives `NotFoundRange`.
class TextAnalyzeUtils
{
public:
    using Range = platform::Range;
    /// Language codes that detection may give, in order of preference; none
    /// means that every code is allowed.
    using AllowedLanguageCodes = std::optional<QStringList>;

    /// Unit codes of `rangeInString`; `EnumerationReverse` may be added to walk backwards.
    static constexpr uint64_t EnumerationByParagraphs = 1;
    static constexpr uint64_t EnumerationByWords = 3;
    static constexpr uint64_t EnumerationBySentences = 4;
    static constexpr uint64_t EnumerationReverse = 0x100;

    TextAnalyzeUtils() = delete;

    /// The first word after the one that `currentRange` touches.
    static Range rangeOfNextWordInString(const QString &string, Range currentRange);
    /// The word that `currentRange` touches, or the first one after it when it
    /// touches only blanks.
    static Range rangeOfCurrentWordInString(const QString &string, Range currentRange);
    /// The word a move back from `currentRange` reaches: the word the range lies
    /// in, or the one before when the range starts at a word's start.
    static Range rangeOfPreviousWordInString(const QString &string, Range currentRange);
    static Range rangeOfNextSentenceInString(const QString &string, Range currentRange);
    static Range rangeOfCurrentSentenceInString(const QString &string, Range currentRange);
    static Range rangeOfPreviousSentenceInString(const QString &string, Range currentRange);
    static Range rangeOfNextParagraphInString(const QString &string, Range currentRange);
    static Range rangeOfCurrentParagraphInString(const QString &string, Range currentRange);
    static Range rangeOfPreviousParagraphInString(const QString &string, Range currentRange);

    /// The search behind the nine above: walks the units of `options` (one unit
    /// code, plus `EnumerationReverse` to walk backwards) from the start or the
    /// end and gives the first non-blank unit from the one whose enclosing range
    /// meets `fromRange` on; with `findNext`, that meeting unit itself is skipped.
    static Range rangeInString(const QString &string, Range fromRange, uint64_t options, bool findNext);

    /// True when nothing remains after trimming white space and line breaks from both ends.
    static bool isStringEmpty(const QString &string);

    /// Language runs over the whole string: contiguous segments with allowed
    /// codes only, no two neighbours with the same code. Sentences shorter than
    /// `kMinimalSentenceLengthToDetectLanguage` are detected together with the
    /// text after them; undetermined or disallowed runs take the language before
    /// them (the first run takes the first detected one). None when no run has
    /// an allowed language.
    static std::optional<QList<LanguageSegment>> languageSegmentsForString(
        const QString &string, const AllowedLanguageCodes &allowedLanguageCodes,
        const platform::LanguageIdentifier &identifier = platform::LanguageIdentifier::standard());

    /// The language at `location`, found in a window of text around it that is
    /// widened backwards, then forwards, only while nothing is found. None for
    /// an empty string or a location beyond its end; a location at the end
    /// stands for the last character.
    static std::optional<QString> languageCodeForString(
        const QString &string, uint64_t atLocation, const AllowedLanguageCodes &allowedLanguageCodes,
        const platform::LanguageIdentifier &identifier = platform::LanguageIdentifier::standard());

    /// Start of the detection window for `targetLocation`: the end of the last
    /// long enough sentence before the one holding it, or 0.
    static uint64_t startLocationForDeterminingLanguageSegmentsForString(const QString &string,
                                                                         uint64_t targetLocation);
    /// End of the detection window that starts at `startLocation`: the end of
    /// the detection chunk that holds `atLocation`, or the string's end.
    static uint64_t endLocationForDeterminingLanguageSegmentsForString(const QString &string, uint64_t atLocation,
                                                                       uint64_t startLocation);

    /// The first allowed code that `code` belongs to: "en-US" and "en_GB" belong
    /// to "en", "eng" does not. None when there is none.
    static std::optional<QString> languageForLanguageWithCode(const QString &code,
                                                              const QStringList &fromAllowedLanguages);
};

} // namespace orvane
