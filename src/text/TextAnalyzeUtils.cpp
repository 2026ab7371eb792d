/*
 * Finds the word, sentence or paragraph at or next to a caret or selection, and splits text into
 * runs of one detected language. Every unit lookup goes through rangeInString, which walks
 * TextBoundaries units and uses OVIntersectionRange to find the unit under the given range.
 * Language detection judges sentence chunks of at least kMinimalSentenceLengthToDetectLanguage
 * characters, maps each code onto the allowed languages and merges neighbours into runs.
 * languageCodeForString applies this to windows around one position; the two location helpers set
 * the window bounds and group sentences by the same length rule.
 */
#include "TextAnalyzeUtils.h"

#include "platform/text/TextBoundaries.h"

#include <algorithm>

namespace orvane {

using platform::NotFoundRange;
using platform::Range;
using platform::TextBoundaries;
using platform::TextDirection;
using platform::TextSegment;
using platform::TextUnit;

namespace {

/// End of a range, kept from wrapping around for ranges handed in from outside.
uint64_t endOf(Range range)
{
    const uint64_t end = range.location + range.length;
    // Example: location UINT64_MAX - 1 with length 5 gives UINT64_MAX, not a small wrapped value.
    return end < range.location ? UINT64_MAX : end;
}

Range wholeString(const QString &string) { return Range{0, static_cast<uint64_t>(string.size())}; }

/// `TextAnalyzeUtils::isStringEmpty` of the unit's text, without copying it.
bool isBlank(const QString &string, Range range)
{
    // An empty range counts as blank. The range must lie inside the string.
    const qsizetype stop = static_cast<qsizetype>(range.location + range.length);
    for (qsizetype i = static_cast<qsizetype>(range.location); i < stop; ++i) {
        if (!string.at(i).isSpace())
            return false;
    }
    return true;
}

QString substring(const QString &string, Range range)
{
    return string.mid(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length));
}

/// Letters in the sense of the text system: letters and the marks that combine with them.
bool isLetterAt(const QString &string, qsizetype index)
{
    char32_t c = string.at(index).unicode();
    // A surrogate pair is joined into one code point, so letters outside the Basic Multilingual
    // Plane count. An unpaired surrogate is tested alone.
    if (QChar::isHighSurrogate(c) && index + 1 < string.size() && string.at(index + 1).isLowSurrogate())
        c = QChar::surrogateToUcs4(string.at(index), string.at(index + 1));
    return QChar::isLetter(c) || QChar::isMark(c);
}

std::optional<QString> chunkLanguage(const QString &chunkText, const platform::LanguageIdentifier &identifier)
{
    const QList<platform::IdentifiedLanguage> tags = identifier.identify(chunkText);
    for (const platform::IdentifiedLanguage &tag : tags) {
        if (tag.code != platform::LanguageIdentifier::undetermined())
            return tag.code;
    }
    // The first determined code wins. When every code is undetermined, the last one is returned,
    // so the caller still sees an undetermined code; the result is none only when identify found
    // nothing.
    if (!tags.isEmpty())
        return tags.last().code;
    return std::nullopt;
}

/// Splits the string into the runs that detection looks at one by one: whole
/// sentences, where a sentence shorter than the minimal length is joined with
/// the sentences after it. The chunks cover the whole string.
QList<Range> detectionChunks(const QString &string)
{
    QList<Range> chunks;
    uint64_t pendingStart = 0; // 0: nothing pending
    uint64_t pendingTextStart = 0;
    auto addChunk = [&chunks](uint64_t start, uint64_t end) {
        chunks.append(chunks.isEmpty() ? Range{0, end} : Range{start, end - start});
    };
    TextBoundaries::enumerate(
        string, wholeString(string), TextUnit::Sentences, TextDirection::Forward, [&](const TextSegment &sentence) {
            const Range enclosing = sentence.enclosingRange;
            if (isBlank(string, sentence.range)) {
                if (pendingStart == 0)
                    pendingStart = enclosing.location;
            } else if (pendingStart == 0) {
                // Example with minimal length M: a non-blank sentence shorter than M opens a
                // group. The following sentences join it until the text from pendingTextStart to a
                // sentence's end reaches M, and the whole group then becomes one chunk.
                if (sentence.range.length < kMinimalSentenceLengthToDetectLanguage) {
                    pendingTextStart = sentence.range.location;
                    pendingStart = enclosing.location;
                } else {
                    addChunk(enclosing.location, enclosing.end());
                }
            } else if (sentence.range.end() - pendingTextStart >= kMinimalSentenceLengthToDetectLanguage) {
                addChunk(pendingStart, enclosing.end());
                pendingStart = pendingTextStart = 0;
            }
            return true;
        });
    const uint64_t length = static_cast<uint64_t>(string.size());
    // A group still pending at the end, and any trailing text, joins the last chunk, which is
    // stretched to the string's length. When there is no chunk at all, the whole string becomes
    // one.
    if (chunks.isEmpty())
        chunks.append(Range{0, length});
    else
        chunks.last().length = length - chunks.last().location;
    return chunks;
}

} // namespace

Range OVIntersectionRange(Range a, Range b)
{
    const bool aFirst = a.location < b.location || (a.location == b.location && a.length >= b.length);
    const Range first = aFirst ? a : b;
    const Range second = aFirst ? b : a;
    // Ranges that only touch do not intersect: {0, 5} and {5, 3} give NotFoundRange, and so does a
    // caret exactly at a range's end.
    if (endOf(first) <= second.location)
        return NotFoundRange;
    // A caret at 0 inside a range starting at 0, such as {0, 0} against {0, 5}, returns {0, 0}.
    // Equal ends mean second lies inside first, so second is returned whole.
    if (second == Range{0, 0} || endOf(first) == endOf(second))
        return second;
    const uint64_t start = second.location; // the later start
    // Example: {2, 6} and {5, 10} give {5, 3}, and a caret {5, 0} inside {2, 6} gives the empty
    // but found range {5, 0}.
    const uint64_t end = std::min(endOf(first), endOf(second));
    const Range overlap{start, end - start};
    if (overlap == Range{0, 0})
        return NotFoundRange;
    return overlap;
}

Range TextAnalyzeUtils::rangeInString(const QString &string, Range fromRange, uint64_t options, bool findNext)
{
    if (fromRange.isNotFound())
        return NotFoundRange;
    TextUnit unit;
    switch (options & 0xFF) {
    case EnumerationByWords: unit = TextUnit::Words; break;
    case EnumerationBySentences: unit = TextUnit::Sentences; break;
    case EnumerationByParagraphs: unit = TextUnit::Paragraphs; break;
    default: return NotFoundRange;
    }
    const bool reverse = (options & EnumerationReverse) != 0;
    // Walking back from a caret at the very end starts with the last unit.
    bool found = reverse && fromRange.length == 0 && fromRange.location == static_cast<uint64_t>(string.size());
    Range result = NotFoundRange;
    TextBoundaries::enumerate(string, wholeString(string), unit,
                              reverse ? TextDirection::Reverse : TextDirection::Forward,
                              [&](const TextSegment &segment) {
                                  if (!found) {
                                      if (OVIntersectionRange(segment.enclosingRange, fromRange).isNotFound())
                                          return true;
                                      found = true;
                                      // With findNext, the unit under fromRange is itself passed
                                      // over, so the result is the next non-blank unit in the
                                      // walk's direction.
                                      if (findNext)
                                          return true;
                                  }
                                  if (isBlank(string, segment.range))
                                      return true;
                                  // Example by words in "Hello world": caret {7, 0} gives {6, 5},
                                  // or NotFoundRange with findNext. Caret {11, 0} gives
                                  // NotFoundRange going forward but {6, 5} in reverse.
                                  result = segment.range;
                                  return false;
                              });
    return result;
}

namespace {

Range previousUnit(const QString &string, Range currentRange, uint64_t unit)
{
    const uint64_t options = unit | TextAnalyzeUtils::EnumerationReverse;
    // Example in "Hello world": caret {6, 0} at the start of "world" first gets {6, 5}. Its start
    // equals the caret, so the second call skips it and gives "Hello" {0, 5}. Caret {8, 0} gets
    // {6, 5} at once.
    const Range result = TextAnalyzeUtils::rangeInString(string, currentRange, options, false);
    // At the start of a unit, moving back means going to the unit before it.
    if (result.location == currentRange.location)
        return TextAnalyzeUtils::rangeInString(string, currentRange, options, true);
    return result;
}

} // namespace

Range TextAnalyzeUtils::rangeOfNextWordInString(const QString &string, Range currentRange)
{
    return rangeInString(string, currentRange, EnumerationByWords, true);
}

Range TextAnalyzeUtils::rangeOfCurrentWordInString(const QString &string, Range currentRange)
{
    return rangeInString(string, currentRange, EnumerationByWords, false);
}

Range TextAnalyzeUtils::rangeOfPreviousWordInString(const QString &string, Range currentRange)
{
    return previousUnit(string, currentRange, EnumerationByWords);
}

Range TextAnalyzeUtils::rangeOfNextSentenceInString(const QString &string, Range currentRange)
{
    return rangeInString(string, currentRange, EnumerationBySentences, true);
}

Range TextAnalyzeUtils::rangeOfCurrentSentenceInString(const QString &string, Range currentRange)
{
    return rangeInString(string, currentRange, EnumerationBySentences, false);
}

Range TextAnalyzeUtils::rangeOfPreviousSentenceInString(const QString &string, Range currentRange)
{
    return previousUnit(string, currentRange, EnumerationBySentences);
}

Range TextAnalyzeUtils::rangeOfNextParagraphInString(const QString &string, Range currentRange)
{
    return rangeInString(string, currentRange, EnumerationByParagraphs, true);
}

Range TextAnalyzeUtils::rangeOfCurrentParagraphInString(const QString &string, Range currentRange)
{
    return rangeInString(string, currentRange, EnumerationByParagraphs, false);
}

Range TextAnalyzeUtils::rangeOfPreviousParagraphInString(const QString &string, Range currentRange)
{
    return previousUnit(string, currentRange, EnumerationByParagraphs);
}

bool TextAnalyzeUtils::isStringEmpty(const QString &string)
{
    return isBlank(string, wholeString(string));
}

std::optional<QString> TextAnalyzeUtils::languageForLanguageWithCode(const QString &code,
                                                                     const QStringList &fromAllowedLanguages)
{
    // Allowed codes are tried in list order and the first match wins: with ["zh", "zh-Hant"], the
    // code "zh-Hant" maps to "zh".
    for (const QString &allowed : fromAllowedLanguages) {
        if (!code.startsWith(allowed))
            continue;
        // A prefix counts only when the code ends there or the next character is not a letter:
        // "en-US" maps to "en", but "eng" does not.
        if (code.size() <= allowed.size() || !isLetterAt(code, allowed.size()))
            return allowed;
    }
    return std::nullopt;
}

std::optional<QList<LanguageSegment>> TextAnalyzeUtils::languageSegmentsForString(
    const QString &string, const AllowedLanguageCodes &allowedLanguageCodes,
    const platform::LanguageIdentifier &identifier)
{
    const QString undetermined = platform::LanguageIdentifier::undetermined();
    QList<LanguageSegment> detected;
    for (const Range &chunk : detectionChunks(string)) {
        std::optional<QString> code = chunkLanguage(substring(string, chunk), identifier);
        if (code && *code != undetermined && allowedLanguageCodes) {
            if (std::optional<QString> allowed = languageForLanguageWithCode(*code, *allowedLanguageCodes))
                code = std::move(allowed);
        }
        detected.append(LanguageSegment(chunk, std::move(code)));
    }

    // A code is usable when it is determined and, if there is an allowed list, appears in it. A
    // code that found no allowed match stays as detected and so fails here.
    auto usable = [&](const std::optional<QString> &code) {
        return code && *code != undetermined && (!allowedLanguageCodes || allowedLanguageCodes->contains(*code));
    };
    std::optional<QString> current;
    for (const LanguageSegment &segment : detected) {
        if (usable(segment.languageCode())) {
            current = segment.languageCode();
            break;
        }
    }
    if (!current)
        return std::nullopt;

    // Undetermined and disallowed chunks join the run before them; the text
    // before the first detected chunk takes that chunk's language.
    QList<LanguageSegment> runs;
    for (const LanguageSegment &segment : detected) {
        if (usable(segment.languageCode()))
            current = segment.languageCode();
        // Neighbouring chunks with the same code merge by stretching the last run to the chunk's
        // end. Example: chunks en, und, fr give the runs en (covering the first two) and fr; with
        // only "en" allowed, all three become one en run.
        if (!runs.isEmpty() && runs.last().languageCode() == current) {
            const Range last = runs.last().range();
            runs.last().setRange(Range{last.location, segment.range().end() - last.location});
        } else {
            runs.append(LanguageSegment(segment.range(), current));
        }
    }
    return runs;
}

uint64_t TextAnalyzeUtils::startLocationForDeterminingLanguageSegmentsForString(const QString &string,
                                                                                uint64_t targetLocation)
{
    if (targetLocation < kMinimalSentenceLengthToDetectLanguage + 1)
        return 0;
    uint64_t result = 0;
    // The window starts at the enclosing end of the nearest sentence before target that is not
    // blank, reaches the minimal length and does not contain target. It starts at 0 when no
    // sentence qualifies. Callers here pass a target below the string length.
    TextBoundaries::enumerate(string, Range{0, targetLocation + 1}, TextUnit::Sentences, TextDirection::Reverse,
                              [&](const TextSegment &sentence) {
                                  if (isBlank(string, sentence.range)
                                      || sentence.range.length < kMinimalSentenceLengthToDetectLanguage
                                      || sentence.enclosingRange.contains(targetLocation))
                                      return true;
                                  result = sentence.enclosingRange.end();
                                  return false;
                              });
    return result;
}

uint64_t TextAnalyzeUtils::endLocationForDeterminingLanguageSegmentsForString(const QString &string,
                                                                              uint64_t atLocation,
                                                                              uint64_t startLocation)
{
    const uint64_t length = static_cast<uint64_t>(string.size());
    uint64_t result = length;
    if (startLocation >= length)
        return result;
    uint64_t pendingStart = 0; // 0: nothing pending
    uint64_t pendingTextStart = 0;
    TextBoundaries::enumerate(
        string, Range{startLocation, length - startLocation}, TextUnit::Sentences, TextDirection::Forward,
        [&](const TextSegment &sentence) {
            if (isBlank(string, sentence.range))
                return true;
            const uint64_t enclosingEnd = sentence.enclosingRange.end();
            if (pendingStart != 0) {
                if (sentence.range.end() - pendingTextStart >= kMinimalSentenceLengthToDetectLanguage) {
                    // A completed group that ends after atLocation closes the window. A group
                    // ending at or before atLocation is dropped, and the walk goes on.
                    if (atLocation < enclosingEnd) {
                        result = enclosingEnd;
                        return false;
                    }
                    pendingStart = pendingTextStart = 0;
                }
            } else if (sentence.range.length < kMinimalSentenceLengthToDetectLanguage) {
                pendingTextStart = sentence.range.location;
                pendingStart = sentence.enclosingRange.location;
            } else if (atLocation < enclosingEnd) {
                // A long sentence on its own ends the window once it ends after atLocation, so the
                // window always ends past atLocation or at the string's length.
                result = enclosingEnd;
                return false;
            }
            return true;
        });
    return result;
}

std::optional<QString> TextAnalyzeUtils::languageCodeForString(const QString &string, uint64_t atLocation,
                                                               const AllowedLanguageCodes &allowedLanguageCodes,
                                                               const platform::LanguageIdentifier &identifier)
{
    const uint64_t length = static_cast<uint64_t>(string.size());
    // An empty string, or a position past the end, has no language.
    if (length == 0 || atLocation > length)
        return std::nullopt;
    // A position at the very end is read as the last character, so a caret after the text takes
    // that character's language.
    const uint64_t target = atLocation == length ? length - 1 : atLocation;

    // The code of the first or last run of the text window [start, end).
    auto windowCode = [&](uint64_t start, uint64_t end, bool last) -> std::optional<QString> {
        const std::optional<QList<LanguageSegment>> runs =
            languageSegmentsForString(substring(string, Range{start, end - start}), allowedLanguageCodes, identifier);
        if (!runs || runs->isEmpty())
            return std::nullopt;
        return last ? runs->last().languageCode() : runs->first().languageCode();
    };
    auto isEmptyCode = [](const std::optional<QString> &code) { return !code || code->isEmpty(); };

    uint64_t start = startLocationForDeterminingLanguageSegmentsForString(string, target);
    // The first window starts after the nearest long sentence before target and ends with the
    // first detection group that ends past target.
    const uint64_t windowEnd = endLocationForDeterminingLanguageSegmentsForString(string, target, start);

    // Backwards, window by window, towards the start of the string.
    uint64_t end = windowEnd;
    std::optional<QString> code = windowCode(start, end, true);
    // Each step makes the window the stretch before the previous one: its end becomes the old
    // start, and its start is found again from just before that.
    while (isEmptyCode(code) && start != 0) {
        end = start;
        start = startLocationForDeterminingLanguageSegmentsForString(string, start - 1);
        code = windowCode(start, end, true);
    }
    if (code)
        return code;

    // Then forwards from the first window's end.
    for (uint64_t position = windowEnd; position < length;) {
        // endLocationForDeterminingLanguageSegmentsForString returns an end past its atLocation or
        // the string's length. Each forward window is therefore non-empty, and the loop always
        // advances.
        const uint64_t next = endLocationForDeterminingLanguageSegmentsForString(string, position, position);
        std::optional<QString> found = windowCode(position, next, false);
        position = next;
        if (!isEmptyCode(found))
            return found;
    }
    return std::nullopt;
}

} // namespace orvane
