/*
 * Checks that a TextList built from a format string expands the brace token to the marker for an
 * item number, keeping the text around it. It also checks that numbering formats report themselves
 * as ordered.
 */
#include <gtest/gtest.h>

#include "platform/foundation/TextList.h"

using namespace orvane::platform;

TEST(TextList, markersOfTheFormats)
{
    struct Row { const char *format; int64_t item; const char16_t *marker; };
    // Item 27 in lower-alpha gives aa, so letters go on in two-letter form after z. Octal 9 gives
    // 11 and hexadecimal 255 gives ff.
    const Row rows[] = {
        {"{decimal}.", 3, u"3."},
        {"{decimal})", 12, u"12)"},
        {"{disc}", 1, u"\u2022"},
        {"{hyphen}", 2, u"\u2043"},
        {"{square}", 5, u"\u25AA"},
        {"{check}", 1, u"\u2713"},
        {"{upper-alpha}.", 2, u"B."},
        {"{lower-alpha})", 27, u"aa)"},
        {"{upper-roman}.", 14, u"XIV."},
        {"{lower-roman}.", 4, u"iv."},
        {"({octal})", 9, u"(11)"},
        {"{lower-hexadecimal}", 255, u"ff"},
        {"{unknown}-", 1, u"{unknown}-"},
        {"no tokens", 1, u"no tokens"},
        {"{decimal", 1, u"{decimal"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.format);
        const TextList list(QString::fromLatin1(row.format));
        EXPECT_EQ(list.markerForItemNumber(row.item), QString::fromUtf16(row.marker));
    }
    // A numbering token makes the list ordered, and a bullet token does not.
    EXPECT_TRUE(TextList(QStringLiteral("{decimal}.")).isOrdered());
    EXPECT_FALSE(TextList(QStringLiteral("{disc}")).isOrdered());
}
