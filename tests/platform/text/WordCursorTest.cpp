// The cursor walks exactly the words a forward enumeration gives, starts again
// from the top after a rewind, and from any place after a seek.
#include <gtest/gtest.h>

#include "platform/text/TextBoundaries.h"
#include "platform/text/WordCursor.h"

#include <algorithm>
#include <iterator>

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

TEST(WordCursorTest, seekWalksTheWordsStartingThereOrLater)
{
    const QString texts[] = {
        QStringLiteral("Dr. Who met 3 cats, e.g. Tom & Jerry!"),
        QStringLiteral("\uFFFC\u0301after a mark\uFFFC\U0001F600 word\uFFFC"),
        QStringLiteral("日本語のテキスト。Mixed"),
        QString(),
    };
    for (const QString &text : texts) {
        WordCursor whole(text);
        const std::vector<Range> all = walked(whole);
        WordCursor cursor(text);
        // Every place, inside words and past the end too, from the back so that each seek goes back.
        for (uint64_t location = uint64_t(text.size()) + 2; location-- > 0;) {
            std::vector<Range> expected;
            std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                         [location](Range word) { return word.location >= location; });
            cursor.seek(location);
            EXPECT_EQ(walked(cursor), expected) << qPrintable(text) << " from " << location;
        }
    }
}
