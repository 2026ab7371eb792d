/*
 * Tests TextBoundaries for words, sentences and paragraphs. Each segment pairs a unit's range with
 * an enclosing range that also holds the separators after it. Every table row is walked forward
 * and backward, and the reversed backward walk must equal both the forward walk and the expected
 * units. Further tests check that enclosing ranges tile the text, that requested ranges are
 * clipped while locations stay absolute, that a visitor returning false stops the walk, that
 * nested walks work, and that unpaired surrogates still give segments.
 */
#include <gtest/gtest.h>

#include "platform/text/TextBoundaries.h"

#include <algorithm>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

namespace {

struct Unit {
    // Unit location and length, then enclosing location and length, all in UTF-16 units.
    uint64_t location, length, enclosingLocation, enclosingLength;
};

QList<TextSegment> expected(std::initializer_list<Unit> units)
{
    QList<TextSegment> result;
    for (const Unit &u : units)
        result.append(TextSegment{Range{u.location, u.length}, Range{u.enclosingLocation, u.enclosingLength}});
    return result;
}

QList<TextSegment> walk(const QString &text, Range range, TextUnit unit, TextDirection direction)
{
    QList<TextSegment> result;
    // Returning true keeps the walk going over every unit in the range.
    TextBoundaries::enumerate(text, range, unit, direction, [&result](const TextSegment &segment) {
        result.append(segment);
        return true;
    });
    return result;
}

// Prints each segment as "(location,length in location,length)" so a failed comparison shows the
// actual units.
std::string describe(const QList<TextSegment> &segments)
{
    std::string out;
    for (const TextSegment &s : segments) {
        out += "(" + std::to_string(s.range.location) + "," + std::to_string(s.range.length) + " in "
            + std::to_string(s.enclosingRange.location) + "," + std::to_string(s.enclosingRange.length) + ") ";
    }
    return out;
}

struct Row {
    const char *name;
    QString text;
    TextUnit unit;
    QList<TextSegment> units;
};

} // namespace

TEST(TextBoundaries, unitsAndEnclosingRanges)
{
    // For example, in "  Hello, world!" the word "Hello" is 2,5 and its enclosing range 0,9 takes
    // the leading spaces and the ", " after it. "world" at 9,5 encloses the "!" up to 15.
    const Row rows[] = {
        {"words: separators follow a word, the first also takes what precedes it", u"  Hello, world!"_s,
         TextUnit::Words, expected({{2, 5, 0, 9}, {9, 5, 9, 6}})},
        {"words: apostrophes and decimal numbers stay whole", u"don't pay 3.14"_s, TextUnit::Words,
         expected({{0, 5, 0, 6}, {6, 3, 6, 4}, {10, 4, 10, 4}})},
        {"words: an emoji (a surrogate pair) is not a word", u"a\U0001F600b"_s, TextUnit::Words,
         expected({{0, 1, 0, 3}, {3, 1, 3, 1}})},
        {"words: letters outside the basic plane count in UTF-16 units", u"\U0001D400\U0001D401 x"_s,
         TextUnit::Words, expected({{0, 4, 0, 5}, {5, 1, 5, 1}})},
        {"words: punctuation alone has none", u" ... !? "_s, TextUnit::Words, {}},
        {"words: empty text", QString(), TextUnit::Words, {}},
        {"sentences: white space trimmed from the sentence, kept in the enclosing range",
         u"  Hello there. Mr. Smith went home.\r\n\r\nEnd"_s, TextUnit::Sentences,
         expected({{2, 12, 0, 15}, {15, 20, 15, 22}, {37, 0, 37, 2}, {39, 3, 39, 3}})},
        {"sentences: blank text is one blank sentence", u"   "_s, TextUnit::Sentences, expected({{0, 0, 0, 3}})},
        {"paragraphs: LF, CR LF, CR and U+2029 end a paragraph; U+2028 does not",
         u"one\r\ntwo\n\nthree\rfour\u2029five\u2028six"_s, TextUnit::Paragraphs,
         expected({{0, 3, 0, 5}, {5, 3, 5, 4}, {9, 0, 9, 1}, {10, 5, 10, 6}, {16, 4, 16, 5}, {21, 8, 21, 8}})},
        {"paragraphs: a final break makes no empty paragraph after it", u"a\n"_s, TextUnit::Paragraphs,
         expected({{0, 1, 0, 2}})},
        {"paragraphs: CR CR LF is two breaks", u"\r\r\n"_s, TextUnit::Paragraphs,
         expected({{0, 0, 0, 1}, {1, 0, 1, 2}})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The whole text is requested so the rows test segmentation, not clipping.
        const Range all{0, static_cast<uint64_t>(row.text.size())};
        const QList<TextSegment> forward = walk(row.text, all, row.unit, TextDirection::Forward);
        EXPECT_EQ(forward, row.units) << describe(forward);
        QList<TextSegment> reverse = walk(row.text, all, row.unit, TextDirection::Reverse);
        // The reverse walk yields the last unit first. Flipping it lets one comparison cover both
        // directions.
        std::reverse(reverse.begin(), reverse.end());
        EXPECT_EQ(reverse, row.units) << "reverse: " << describe(reverse);
    }
}

TEST(TextBoundaries, reverseWalkMatchesForwardWalk)
{
    // Longer mixed text: the reverse walk must give exactly the forward units.
    const QString text = u"Intro line\u2029  First sentence, with words. Second one?\r\n\r\n"
                         "\U0001F600 emoji \u00E9t\u00E9 na\u00EFve 42. Third! \u4E2D\u6587\u53E5\u5B50\u3002 end\n"_s;
    for (TextUnit unit : {TextUnit::Words, TextUnit::Sentences, TextUnit::Paragraphs}) {
        const QList<TextSegment> forward = TextBoundaries::segments(text, unit);
        ASSERT_FALSE(forward.isEmpty());
        QList<TextSegment> reverse = walk(text, Range{0, uint64_t(text.size())}, unit, TextDirection::Reverse);
        std::reverse(reverse.begin(), reverse.end());
        EXPECT_EQ(reverse, forward) << int(unit);
        // Enclosing ranges tile the text.
        uint64_t next = 0;
        // next is where the following enclosing range must start. Together with the final check
        // against the text size, this means no character is skipped or shared.
        for (const TextSegment &s : forward) {
            EXPECT_EQ(s.enclosingRange.location, next);
            EXPECT_TRUE(s.enclosingRange.contains(s.range));
            next = s.enclosingRange.end();
        }
        EXPECT_EQ(next, uint64_t(text.size()));
    }
}

TEST(TextBoundaries, rangesAreClippedAndLocationsAbsolute)
{
    // Words are alpha 0–5, beta 6–10 and gamma 11–16. Range{7,5} covers "eta g", so the units are
    // "eta" at 7,3, enclosing its space to 7,4, and "g" at 11,1.
    const QString text = u"alpha beta gamma"_s;
    // A range that cuts "beta" and "gamma": the cut pieces are the units.
    EXPECT_EQ(TextBoundaries::segments(text, Range{7, 5}, TextUnit::Words),
              expected({{7, 3, 7, 4}, {11, 1, 11, 1}}));
    // Lengths beyond the end are clipped; locations beyond the end give nothing.
    EXPECT_EQ(TextBoundaries::segments(text, Range{11, 1000}, TextUnit::Words), expected({{11, 5, 11, 5}}));
    // A location equal to the text size leaves nothing, as do NotFound and a zero length.
    EXPECT_TRUE(TextBoundaries::segments(text, Range{16, 4}, TextUnit::Words).isEmpty());
    EXPECT_TRUE(TextBoundaries::segments(text, Range{NotFound, 0}, TextUnit::Sentences).isEmpty());
    EXPECT_TRUE(TextBoundaries::segments(text, Range{3, 0}, TextUnit::Paragraphs).isEmpty());
}

TEST(TextBoundaries, walkStopsWhenTheVisitorSaysSo)
{
    const QString text = u"one two three four"_s;
    for (TextDirection direction : {TextDirection::Forward, TextDirection::Reverse}) {
        int visits = 0;
        Range seen;
        TextBoundaries::enumerate(text, Range{0, uint64_t(text.size())}, TextUnit::Words, direction,
                                  [&](const TextSegment &segment) {
                                      ++visits;
                                      seen = segment.range;
                                      return false;
                                  });
        EXPECT_EQ(visits, 1);
        // Going backward the first word seen is "four", at 14 with length 4.
        const Range first = direction == TextDirection::Forward ? Range{0, 3} : Range{14, 4};
        EXPECT_EQ(seen, first);
    }
}

TEST(TextBoundaries, nestedWalksOfTheSameUnit)
{
    // A visitor may start another walk of the same unit (each walk has its own iterator).
    const QString text = u"one two. three four."_s;
    QList<uint64_t> inner;
    TextBoundaries::enumerate(text, Range{0, uint64_t(text.size())}, TextUnit::Words, TextDirection::Forward,
                              [&](const TextSegment &outer) {
                                  // Each word's enclosing range holds exactly that one word, so
                                  // each of the four inner walks finds 1.
                                  inner.append(TextBoundaries::segments(text, outer.enclosingRange, TextUnit::Words)
                                                   .size());
                                  return true;
                              });
    const QList<uint64_t> one{1, 1, 1, 1};
    EXPECT_EQ(inner, one);
}

TEST(TextBoundaries, unpairedSurrogatesAreHarmless)
{
    QString text = u"abc def"_s;
    // The lone high surrogate follows "abc" and the lone low one ends the text. Every unit kind
    // must still yield segments.
    text.insert(3, QChar(0xD800));
    text.append(QChar(0xDC00));
    for (TextUnit unit : {TextUnit::Words, TextUnit::Sentences, TextUnit::Paragraphs})
        EXPECT_FALSE(TextBoundaries::segments(text, unit).isEmpty());
}
