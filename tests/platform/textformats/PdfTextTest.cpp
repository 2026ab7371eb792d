/*
 * Checks PDF text extraction. A document loads from raw bytes, and each page's text comes back in
 * page order after the line-end rules of normalizePageText. Page indices out of range give an
 * empty string, and empty, non-PDF or truncated input is refused or read in part without crashing.
 */
#include "platform/text/PdfText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace orvane::platform;

TEST(PdfText, PagesInOrder)
{
    const auto pdf = PdfText::load(orvane::test::readFile(orvane::test::dataPath(QStringLiteral("formats/pages.pdf"))));
    ASSERT_TRUE(pdf);
    // The sample has three pages, so index 3 and index -1 below are both out of range and must
    // yield a null QString instead of failing.
    ASSERT_EQ(pdf->pageCount(), 3);
    const QString first = pdf->pageText(0);
    EXPECT_TRUE(first.startsWith(QStringLiteral("First page."))) << first.toStdString();
    // A line ending in "exam-" followed by "ple" comes out as "exam- ple": the line break turns
    // into a space and the hyphen stays.
    EXPECT_TRUE(first.contains(QStringLiteral("exam- ple"))) << "the hyphenated line end reaches the repair as hyphen and space: "
                                                              << first.toStdString();
    EXPECT_TRUE(first.endsWith(u'\n'));
    EXPECT_EQ(pdf->pageText(1), QStringLiteral("Second page.\n"));
    EXPECT_EQ(pdf->pageText(2), QStringLiteral("Third page: café.\n"));
    EXPECT_EQ(pdf->pageText(3), QString());
    EXPECT_EQ(pdf->pageText(-1), QString());
    // The attributed form of a page must carry exactly the same characters as the plain form.
    EXPECT_EQ(pdf->pageAttributedText(1).string(), pdf->pageText(1));
}

TEST(PdfText, NonAsciiText)
{
    const auto pdf = PdfText::load(orvane::test::readFile(orvane::test::dataPath(QStringLiteral("formats/sample.pdf"))));
    ASSERT_TRUE(pdf);
    const QString text = pdf->pageText(0);
    EXPECT_TRUE(text.contains(QStringLiteral("Grüße"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ελληνικά"))) << text.toStdString();
}

TEST(PdfText, RefusesWhatIsNotAPdf)
{
    Error error;
    EXPECT_FALSE(PdfText::load(QByteArray(), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(PdfText::load("{\\rtf1 not a pdf}"));
    QByteArray truncated = orvane::test::readFile(orvane::test::dataPath(QStringLiteral("formats/pages.pdf")));
    // Keeping only the first third of the bytes cuts off everything from there to the end of the
    // file.
    truncated.truncate(truncated.size() / 3);
    // A damaged file either opens with what can be read or not at all; it never crashes.
    if (const auto pdf = PdfText::load(truncated))
        for (int i = 0; i < pdf->pageCount(); ++i)
            pdf->pageText(i);
}

TEST(PdfText, LineEnds)
{
    // Each case pairs raw page text with its normalized form. A hyphen between letters loses its
    // break to a space, even after CRLF and with a form feed. A hyphen after a digit, or after a
    // space, keeps its newline. Trailing blank lines collapse into one final newline, and empty
    // input stays null.
    const struct {
        QString raw, text;
    } cases[] = {
        {QStringLiteral("exam-\nple"), QStringLiteral("exam- ple\n")},
        {QStringLiteral("well-\r\nknown\f"), QStringLiteral("well- known\n")},
        {QStringLiteral("2-\n3"), QStringLiteral("2-\n3\n")},
        {QStringLiteral("end -\nnext"), QStringLiteral("end -\nnext\n")},
        {QStringLiteral("a\n\n"), QStringLiteral("a\n")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PdfText::normalizePageText(c.raw), c.text) << c.raw.toStdString();
}
