/*
 * Tests the cleanup of imported text. It drops NUL characters, strips tag and other attachments
 * while keeping attributes, and joins words split by a hyphen and a space. Whether a hyphen goes
 * depends on a language identifier and a spelling language, and two scripted identifiers fix that
 * choice: english() labels all text English so spelling decides, while undecided() labels nothing.
 * The PDF importer tests read a three-page sample for page order and paragraph styles, and check
 * that empty, non-PDF or truncated data gives no text.
 */
#include "document/ImportUtils.h"
#include "document/PDFImporter.h"
#include "document/RTFExporter.h"

#include "platform/foundation/TextAttachment.h"
#include "platform/text/ScriptedLanguageIdentifier.h"
#include "support/TestSupport.h"
#include "tags/RateTag.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::Range;

// Despite its name this set holds an underline attribute of 1; the tests only need some attribute
// set that differs from the empty default.
const platform::Attributes Bold{{platform::AttributeName::Underline, 1}};

/// An identifier that calls every text English, so the spell checker decides.
const platform::LanguageIdentifier &english()
{
    // Built once on the first call and kept for the whole run, so every case shares one
    // identifier.
    static const platform::ScriptedLanguageIdentifier *identifier = [] {
        auto *scripted = new platform::ScriptedLanguageIdentifier;
        // The fallback labels characters 0 to 4096 as English, which covers every text used in
        // these tests.
        scripted->setFallback({{Range{0, 4096}, QStringLiteral("en")}});
        return scripted;
    }();
    return *identifier;
}

/// An identifier that never decides.
const platform::LanguageIdentifier &undecided()
{
    static const platform::ScriptedLanguageIdentifier identifier;
    return identifier;
}

// Wraps plain text without attributes, runs the PDF cleanup and keeps only the string, so the
// cases compare text alone.
QString repaired(const QString &text, const platform::LanguageIdentifier &identifier)
{
    return ImportUtils::createCleanCopyFromPDFString(AttributedString(text), identifier).string();
}

// The NUL sits at index 1 inside the Bold run "\0bc"; once it is dropped, "b" moves to index 1 and
// keeps Bold, and "d" lands at index 3 with no attributes.
TEST(ImportUtilsTest, CleanCopyDropsOnlyNulCharacters)
{
    AttributedString text(QStringLiteral("a"));
    text.append(AttributedString(QString(QChar(0)) + QStringLiteral("bc"), Bold));
    text.append(AttributedString(QStringLiteral("d") + QChar(0)));
    const AttributedString clean = ImportUtils::createCleanCopy(text);
    EXPECT_EQ(clean.string(), QStringLiteral("abcd"));
    EXPECT_EQ(clean.attributesAt(1), Bold);
    EXPECT_EQ(clean.attributesAt(3), platform::Attributes());
    // Text without NUL characters comes back equal, attributes included.
    EXPECT_TRUE(ImportUtils::createCleanCopy(AttributedString(QStringLiteral("plain"), Bold)) ==
                AttributedString(QStringLiteral("plain"), Bold));
}

// Both rate tags and the bare attachment go; "word" then spans indices 4 to 7 of "say word", so
// index 5 still carries Bold.
TEST(ImportUtilsTest, RemovingTagsKeepsTheEnclosedWordAndItsAttributes)
{
    auto opening = std::make_shared<RateTag>(100.0, ControlTagScopeLocalBegin);
    auto closing = std::make_shared<RateTag>(100.0, ControlTagScopeLocalEnd);
    AttributedString text(QStringLiteral("say "));
    text.append(AttributedString::withAttachment(opening));
    text.append(AttributedString(QStringLiteral("word"), Bold));
    text.append(AttributedString::withAttachment(closing));
    text.append(AttributedString::withAttachment(std::make_shared<platform::TextAttachment>()));
    const AttributedString plain = RTFExporter::stringByRemovingTags(text);
    EXPECT_EQ(plain.string(), QStringLiteral("say word"));
    EXPECT_EQ(plain.attributesAt(5), Bold);
    EXPECT_EQ(ImportUtils::createCopyWithoutAttachments(text).string(), QStringLiteral("say word"));
}

TEST(ImportUtilsTest, HyphenRepair)
{
    struct Case {
        const char *name;
        QString input;
        const platform::LanguageIdentifier *identifier;
        QString expected;
    };
    // With English the spell checker keeps real compounds such as "well-known" and joins fragments
    // such as "exam"/"ple". Undecided text joins every pair. A hyphen without exactly one
    // following space, or at either end of the text, is left alone.
    const std::vector<Case> cases = {
        {"nominal: a broken word is joined", QStringLiteral("This is an exam- ple of it."), &english(),
         QStringLiteral("This is an example of it.")},
        {"nominal: a right hyphenated form stays", QStringLiteral("It is well- known here."), &english(),
         QStringLiteral("It is well- known here.")},
        {"edge: at the very start", QStringLiteral("- start"), &english(), QStringLiteral("- start")},
        {"edge: at the very end", QStringLiteral("end- "), &english(), QStringLiteral("end- ")},
        {"edge: a space before the hyphen", QStringLiteral("exam - ple"), &english(), QStringLiteral("exam - ple")},
        {"edge: two spaces after", QStringLiteral("exam-  ple"), &english(), QStringLiteral("exam-  ple")},
        {"robustness: undetected language joins every pair", QStringLiteral("well- known and exam- ple"),
         &undecided(), QStringLiteral("wellknown and example")},
        {"robustness: NUL characters go first", QStringLiteral("exam-") + QChar(0) + QStringLiteral(" ple"),
         &english(), QStringLiteral("example")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(repaired(c.input, *c.identifier), c.expected) << c.name;
}

// The text is 150 a's plus "- ple", 155 characters long. Range {150, 2} covers "- ", and with no
// language decided the hyphen goes. Range {0, 2} covers "aa", which is no hyphen. Range {200, 2}
// lies past the end, so both give false.
TEST(ImportUtilsTest, HyphenCheckLooksOnlyAtTheWordsBesideIt)
{
    const QString longWord = QString(150, QLatin1Char('a'));
    // The word before is longer than the window: the window cuts it, and the cut
    // piece still ends at the hyphen.
    const QString text = longWord + QStringLiteral("- ple");
    const QStringList languages{QStringLiteral("en_US")};
    EXPECT_TRUE(ImportUtils::shouldDeleteHyphenAtRange(Range{150, 2}, text, languages, undecided()));
    EXPECT_FALSE(ImportUtils::shouldDeleteHyphenAtRange(Range{0, 2}, text, languages, undecided()));
    EXPECT_FALSE(ImportUtils::shouldDeleteHyphenAtRange(Range{200, 2}, text, languages, undecided()));
}

// Range {4, 2} covers "- " in "well- known". Under de_DE the hyphen is deleted, but under en_US
// the English spelling of "well-known" keeps it.
TEST(ImportUtilsTest, UnknownSpellingLanguageJoins)
{
    const QString text = QStringLiteral("well- known");
    EXPECT_TRUE(ImportUtils::shouldDeleteHyphenAtRange(Range{4, 2}, text, {QStringLiteral("de_DE")}, english()));
    EXPECT_FALSE(ImportUtils::shouldDeleteHyphenAtRange(Range{4, 2}, text, {QStringLiteral("en_US")}, english()));
}

TEST(PDFImporterTest, ThreePagesInOrderWithTheDefaultParagraphStyle)
{
    const std::optional<AttributedString> text =
        PDFImporter::createStringFromPDFData(test::readFile(test::dataPath(QStringLiteral("formats/pages.pdf"))));
    ASSERT_TRUE(text.has_value());
    const QString string = text->string();
    const qsizetype first = string.indexOf(QStringLiteral("First page."));
    const qsizetype second = string.indexOf(QStringLiteral("Second page."));
    const qsizetype third = string.indexOf(QStringLiteral("Third page: café."));
    EXPECT_GE(first, 0) << string.toStdString();
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    EXPECT_TRUE(string.contains(QStringLiteral("example"))) << string.toStdString();
    bool allDefault = true;
    // allDefault also turns false for any run whose paragraph style value is missing, not only for
    // one that differs from the default.
    text->enumerateAttribute(platform::AttributeName::ParagraphStyle, Range{0, text->length()}, 0,
                             [&](const platform::AttributeValue &value, Range, bool &) {
                                 allDefault = allDefault && value.paragraphStyle() &&
                                              *value.paragraphStyle() == platform::ParagraphStyle::defaultStyle();
                             });
    EXPECT_TRUE(allDefault);
}

// Empty data, text that is not PDF, and a PDF header with no body all give no value rather than an
// empty string.
TEST(PDFImporterTest, NoDataOrNoPdfGivesNothing)
{
    EXPECT_FALSE(PDFImporter::createStringFromPDFData(QByteArray()).has_value());
    EXPECT_FALSE(PDFImporter::createStringFromPDFData(QByteArray("{\\rtf1 not a pdf}")).has_value());
    EXPECT_FALSE(PDFImporter::createStringFromPDFData(QByteArray("%PDF-1.4\n truncated")).has_value());
}

} // namespace
} // namespace orvane
