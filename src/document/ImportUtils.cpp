/*
 * Cleans attributed text taken in from other formats. createCleanCopy drops NUL characters, and
 * createCopyWithoutAttachments drops the runs that carry an attachment. The PDF path cleans first,
 * then collects every hyphen-space that shouldDeleteHyphenAtRange approves, and deletes them all
 * in one pass. The hyphen check finds the word on each side with TextBoundaries and finds the
 * language at the joined word. It then lets the spell checker compare the joined form with the
 * hyphenated one.
 */
#include "document/ImportUtils.h"

#include "platform/text/TextBoundaries.h"
#include "text/TextAnalyzeUtils.h"

#include <vector>

namespace orvane {

using platform::AttributedString;
using platform::AttributeValue;
using platform::NotFound;
using platform::Range;
using platform::TextBoundaries;
using platform::TextDirection;
using platform::TextSegment;
using platform::TextUnit;

namespace {

// The pattern a line-end hyphen leaves in PDF text: a hyphen followed by one space.
const QString HyphenSpace = QStringLiteral("- ");

/// The first word met walking `window` of `string` in `direction`; none when it holds no word.
std::optional<Range> firstWord(const QString &string, Range window, TextDirection direction)
{
    std::optional<Range> word;
    // The callback keeps the segment and returns false, so the result is the first word met in the
    // walk's direction.
    TextBoundaries::enumerate(string, window, TextUnit::Words, direction, [&](const TextSegment &segment) {
        word = segment.range;
        return false;
    });
    return word;
}

bool hasNoMisspelling(const platform::SpellChecker &checker, const QString &text, const QString &language)
{
    // No misspelling is reported as a location of NotFound; the check starts at offset 0.
    return checker.checkSpelling(text, 0, language, false).location == NotFound;
}

} // namespace

AttributedString ImportUtils::createCleanCopy(const AttributedString &text)
{
    const QString &string = text.string();
    AttributedString clean;
    qsizetype previous = 0;
    // Walks from NUL to NUL and copies each stretch between them with its attributes. For a, NUL,
    // b, the NUL at 1 copies "a" and the tail from 2 copies "b".
    for (qsizetype match = string.indexOf(QChar(0)); match >= 0; match = string.indexOf(QChar(0), previous)) {
        if (match > previous)
            clean.append(text.attributedSubstring(Range{uint64_t(previous), uint64_t(match - previous)}));
        previous = match + 1;
    }
    // previous stays 0 only when no NUL was found, and the original text is then returned
    // unchanged.
    if (previous == 0)
        return text;
    if (previous < string.size())
        clean.append(text.attributedSubstring(Range{uint64_t(previous), uint64_t(string.size() - previous)}));
    return clean;
}

AttributedString ImportUtils::createCopyWithoutAttachments(const AttributedString &text)
{
    AttributedString copy;
    text.enumerateAttribute(platform::AttributeName::Attachment, Range{0, text.length()}, 0,
                            [&](const AttributeValue &value, Range range, bool &) {
                                // The runs are split where the attachment value changes, and only
                                // the runs with no attachment are kept.
                                if (!value.attachment())
                                    copy.append(text.attributedSubstring(range));
                            });
    return copy;
}

AttributedString ImportUtils::createCleanCopyFromPDFString(const AttributedString &text,
                                                           const platform::LanguageIdentifier &identifier,
                                                           const platform::SpellChecker &spellChecker)
{
    const AttributedString clean = createCleanCopy(text);
    const QString &string = clean.string();
    const QStringList languages = spellChecker.availableLanguages();

    std::vector<Range> deletions;
    // The search restarts past the matched pair, so candidates are found in increasing order; the
    // deletion pass below relies on that order.
    for (qsizetype at = string.indexOf(HyphenSpace); at >= 0; at = string.indexOf(HyphenSpace, at + 2)) {
        const Range range{uint64_t(at), 2};
        if (shouldDeleteHyphenAtRange(range, string, languages, identifier, spellChecker))
            deletions.push_back(range);
    }
    if (deletions.empty())
        return clean;
    AttributedString repaired = clean;
    uint64_t deleted = 0;
    for (const Range &range : deletions) {
        // Each earlier deletion shifts later ranges left by its length. With pairs at 4 and 10,
        // the second pair is deleted at 8.
        repaired.deleteCharacters(Range{range.location - deleted, range.length});
        deleted += range.length;
    }
    return repaired;
}

bool ImportUtils::shouldDeleteHyphenAtRange(Range range, const QString &string, const QStringList &availableLanguages,
                                            const platform::LanguageIdentifier &identifier,
                                            const platform::SpellChecker &spellChecker)
{
    const uint64_t length = uint64_t(string.size());
    // No word can come before a hyphen at 0, and a pair that ends the string has no word after it.
    // Ranges out of bounds are refused too.
    if (range.location == 0 || range.location > length || range.length > length - range.location ||
        range.location + range.length == length)
        return false;
    const uint64_t rangeEnd = range.location + range.length;

    // Looks back at most HyphenWordWindow characters, clamped at the start of the string.
    const uint64_t beforeStart = range.location > HyphenWordWindow ? range.location - HyphenWordWindow : 0;
    const std::optional<Range> before =
        firstWord(string, Range{beforeStart, range.location - beforeStart}, TextDirection::Reverse);
    // The last word before the pair must end exactly at the hyphen. In "exam - ple", the space
    // before the hyphen leaves the hyphen alone.
    if (!before || before->location + before->length != range.location)
        return false;
    const std::optional<Range> after =
        firstWord(string, Range{rangeEnd, std::min(HyphenWordWindow, length - rangeEnd)}, TextDirection::Forward);
    // The word after the pair must start right after the space.
    if (!after || after->location != rangeEnd)
        return false;
    const uint64_t joinedStart = before->location;
    const uint64_t joinedEnd = after->location + after->length;

    const std::optional<QString> language =
        TextAnalyzeUtils::languageCodeForString(string, joinedStart, std::nullopt, identifier);
    // Without a determined language, the hyphen goes.
    if (!language || language->isEmpty() || *language == platform::LanguageIdentifier::undetermined())
        return true;
    // A language counts as known when some available checker language begins with its code, so
    // "en" matches "en_GB".
    const bool known = std::any_of(availableLanguages.cbegin(), availableLanguages.cend(),
                                   [&](const QString &available) { return available.startsWith(*language); });
    if (!known)
        return true;

    const QString span = string.mid(qsizetype(joinedStart), qsizetype(joinedEnd - joinedStart));
    QString joined = span;
    joined.remove(qsizetype(range.location - joinedStart), qsizetype(range.length));
    // The hyphen is deleted when the joined form has no misspelling. Otherwise it is kept only
    // when the hyphenated span has none, so the hyphen also goes when both forms fail.
    if (hasNoMisspelling(spellChecker, joined, *language))
        return true;
    return !hasNoMisspelling(spellChecker, span, *language);
}

} // namespace orvane
