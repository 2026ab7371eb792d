// The Latin-1 word finder gives ICU's words to the character: every short
// string over one character of each class, longer mixes, and pieces of a text
// between attachment characters are compared with TextBoundaries.
#include <gtest/gtest.h>

#include "platform/text/Latin1WordBreaks.h"
#include "platform/text/TextBoundaries.h"

#include <cstdint>

using namespace orvane::platform;

namespace {

std::vector<Range> icuWords(const QString &text)
{
    std::vector<Range> words;
    for (const TextSegment &segment : TextBoundaries::segments(text, TextUnit::Words))
        words.push_back(segment.range);
    return words;
}

std::vector<Range> latin1Words(QStringView text, uint64_t offset = 0)
{
    std::vector<Range> words;
    EXPECT_TRUE(appendLatin1Words(text, offset, words)) << qPrintable(text.toString());
    return words;
}

// One character of each class: letters (with "@" and the Latin-1 ones), a
// digit, "_", the middle characters of letters and of digits, quotes, spaces,
// line breaks (NEL among them), a no-break space and symbols.
const QString Alphabet = QStringLiteral("aZ@0_.',;:\" \t\n\r-\u00E9\u00B7\u00B5\u00A0\u0085\u00D7");

} // namespace

TEST(Latin1WordBreaksTest, everyShortStringHasIcusWords)
{
    const qsizetype letters = Alphabet.size();
    for (int length = 1; length <= 4; ++length) {
        qsizetype count = 1;
        for (int i = 0; i < length; ++i)
            count *= letters;
        QString text(length, QChar());
        for (qsizetype n = 0; n < count; ++n) {
            for (qsizetype i = 0, rest = n; i < length; ++i, rest /= letters)
                text[i] = Alphabet.at(rest % letters);
            ASSERT_EQ(latin1Words(text), icuWords(text)) << qPrintable(text);
        }
    }
}

TEST(Latin1WordBreaksTest, longerTextsHaveIcusWords)
{
    QStringList texts = {
        QStringLiteral("e.g. don't 3.14 1,000,000 1;2 a.b.c a..b a.1 1.a a1.2b x_y _ __ a_ _1 @home"),
        QStringLiteral("l\u00B7l 1\u00B72 a\u00B7 \u00AA\u00BA\u00B5 Stra\u00DFe \u00C6sop na\u00EFve 2\u00D73 4\u00F72"),
        QStringLiteral("'quoted' \"double\" end. 'a' .a. ,1, ;1; 12'34 ab'cd's_ _._ 1__2"),
        QStringLiteral("\r\n\r\n  \t\u00A0word\u0085next\u000Bform\u000Cfeed"),
    };
    // Mixes drawn from the alphabet and every Latin-1 character but the soft hyphen.
    uint32_t state = 12345;
    const auto below = [&state](uint32_t n) { return ((state = state * 1664525u + 1013904223u) >> 8) % n; };
    for (int t = 0; t < 3000; ++t) {
        QString text;
        for (uint32_t i = 0, length = 1 + below(40); i < length; ++i) {
            const char16_t c = below(3) == 0 ? char16_t(below(256)) : Alphabet.at(below(uint32_t(Alphabet.size()))).unicode();
            text += QChar(c == 0xAD ? u'a' : c);
        }
        texts << text;
    }
    for (const QString &text : std::as_const(texts))
        ASSERT_EQ(latin1Words(text), icuWords(text)) << qPrintable(text);
}

TEST(Latin1WordBreaksTest, piecesBetweenAttachmentsHaveTheTextsWords)
{
    const QString text = QStringLiteral("don't\uFFFC3.14\uFFFC\uFFFCa.b_\uFFFC_x, e.g.\uFFFCStra\u00DFe 1,5");
    const std::vector<Range> whole = icuWords(text);
    std::vector<Range> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QChar(0xFFFC)) {
            ASSERT_TRUE(appendLatin1Words(QStringView(text).mid(start, i - start), uint64_t(start), pieces));
            start = i + 1;
        }
    }
    EXPECT_EQ(pieces, whole);
}

TEST(Latin1WordBreaksTest, otherTextIsLeftToIcu)
{
    const QString texts[] = {
        QStringLiteral("abc \u0100bc"),          // past Latin-1
        QStringLiteral("soft\u00ADhyphen"),      // attaches to its neighbours
        QStringLiteral("smile \U0001F600"),      // a surrogate pair
        QStringLiteral("tag\uFFFC"),             // an attachment
        QStringLiteral("e\u0301 combined"),      // a combining mark
    };
    for (const QString &text : texts) {
        std::vector<Range> words = {Range{7, 1}};
        EXPECT_FALSE(appendLatin1Words(text, 0, words)) << qPrintable(text);
        EXPECT_EQ(words, (std::vector<Range>{Range{7, 1}})) << qPrintable(text);
    }
}
