#pragma once
// Cleaning of imported text: NUL characters and attachments are dropped, and the
// words that a PDF hyphenated at line ends (seen as "exam- ple") are joined again
// where the spell checker says the joined word is right.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Range.h"
#include "platform/text/LanguageIdentifier.h"
#include "platform/text/SpellChecker.h"

#include <QString>
#include <QStringList>

namespace orvane {

class ImportUtils {
public:
    ImportUtils() = delete;

    /// The text without any U+0000; every other character keeps its attributes.
    static platform::AttributedString createCleanCopy(const platform::AttributedString &text);
    /// The runs of the text that carry no attachment, in order.
    static platform::AttributedString createCopyWithoutAttachments(const platform::AttributedString &text);
    /// The clean copy of text taken from a PDF file, with each hyphen-space between
    /// the two halves of a word deleted when shouldDeleteHyphenAtRange says so.
    static platform::AttributedString createCleanCopyFromPDFString(
        const platform::AttributedString &text,
        const platform::LanguageIdentifier &identifier = platform::LanguageIdentifier::standard(),
        const platform::SpellChecker &spellChecker = platform::SpellChecker::shared());

    /// Whether the hyphen and space at `range` of `string` go: only between a word
    /// ending at the hyphen and a word starting right after the space (each looked
    /// for within 100 characters), and then unless the spell checker, in the
    /// language found at the joined word, rejects the joined form and accepts the
    /// hyphenated one. An unknown language, or one that no available language of the
    /// checker begins with, deletes the hyphen.
    static bool shouldDeleteHyphenAtRange(
        platform::Range range, const QString &string, const QStringList &availableLanguages,
        const platform::LanguageIdentifier &identifier = platform::LanguageIdentifier::standard(),
        const platform::SpellChecker &spellChecker = platform::SpellChecker::shared());

    /// How far the hyphen check looks for the word on each side.
    static constexpr uint64_t HyphenWordWindow = 100;
};

} // namespace orvane
