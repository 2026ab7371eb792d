// The cursor walks exactly the words a forward enumeration gives, and starts
// again from the top after a rewind.
#include <gtest/gtest.h>

#include "platform/text/TextBoundaries.h"
#include "platform/text/WordCursor.h"

using namespace orvane::platform;

namespace {

std::vector<Range> walked(WordCursor &cursor)
{
    std::vector<Range> words;
    while (const std::optional<Range> word = cursor.next())
        words.push_back(*word);
    return words;
}

} // namespace

TEST(WordCursorTest, sameWordsAsForwardEnumeration)
{
    const QString texts[] = {
        QStringLiteral("Dr. Who met 3 cats, e.g. Tom & Jerry!"),
        QStringLiteral("  \u00DCnïcödé \U0001F600 emoji\u00A0and\uFFFCtags\uFFFC"),
        QStringLiteral("日本語のテキスト。Mixed with English."),
        QStringLiteral("..."),
        QString(),
    };
    for (const QString &text : texts) {
        std::vector<Range> expected;
        for (const TextSegment &segment : TextBoundaries::segments(text, TextUnit::Words))
            expected.push_back(segment.range);
        WordCursor cursor(text);
        EXPECT_EQ(walked(cursor), expected) << qPrintable(text);
        EXPECT_FALSE(cursor.next()); // stays at the end
        cursor.rewind();
        EXPECT_EQ(walked(cursor), expected) << qPrintable(text);
    }
}
